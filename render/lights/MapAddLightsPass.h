// MapAddLightsPass: on the map camera, draws the cloud objects ("MapCloud" shader
// passes, replaced by maskMat pass 0) into a half-size R8 mask cleared to white,
// publishes it as "_MapLightsMask", and renders the half-size lights texture from the
// light arrays through mat into "MapAddLightsTempRT", published as "_MapLightsTexture".
// Both stay allocated to the end of the camera's frame so later materials sample them.
// The lights are uploaded on the first frame and whenever IsChangeMap is raised; the
// map camera's inverse view-projection ("_MapLightsInvVP") every frame, so the lights
// stay on their map positions (light position = Pos x root scale in world units, on
// the plane z = 0) under pan and zoom.
#pragma once

#include "engine/pipeline/RenderContext.h"
#include "render/framework/EffectPass.h"
#include "render/lights/MapAddLightsVolume.h"

#include <functional>
#include <optional>

class MapAddLightsPass : public EffectAttachmentPass {
public:
    MapAddLightsPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat,
                     std::shared_ptr<engine::Material> lightMat, std::shared_ptr<engine::Material> maskMat,
                     engine::RenderQueueRange renderQueueRange);

    void Configure(engine::CommandBuffer& cmd,
                   const engine::TargetDescriptor& cameraTextureDescriptor) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;

    void SetParam();
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

    // The x component of the UI root's scale while the client's root exists; the client
    // installs it (without it, or without a root, the upload is skipped).
    using RootScaleSource = std::function<std::optional<float>()>;
    static void SetRootScaleSource(RootScaleSource source);
    static bool HasRootScaleSource();
    // k = s / 0.001282051, computed in double precision and kept as a float.
    static float LightScale(float rootScale);
    // The camera's view-projection: its scene camera's, or an orthographic one at its
    // position and size when it has none.
    static engine::Matrix4x4 MapViewProjection(const engine::CameraData& camera);

    static constexpr const char* k_RenderTag = "MapAddLightsRenderPass";

    // The material is set, the component present and its light list not empty.
    bool HasWork() const;

    std::shared_ptr<engine::Material> mat;
    std::shared_ptr<engine::Material> lightMat;
    std::shared_ptr<engine::Material> maskMat;
    engine::RenderTargetIdentifier m_source = engine::RenderTargetIdentifier::Camera();
    MapAddLightsVolume* _mapAddLightsVolume = nullptr;
    bool IsInit = false;
    engine::FilteringSettings m_FilteringSettings;
    std::vector<int> m_ShaderTagIds;
};
