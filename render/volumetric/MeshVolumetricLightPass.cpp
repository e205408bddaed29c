/*
 * Execute records Render for one camera, and Render relies on what SetParams left in the material:
 * the light arrays, the count and the inner rate stay there between collections, while the
 * camera's matrices are written again on each frame that draws. The spotLights list also decides
 * whether anything is drawn at all. The volume component is looked up once, in the constructor,
 * and may be null; the code then takes it as no update and an inner rate of 1.
 */
#include "render/volumetric/MeshVolumetricLightPass.h"

#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/pipeline/SceneRendererSource.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/EffectPass.h"

#include <algorithm>
#include <cmath>

MeshVolumetricLightPass::MeshVolumetricLightPass(engine::RenderPassEvent evt,
                                                 std::shared_ptr<engine::Material> mat)
    : mat(std::move(mat)) {
    renderPassEvent = evt;
    _meshVolumetricLightVolume =
        engine::VolumeManager::Instance().Stack().GetComponent<MeshVolumetricLightVolume>();
}

void MeshVolumetricLightPass::Execute(engine::RenderContext& context, engine::RenderingData& renderingData) {
    if (!mat)
        return;
    EffectPass::Record(context, k_RenderTag, [&](engine::CommandBuffer* cmd) { Render(cmd, renderingData); });
}

void MeshVolumetricLightPass::Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData) {
    const bool update = _meshVolumetricLightVolume && _meshVolumetricLightVolume->IsUpdate->Value();
    // SetParams has to come before the empty test below, which reads the list it fills. IsInit is
    // set even when no light was found, so the next collection then waits for IsUpdate.
    if (!IsInit || update) {
        SetParams();
        IsInit = true;
    }
    if (spotLights.empty())
        return;
    // The shader casts each pixel's view ray into the world and depth-tests the cones
    // with the camera's matrices (identity without a camera).
    const engine::CameraData& camera = renderingData.cameraData;
    engine::Matrix4x4 vp = engine::Matrix4x4::Identity();
    // The view matrix stands on the right and is applied first: world to camera, then camera to
    // clip space.
    if (const engine::Camera* view = engine::SceneRendererSource::ViewOf(camera))
        vp = view->ProjectionMatrix() * view->WorldToCameraMatrix();
    mat->SetMatrix("_MeshVolumetricLightVP", vp);
    mat->SetMatrix("_MeshVolumetricLightInvVP", vp.Inverse());

    static const int tempId = engine::NameId::Of("MeshVolumetricLightRT");
    m_source = engine::RenderTargetIdentifier::Camera();
    const auto temp = engine::RenderTargetIdentifier::Temporary(tempId);
    cmd->GetTemporaryRT(tempId, camera.pixelWidth, camera.pixelHeight, 0, engine::TargetFilter::Bilinear,
                        engine::TargetFormat::DefaultHDR);
    // The camera target cannot be read while it is being written, so the image is copied aside and
    // the second blit draws the copy back through the material.
    cmd->Blit(m_source, temp);
    cmd->Blit(temp, m_source, mat.get());
    cmd->ReleaseTemporaryRT(tempId);
}

void MeshVolumetricLightPass::SetParams() {
    spotLights.clear();
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag(k_LightTag))
        if (go->GetComponent<engine::Light>())
            spotLights.emplace_back(go);
    if (spotLights.empty()) {
        mat->SetFloat("_MeshVolumetricLightCount", 0);
        return;
    }
    // With seven tagged lights n is 5 and the last two in the list are not uploaded; with two, n
    // is 2 and the count tells the shader how many slots are filled.
    const int n = std::min<int>(max_volumetricLight_count, static_cast<int>(spotLights.size()));
    std::vector<engine::Vector4> colors(max_volumetricLight_count), positions(max_volumetricLight_count),
        directions(max_volumetricLight_count);
    std::vector<float> ranges(max_volumetricLight_count), angles(max_volumetricLight_count);
    for (int i = 0; i < n; ++i) {
        engine::GameObject* go = spotLights[static_cast<size_t>(i)].Get();
        const auto* light = go->GetComponent<engine::Light>();
        const engine::Transform* t = go->transform();
        colors[i] = {light->color.r, light->color.g, light->color.b, light->color.a};
        const engine::Vector3 p = t->Position();
        positions[i] = {p.x, p.y, p.z, 0};
        const engine::Vector3 f = t->TransformDirection({0, 0, 1});
        // Scales the forward axis to length 1, so (0, 0, 2) becomes (0, 0, 1). A nearly zero axis
        // gives a zero direction instead of a division by zero.
        const float length = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
        directions[i] = length > 0.00001f ? engine::Vector4{f.x / length, f.y / length, f.z / length, 0}
                                          : engine::Vector4{0, 0, 0, 0};
        ranges[i] = light->range;
        angles[i] = light->spotAngle;
    }
    mat->SetFloat("_MeshVolumetricLightCount", static_cast<float>(n));
    mat->SetVectorArray("_MeshVolumetricLightBufferCol", colors);
    mat->SetVectorArray("_MeshVolumetricLightBufferPos", positions);
    mat->SetVectorArray("_MeshVolumetricLightBufferDir", directions);
    mat->SetFloatArray("_MeshVolumetricLightBufferRange", ranges);
    mat->SetFloatArray("_MeshVolumetricLightBufferSpotAngle", angles);
    // Written only by a collection that found a light, so a changed Atten reaches the material
    // with the next such collection.
    mat->SetFloat("_InnerRate",
                  _meshVolumetricLightVolume ? _meshVolumetricLightVolume->Atten->Value() : 1.0f);
}
