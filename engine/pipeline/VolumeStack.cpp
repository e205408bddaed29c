/*
 * Keeps every volume type as a pair of instances, a live component and a reference copy, both
 * built by Refresh, so that ResetToDefaults can copy values and override flags back.
 */
#include "engine/pipeline/VolumeStack.h"

namespace engine {

VolumeComponent* VolumeStack::GetComponent(std::type_index type) {
    for (auto& slot : m_slots)
        if (slot.type == type)
            return slot.component.get();
    return nullptr;
}

void VolumeStack::ResetToDefaults() {
    for (auto& slot : m_slots) {
        const auto& params = slot.component->Parameters();
        const auto& defaults = slot.defaults->Parameters();
        for (size_t i = 0; i < params.size() && i < defaults.size(); ++i) {
            params[i]->CopyValueFrom(*defaults[i]);
            params[i]->overrideState = defaults[i]->overrideState;
        }
    }
}

void VolumeStack::Refresh() {
    for (const auto& entry : VolumeComponentRegistry::Entries()) {
        if (GetComponent(entry.type))
            continue;
        // The slots may move when the vector grows, but component pointers fetched earlier stay
        // valid, since each component sits behind its own unique_ptr.
        m_slots.push_back({entry.type, entry.factory(), entry.factory()});
    }
}

} // namespace engine
