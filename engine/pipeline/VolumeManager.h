// VolumeManager: the volumes of the loaded scenes and the one blended stack of the
// frame. The renderer calls Update once per frame before the first camera; features
// and passes read VolumeManager::Instance().Stack().
#pragma once

#include "engine/core/Math.h"
#include "engine/pipeline/VolumeStack.h"

#include <vector>

namespace engine {

class Volume;

class VolumeManager {
public:
    static VolumeManager& Instance();

    VolumeStack& Stack();
    // Blends every enabled volume whose object's layer is in layerMask, for a viewer at
    // position, into the stack.
    void Update(Vector3 position, uint32_t layerMask = 0xFFFFFFFFu);
    // A fresh stack with default values (a new scene set, and tests).
    void ResetStack();

    void Register(Volume* volume);
    void Unregister(Volume* volume);
    const std::vector<Volume*>& Volumes() const { return m_volumes; }

private:
    VolumeManager() = default;
    std::unique_ptr<VolumeStack> m_stack;
    std::vector<Volume*> m_volumes;
};

} // namespace engine
