/*
 * Draws light shafts in screen space, from a light found in the scene and projected with the
 * current camera. Configure stores the camera's target description and names the temporary
 * targets, so it has to run before Execute, which sizes its targets from that description.
 * LightScreenPosition keeps the found light and a search counter from call to call, so one pass
 * object shares both among the cameras it draws.
 */
#include "render/volumetric/VolumetricLightTutorialPass.h"

#include "engine/core/Find.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/pipeline/SceneRendererSource.h"
#include "render/framework/EffectPass.h"

#include <utility>

// The settings are copied, so later changes to the caller's struct do not reach this pass. Without
// a shader the material stays null and Execute records nothing.
VolumetricLightTutorialPass::VolumetricLightTutorialPass(const VolumetricLightTutorialSetting& setting)
    : setting(setting) {
    renderPassEvent = setting.passEvent;
    if (setting.shader)
        material = std::make_shared<engine::Material>(setting.shader, "Hidden VolumetricLightTutorial");
}

engine::Vector4 VolumetricLightTutorialPass::LightScreenPosition(const engine::CameraData& camera) {
    // The counter starts at -1, so the first call searches at once. It counts calls, not frames:
    // after a search that finds nothing, the next one comes 60 calls later. It also runs while a
    // light is held, so a light lost after 10 calls is replaced only when the counter reaches 60.
    if (!m_light && (m_framesSinceSearch < 0 || m_framesSinceSearch >= 60)) {
        m_framesSinceSearch = 0;
        engine::Light* found = nullptr;
        // The first active light is taken, and only a directional one may replace one of another
        // kind: from point, directional A, directional B the result is A.
        for (engine::Light* l : engine::FindObjectsOfType<engine::Light>())
            if (l->IsActiveAndEnabled() && (!found || (l->type == engine::LightType::Directional &&
                                                       found->type != engine::LightType::Directional)))
                found = l;
        m_light = found;
    }
    ++m_framesSinceSearch;
    const engine::Light* light = m_light.Get();
    if (!light || !light->transform())
        return {0.5f, 0.85f, 1, 0};
    const engine::Vector3 p = light->transform()->Position();
    engine::Vector4 clip{p.x, p.y, p.z, 1};
    if (const engine::Camera* view = engine::SceneRendererSource::ViewOf(camera))
        clip = view->ProjectionMatrix() * (view->WorldToCameraMatrix() * clip);
    // Stops points behind the camera or in its plane, where the division by w would mirror the
    // position or blow it up.
    if (clip.w <= 1e-5f)
        return {0.5f, 0.5f, 0, 0};
    // Maps -1..1 to 0..1: a clip x of 2 and y of -1 with w 4 give (0.75, 0.375). A light off the
    // screen falls outside 0..1 and still has z = 1.
    return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, 1, 0};
}

void VolumetricLightTutorialPass::Configure(engine::CommandBuffer&,
                                            const engine::TargetDescriptor& cameraTextureDescriptor) {
    dsp = cameraTextureDescriptor;
    temp.Init("Temp");
    buffer01.Init("b1");
    buffer02.Init("b2");
}

void VolumetricLightTutorialPass::Execute(engine::RenderContext& context,
                                          engine::RenderingData& renderingData) {
    if (!material || !renderingData.cameraData.postProcessEnabled)
        return;
    EffectPass::Record(context, k_RenderTag, [&](engine::CommandBuffer* cmd) {
        // Works on a copy so that dsp keeps the full size. For a 1920x1080 camera the march target
        // is 960x540 and the blur buffers are 480x270.
        engine::TargetDescriptor d = dsp;
        d.depthBufferBits = 0;
        d.width /= 2;
        d.height /= 2;

        // The march dithers on the pixel position, the same every frame, so the bands
        // hold still; the random number is still published for the material.
        material->SetFloat("_RandomNumber", std::uniform_real_distribution<float>(0.0f, 1.0f)(m_random));
        material->SetVector("_LightScreenPos", LightScreenPosition(renderingData.cameraData));
        material->SetFloat("_Intensity", setting.intensity);
        material->SetFloat("_StepTime", setting.stepTimes);

        cmd->GetTemporaryRT(temp.id, d, engine::TargetFilter::Bilinear);
        cmd->Blit(cameraTarget, temp.Identifier(), material.get(), 0);

        cmd->GetTemporaryRT(buffer01.id, d.width / 2, d.height / 2, 0, engine::TargetFilter::Bilinear,
                            engine::TargetFormat::RGBA8);
        cmd->GetTemporaryRT(buffer02.id, d.width / 2, d.height / 2, 0, engine::TargetFilter::Bilinear,
                            engine::TargetFormat::RGBA8);
        engine::RenderTargetIdentifier first = buffer01.Identifier();
        engine::RenderTargetIdentifier second = buffer02.Identifier();
        // The blur radius changes between copies of one list, so it travels as a global.
        cmd->SetGlobalFloat("_BlurRange", 0);
        cmd->Blit(temp.Identifier(), first, material.get(), 1);
        // With blurRange 1 the radii are 1, 2, 3 and 4. The swap after each blit leaves the newest
        // result in first, which is why first is published below.
        for (int i = 1; i <= 4; ++i) {
            cmd->SetGlobalFloat("_BlurRange", setting.blurRange * static_cast<float>(i));
            cmd->Blit(first, second, material.get(), 1);
            std::swap(first, second);
        }
        cmd->SetGlobalTexture("_LightTex", first);

        // The marched image in temp has already been read by the first blur blit, so temp can be
        // reused to hold the combined picture before it goes back to the camera target.
        cmd->Blit(cameraTarget, temp.Identifier(), material.get(), 2);
        cmd->Blit(temp.Identifier(), cameraTarget);
        cmd->ReleaseTemporaryRT(temp.id);
        cmd->ReleaseTemporaryRT(buffer01.id);
        cmd->ReleaseTemporaryRT(buffer02.id);
    });
}
