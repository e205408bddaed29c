// FilterSettings: which renderers an effect draws, as a renderer setting.
#pragma once

#include "engine/core/FieldArchive.h"
#include "engine/pipeline/RenderTypes.h"

#include <cstdint>

enum class RenderQueueType { Opaque, Transparent };

struct FilterSettings {
    RenderQueueType renderQueueType = RenderQueueType::Opaque;
    int32_t layerMask = -1;
    uint32_t renderingLayerMask = 32;

    engine::RenderQueueRange QueueRange() const {
        return renderQueueType == RenderQueueType::Opaque ? engine::RenderQueueRange::opaque()
                                                          : engine::RenderQueueRange::transparent();
    }
    void Fields(engine::FieldArchive& archive) {
        archive.Field("renderQueueType", renderQueueType);
        archive.Field("layerMask", layerMask);
        // Goes through a signed 64-bit local that holds every uint32_t value unchanged: 4294967295
        // stays positive instead of turning into -1. The archive may change the local, so it is
        // written back afterwards; the cast keeps only the low 32 bits.
        int64_t rendering = renderingLayerMask;
        archive.Field("renderingLayerMask", rendering);
        renderingLayerMask = static_cast<uint32_t>(rendering);
    }
};
