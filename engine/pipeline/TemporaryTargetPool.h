// TemporaryTargetPool: render textures for temporary targets, reused by equal
// descriptor. A target released in one frame serves the next acquisition of the same
// size, format, depth and filter; targets unused for a few frames are freed.
#pragma once

#include "engine/gfx/RenderTexture.h"

#include <memory>
#include <vector>

namespace engine {

class TemporaryTargetPool {
public:
    std::shared_ptr<RenderTexture> Acquire(const RenderTextureDescriptor& descriptor,
                                           const std::string& name);
    void Release(const std::shared_ptr<RenderTexture>& target);
    // Frees targets that nobody acquired for more than keepFrames frames.
    void EndFrame(int keepFrames = 4);
    void Clear() { m_entries.clear(); }

    int InUse() const;
    int Allocated() const { return static_cast<int>(m_entries.size()); }
    // Render textures (each with its framebuffer) the pool made since it was built; steady
    // frames leave it unchanged.
    int Created() const { return m_created; }

private:
    struct Entry {
        std::shared_ptr<RenderTexture> target;
        bool inUse = false;
        int idleFrames = 0;
    };
    std::vector<Entry> m_entries;
    int m_created = 0;
};

} // namespace engine
