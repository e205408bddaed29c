// LightEffectPass: re-draws the map camera's image through the light-effect material
// (a brighter lit centre, darker outside it, with the map lights added), copying
// through "LightEffectRTTemp". Without map lights it switches the material's map-light
// inputs off every frame.
#pragma once

#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RenderPass.h"
#include "render/lights/LightEffectVolume.h"
#include "render/lights/MapAddLightsVolume.h"

#include <memory>

class LightEffectPass : public engine::RenderPass {
public:
    LightEffectPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat);

    void SetUp(engine::RenderTargetIdentifier source) { m_source = source; }
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void SetParam(const engine::CameraData& camera);
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

    static constexpr const char* k_RenderTag = "Render Light Pass";

    engine::RenderTargetIdentifier m_source = engine::RenderTargetIdentifier::Camera();
    std::shared_ptr<engine::Material> lightEffectMat;
    LightEffectVolume* _lightEffectVolume = nullptr;
    MapAddLightsVolume* _mapAddLightsVolume = nullptr;
};
