// TempRenderFeature: the template feature. Every camera gets its pass while the
// blended TempVolume has Enable on.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/framework/TempRenderPass.h"
#include "render/framework/TempVolume.h"

#include <memory>

class TempRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent evt = engine::RenderPassEvent::AfterRenderingTransparents;
    std::shared_ptr<engine::Material> mat;

    std::unique_ptr<TempRenderPass> _tempRenderPass;
    TempVolume* _tempVolume = nullptr;
};
