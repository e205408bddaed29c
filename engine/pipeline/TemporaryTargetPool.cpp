/*
 * Hands out shared render textures from a linear list of entries. Acquire marks an entry as used,
 * Release only clears that mark, and EndFrame ages the idle entries and drops the old ones, so a
 * texture outlives its release by some frames.
 */
#include "engine/pipeline/TemporaryTargetPool.h"

#include <algorithm>

namespace engine {

std::shared_ptr<RenderTexture> TemporaryTargetPool::Acquire(const RenderTextureDescriptor& descriptor,
                                                            const std::string& name) {
    for (auto& e : m_entries)
        if (!e.inUse && e.target->Descriptor() == descriptor) {
            e.inUse = true;
            e.idleFrames = 0;
            e.target->SetName(name);
            return e.target;
        }
    ++m_created;
    m_entries.push_back({std::make_shared<RenderTexture>(descriptor, name), true, 0});
    return m_entries.back().target;
}

void TemporaryTargetPool::Release(const std::shared_ptr<RenderTexture>& target) {
    for (auto& e : m_entries)
        if (e.target == target)
            e.inUse = false;
}

void TemporaryTargetPool::EndFrame(int keepFrames) {
    for (auto& e : m_entries)
        if (!e.inUse)
            ++e.idleFrames;
    // With keepFrames 4 an idle entry survives four calls and goes on the fifth, when idleFrames
    // reaches 5.
    std::erase_if(m_entries, [&](const Entry& e) { return !e.inUse && e.idleFrames > keepFrames; });
}

int TemporaryTargetPool::InUse() const {
    return static_cast<int>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.inUse; }));
}

} // namespace engine
