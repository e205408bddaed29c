/*
 * Draws the cloud mask and then the map's lights texture, and publishes both as global textures
 * for later materials. Configure and Execute ask the same HasWork question, so target setup and
 * drawing agree on whether the frame has lights. Execute draws the mask and hands over to Render,
 * which calls SetParam only when the light data is due and refreshes the camera matrix on every
 * call. SetParam scales the lights by the UI root's scale, which comes from one function shared by
 * all instances of the pass.
 */
#include "render/lights/MapAddLightsPass.h"

#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/pipeline/SceneRendererSource.h"
#include "engine/pipeline/VolumeManager.h"

namespace {

// A function-local static is built on first use, so the source can be installed before any pass
// exists, even during static initialisation.
MapAddLightsPass::RootScaleSource& RootScale() {
    static MapAddLightsPass::RootScaleSource source;
    return source;
}

} // namespace

void MapAddLightsPass::SetRootScaleSource(RootScaleSource source) {
    RootScale() = std::move(source);
}

bool MapAddLightsPass::HasRootScaleSource() {
    return static_cast<bool>(RootScale());
}

float MapAddLightsPass::LightScale(float rootScale) {
    // A root scale of 0.002564102 gives a factor of about 2.
    return static_cast<float>(static_cast<double>(rootScale) / 0.001282051);
}

engine::Matrix4x4 MapAddLightsPass::MapViewProjection(const engine::CameraData& camera) {
    if (const engine::Camera* view = engine::SceneRendererSource::ViewOf(camera))
        return view->ProjectionMatrix() * view->WorldToCameraMatrix();
    // A recorded camera without a scene object: orthographic at its position, looking
    // along +z, as the map camera does.
    const float aspect = camera.pixelHeight > 0
                             ? static_cast<float>(camera.pixelWidth) / static_cast<float>(camera.pixelHeight)
                             : 1.0f;
    // Half the visible height: size 5 at 1920 x 1080 spans -5 to 5 vertically and about -8.89 to
    // 8.89 horizontally. A zero pixel height takes aspect 1 instead of dividing by zero.
    const float h = camera.orthographicSize;
    // View space looks down -z while this camera faces +z, so z is negated after the inverse
    // transform: a point 5 units ahead goes from z = 5 to z = -5.
    engine::Matrix4x4 flip;
    flip.At(2, 2) = -1;
    const engine::Matrix4x4 view =
        flip *
        engine::Matrix4x4::TRS(camera.position, engine::Quaternion{}, engine::Vector3::One()).Inverse();
    return engine::Matrix4x4::Ortho(-h * aspect, h * aspect, -h, h, 0.01f, 1000.0f) * view;
}

MapAddLightsPass::MapAddLightsPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat,
                                   std::shared_ptr<engine::Material> lightMat,
                                   std::shared_ptr<engine::Material> maskMat,
                                   engine::RenderQueueRange renderQueueRange)
    : mat(std::move(mat)), lightMat(std::move(lightMat)), maskMat(std::move(maskMat)) {
    // In this body mat, lightMat and maskMat name the parameters, which are already moved from;
    // the members need this->.
    m_ShaderTagIds = {engine::NameId::Of("MapCloud")};
    renderPassEvent = evt;
    // Looked up once and not owned. It may be null, which HasWork checks before the other methods
    // use it.
    _mapAddLightsVolume = engine::VolumeManager::Instance().Stack().GetComponent<MapAddLightsVolume>();
    m_FilteringSettings.renderQueueRange = renderQueueRange;
    // Only a starting value, since Execute reads the layers again.
    m_FilteringSettings.layerMask = _mapAddLightsVolume ? _mapAddLightsVolume->Mask->Value() : 0u;
    m_FilteringSettings.renderingLayerMask = 0xFFFFFFFFu;
    m_FilteringSettings.excludeMotionVectorObjects = false;
}

bool MapAddLightsPass::HasWork() const {
    // Enable is not looked at here. A list holding only null entries still counts as work.
    return mat && _mapAddLightsVolume && !_mapAddLightsVolume->AddLightParams->Value().empty();
}

void MapAddLightsPass::Configure(engine::CommandBuffer& cmd, const engine::TargetDescriptor&) {
    // A pass that will record nothing takes no mask either.
    if (!HasWork()) {
        // The handle outlives the frame, so it is put back to the camera target rather than left
        // on a mask from a frame that had lights.
        attachmentHandle = engine::RenderTargetHandle::CameraTarget();
        return;
    }
    ConfigureAttachment(cmd, 2, engine::TargetFormat::R8, 0, engine::TargetFilter::Bilinear, {1, 1, 1, 1});
}

void MapAddLightsPass::Execute(engine::RenderContext& context, engine::RenderingData& renderingData) {
    if (!HasWork())
        return;
    EffectPass::Record(context, k_RenderTag, [&](engine::CommandBuffer* cmd) {
        // The blended layers can change between frames, so they are read just before the draw.
        m_FilteringSettings.layerMask = _mapAddLightsVolume->Mask->Value();
        engine::DrawingSettings drawing{m_ShaderTagIds, engine::SortingCriteria::CommonTransparent,
                                        maskMat.get(), 0};
        cmd->DrawRenderers(drawing, m_FilteringSettings);
        cmd->SetGlobalTexture("_MapLightsMask", attachmentHandle.Identifier());
        Render(cmd, renderingData);
    });
}

void MapAddLightsPass::Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData) {
    // IsInit belongs to this pass and IsChangeMap to the component, so a newly built pass still
    // calls SetParam when an earlier one has already cleared the flag. Colours, saturation,
    // contrast and light maps take this route too: changing them alone uploads nothing until
    // IsChangeMap is raised.
    if (!IsInit || _mapAddLightsVolume->IsChangeMap) {
        SetParam();
        IsInit = true;
        _mapAddLightsVolume->IsChangeMap = false;
    }
    const int kTempId = engine::NameId::Of("MapAddLightsTempRT");
    m_source = engine::RenderTargetIdentifier::Camera();
    const auto& camera = renderingData.cameraData;
    // The camera moves every frame while the lights stay where the map has them.
    mat->SetMatrix("_MapLightsInvVP", MapViewProjection(camera).Inverse());
    // Integer division drops an odd pixel: a width of 1335 gives 667.
    cmd->GetTemporaryRT(kTempId, camera.pixelWidth / 2, camera.pixelHeight / 2, 0,
                        engine::TargetFilter::Bilinear, engine::TargetFormat::R11G11B10F);
    cmd->Blit(m_source, engine::RenderTargetIdentifier::Temporary(kTempId), mat.get(), -1);
    cmd->SetGlobalTexture("_MapLightsTexture", engine::RenderTargetIdentifier::Temporary(kTempId));
}

void MapAddLightsPass::SetParam() {
    // Calling an empty std::function throws, so the source is tested before it is called. With no
    // scale, the materials keep their earlier values.
    const std::optional<float> rootScale = RootScale() ? RootScale()() : std::nullopt;
    if (!rootScale || !_mapAddLightsVolume)
        return;
    const float s = *rootScale;
    const float k = LightScale(s);
    // The arrays always go up at full length, so going from 8 lights to 3 overwrites slots 3 to 7
    // with zeros.
    constexpr size_t n = AddLightParamter::kMaxLights;
    std::vector<engine::Vector4> positions(n), colours(n);
    std::vector<float> range(n, 0), smoothness(n, 0), useLightMap(n, 0), useBGLightMap(n, 0), useLight(n, 0),
        useEnvironmentLight(n, 0);
    const auto& lights = _mapAddLightsVolume->AddLightParams->Value();
    int count = 0;
    for (size_t i = 0; i < lights.size() && i < n; ++i) {
        const AddLightsData* l = lights[i].get();
        // Counted before the null check so that count covers the last used slot: A, null, C gives
        // 3, with slot 1 left at UseLight 0 and C in slot 2.
        ++count;
        if (!l)
            continue;
        // Only the position is scaled: with k = 2, Pos (10, 20, 0) becomes (20, 40, 0), while a
        // Range of 120 stays 120.
        positions[i] = {l->Pos.x * k, l->Pos.y * k, l->Pos.z * k, 0};
        colours[i] = {l->color.r, l->color.g, l->color.b, l->color.a};
        range[i] = l->Range;
        smoothness[i] = l->Smoothness;
        useLightMap[i] = l->UseLightMap ? 1.0f : 0.0f;
        useBGLightMap[i] = l->UseBGLightMap ? 1.0f : 0.0f;
        useLight[i] = l->UseLight ? 1.0f : 0.0f;
        useEnvironmentLight[i] = l->UseEnvironmentLight ? 1.0f : 0.0f;
    }
    mat->SetVectorArray("_AdditionalLightsBufferPos", std::move(positions));
    mat->SetVectorArray("_AdditionalLightsBufferColor", std::move(colours));
    mat->SetFloatArray("_AdditionalLightsBufferRange", std::move(range));
    mat->SetFloatArray("_AdditionalLightsBufferSmoothness", std::move(smoothness));
    mat->SetFloatArray("_AdditionalLightsBufferUseLightMap", std::move(useLightMap));
    mat->SetFloatArray("_AdditionalLightsBufferUseBGLightMap", std::move(useBGLightMap));
    mat->SetFloatArray("_AdditionalLightsBufferUseLight", std::move(useLight));
    mat->SetFloatArray("_AdditionalLightsBufferUseEnvironmentLight", std::move(useEnvironmentLight));
    mat->SetInt("addLightsCount", count);
    // The map size takes the raw root scale s, not k: 1000 at s = 0.0025 gives 2.5.
    mat->SetFloat("_MapSizeX", s * _mapAddLightsVolume->MapSize.x);
    mat->SetFloat("_MapSizeY", s * _mapAddLightsVolume->MapSize.y);
    // The light scale, so that the shader measures ranges in the units of the positions.
    mat->SetFloat("_AddLightsScale", k);
    mat->SetTexture("_AddLightMap", _mapAddLightsVolume->LightMap->Value());
    mat->SetTexture("_BGLightMap", _mapAddLightsVolume->BGLightMap->Value());
    // lightMat is optional, unlike mat; without it the light arrays and maps above are still set.
    if (lightMat) {
        lightMat->SetColor("_DarkCol", _mapAddLightsVolume->AmbientColor->Value());
        lightMat->SetColor("_BrightCol", _mapAddLightsVolume->LightColor->Value());
        lightMat->SetFloat("_Saturation", _mapAddLightsVolume->Saturation->Value());
        lightMat->SetFloat("_Contrast", _mapAddLightsVolume->Contrast->Value());
        lightMat->SetFloat("_UseMapLights", 1);
    }
}
