// VolumetricLightTutorial: the screen-space light shafts on every camera; the pass
// itself skips cameras without post-processing. Its settings live here, not in a
// volume component.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/volumetric/VolumetricLightTutorialPass.h"

#include <memory>

class VolumetricLightTutorial : public engine::RendererFeature {
public:
    using Setting = VolumetricLightTutorialSetting;

    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    Setting setting;
    std::unique_ptr<VolumetricLightTutorialPass> volumeLightPass;
};
