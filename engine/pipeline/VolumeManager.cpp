/*
 * Keeps the registered volumes and blends them into one stack that is made on first use. Update
 * resets the stack, picks and sorts the volumes that count, then moves each overridden parameter
 * towards the volume's value by its effective weight.
 */
#include "engine/pipeline/VolumeManager.h"

#include "engine/core/GameObject.h"
#include "engine/pipeline/Volume.h"

#include <algorithm>

namespace engine {

VolumeManager& VolumeManager::Instance() {
    static VolumeManager manager;
    return manager;
}

// The reference holds until ResetStack; the next call then builds a new stack.
VolumeStack& VolumeManager::Stack() {
    if (!m_stack)
        m_stack = std::make_unique<VolumeStack>();
    m_stack->Refresh();
    return *m_stack;
}

void VolumeManager::ResetStack() {
    m_stack.reset();
}

void VolumeManager::Register(Volume* volume) {
    if (std::find(m_volumes.begin(), m_volumes.end(), volume) == m_volumes.end())
        m_volumes.push_back(volume);
}

void VolumeManager::Unregister(Volume* volume) {
    std::erase(m_volumes, volume);
}

namespace {

// The weight a volume applies with at the position, 0 when it does not apply.
float EffectiveWeight(const Volume& volume, Vector3 position) {
    const float weight = Mathf::Clamp01(volume.weight);
    if (volume.isGlobal)
        return weight;
    const float distance = volume.DistanceTo(position);
    if (distance < 0)
        return 0;
    if (distance == 0)
        return weight;
    // Testing blendDistance first keeps the division below away from zero.
    if (volume.blendDistance <= 0 || distance >= volume.blendDistance)
        return 0;
    // Weight 0.8 at distance 1 with blendDistance 4 gives 0.8 * 0.75 = 0.6.
    return weight * (1 - distance / volume.blendDistance);
}

} // namespace

void VolumeManager::Update(Vector3 position, uint32_t layerMask) {
    VolumeStack& stack = Stack();
    // Interp builds on the current value, so without the reset the previous result would leak into
    // this one.
    stack.ResetToDefaults();

    std::vector<Volume*> ordered;
    for (Volume* v : m_volumes) {
        if (!v->IsActiveAndEnabled() || !v->profile)
            continue;
        if ((v->gameObject()->LayerMask() & layerMask) == 0)
            continue;
        ordered.push_back(v);
    }
    // Stable, so volumes of equal priority blend in registration order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Volume* a, const Volume* b) { return a->priority < b->priority; });

    for (const Volume* volume : ordered) {
        const float weight = EffectiveWeight(*volume, position);
        if (weight <= 0)
            continue;
        for (const auto& source : volume->profile->components) {
            if (!source->active)
                continue;
            VolumeComponent* target = stack.GetComponent(typeid(*source));
            if (!target)
                continue;
            const auto& from = source->Parameters();
            const auto& to = target->Parameters();
            for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
                if (!from[i]->overrideState)
                    continue;
                to[i]->overrideState = true;
                // Each volume starts from what lower priorities left: a float at 0 blended towards
                // 1 and then 3, both at weight 0.5, becomes 0.5 and then 1.75.
                to[i]->Interp(*from[i], weight);
            }
        }
    }
}

} // namespace engine
