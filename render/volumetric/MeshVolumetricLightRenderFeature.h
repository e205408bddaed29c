// MeshVolumetricLightRenderFeature: the mesh volumetric light for the camera named
// _cameraName, while the material is set and the component's Enable is on.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/volumetric/MeshVolumetricLightPass.h"

#include <memory>
#include <string>

class MeshVolumetricLightRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent _evt = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    std::shared_ptr<engine::Material> _mat;
    std::string _cameraName = "CombatCamera";

    std::unique_ptr<MeshVolumetricLightPass> _meshVolumetricLightPass;
    MeshVolumetricLightVolume* _meshVolumetricLightVolume = nullptr;
};
