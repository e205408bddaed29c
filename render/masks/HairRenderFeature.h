// HairRenderFeature: the hair mask on every camera.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/masks/HairPass.h"

#include <memory>

class HairRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent _evt = engine::RenderPassEvent::AfterRenderingPrePasses;
    // Layer bit masks: 256 (1 << 8) selects layer 8 alone, and the default 0 selects none. Create
    // passes both values to the pass, so later edits here need another Create.
    uint32_t _faceLayer = 0;
    uint32_t _hairLayer = 0;

    std::unique_ptr<HairPass> _hairPass;
    engine::RenderTargetHandle _hairMaskHandle;
};
