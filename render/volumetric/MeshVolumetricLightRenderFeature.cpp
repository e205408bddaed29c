/*
 * Creates the volumetric light pass and queues it for cameras whose name matches the configured
 * one. A missing material or a disabled component stops it before the name is compared.
 */
#include "render/volumetric/MeshVolumetricLightRenderFeature.h"

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/VolumeManager.h"

void MeshVolumetricLightRenderFeature::Create() {
    engine::VolumeComponentRegistry::Register<MeshVolumetricLightVolume>("MeshVolumetricLightVolume");
    // The pass keeps its own reference to the material given here, so a material assigned later
    // needs another Create to reach it.
    _meshVolumetricLightPass = std::make_unique<MeshVolumetricLightPass>(_evt, _mat);
    _meshVolumetricLightVolume =
        engine::VolumeManager::Instance().Stack().GetComponent<MeshVolumetricLightVolume>();
}

void MeshVolumetricLightRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer,
                                                       engine::RenderingData& renderingData) {
    if (!_mat || !_meshVolumetricLightVolume || !_meshVolumetricLightVolume->Enable->Value())
        return;
    if (!engine::CameraNameMatches(_cameraName, renderingData.cameraData.name))
        return;
    _meshVolumetricLightPass->m_source = renderer.cameraColorTarget();
    renderer.EnqueuePass(_meshVolumetricLightPass.get());
}
