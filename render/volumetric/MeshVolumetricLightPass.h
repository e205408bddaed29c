// MeshVolumetricLightPass: up to five spot lights tagged "MeshVolumetricLight" in the
// scene, uploaded as shader arrays; the camera image is drawn again through the
// material, which adds a light cone per light. The lights are collected on the first
// frame and then only on frames where the component's IsUpdate is on.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/pipeline/RenderPass.h"
#include "render/volumetric/MeshVolumetricLightVolume.h"

#include <memory>
#include <vector>

namespace engine {
class Material;
}

class MeshVolumetricLightPass : public engine::RenderPass {
public:
    MeshVolumetricLightPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat);

    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);
    // Collects the tagged lights and writes them into the material.
    void SetParams();

    std::shared_ptr<engine::Material> mat;
    engine::RenderTargetIdentifier m_source;
    MeshVolumetricLightVolume* _meshVolumetricLightVolume = nullptr;
    static constexpr int max_volumetricLight_count = 5;
    std::vector<engine::Ref<engine::GameObject>> spotLights;
    bool IsInit = false;

    static constexpr const char* k_RenderTag = "MeshVolumetricLightRenderPass";
    static constexpr const char* k_LightTag = "MeshVolumetricLight";
};
