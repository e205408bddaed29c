/*
 * Builds a mask of the chosen objects and then redraws the camera image through the shaft
 * material, which reads that mask. SetUp has to come before Configure, which creates the mask
 * target from the stored description, and Configure before Execute, which draws into it. The
 * volume component is fetched once in the constructor and may be null; the layer mask then stays 0
 * and the shaft material keeps the values it has.
 */
#include "render/volumetric/ZoomVolumetricLightPass.h"

#include "engine/gfx/Material.h"
#include "engine/pipeline/VolumeManager.h"

const int ZoomVolumetricLightPass::FocusPowerId = engine::NameId::Of("_FocusPower");
const int ZoomVolumetricLightPass::FocusDetailId = engine::NameId::Of("_FocusDetail");
const int ZoomVolumetricLightPass::FocusScreenPositionId = engine::NameId::Of("_FocusScreenPosition");
const int ZoomVolumetricLightPass::ReferenceResolutionXId = engine::NameId::Of("_ReferenceResolutionX");

ZoomVolumetricLightPass::ZoomVolumetricLightPass(engine::RenderPassEvent evt,
                                                 std::shared_ptr<engine::Material> mat,
                                                 std::shared_ptr<engine::Material> maskMat)
    : mat(std::move(mat)), maskMat(std::move(maskMat)) {
    renderPassEvent = evt;
    _zoomVolumetricLightVolume =
        engine::VolumeManager::Instance().Stack().GetComponent<ZoomVolumetricLightVolume>();
    // Limits the drawing to shader passes with this tag. The queue range and rendering layers are
    // left wide open, so the layer mask is what selects the objects.
    m_ShaderTagIds = {engine::NameId::Of("UniversalForward")};
    m_FilteringSettings.renderQueueRange = engine::RenderQueueRange::all();
    m_FilteringSettings.layerMask =
        _zoomVolumetricLightVolume ? _zoomVolumetricLightVolume->layerMask->Value() : 0u;
    m_FilteringSettings.renderingLayerMask = 0xFFFFFFFFu;
}

void ZoomVolumetricLightPass::SetUp(const engine::TargetDescriptor& targetDescriptor,
                                    engine::RenderTargetHandle handle) {
    // The base call comes first because it stores the description whose colour format is then
    // replaced.
    EffectAttachmentPass::SetUp(targetDescriptor, handle);
    descriptor.colorFormat = engine::TargetFormat::RGBA8;
}

// The camera's description is ignored; the depth bits come from the one given to SetUp.
void ZoomVolumetricLightPass::Configure(engine::CommandBuffer& cmd, const engine::TargetDescriptor&) {
    m_temp.Init("ZoomVolumetricLightTempRT");
    ConfigureAttachment(cmd, 1, engine::TargetFormat::RGBA8, descriptor.depthBufferBits,
                        engine::TargetFilter::Point, {0, 0, 0, 1});
}

void ZoomVolumetricLightPass::Execute(engine::RenderContext& context, engine::RenderingData& renderingData) {
    if (!mat)
        return;
    EffectPass::Record(
        context, k_RenderTag,
        [&](engine::CommandBuffer* cmd) {
            // Read again on each execution, so a layer mask changed on the component after
            // construction takes effect.
            if (_zoomVolumetricLightVolume)
                m_FilteringSettings.layerMask = _zoomVolumetricLightVolume->layerMask->Value();
            engine::DrawingSettings drawing{m_ShaderTagIds, engine::SortingCriteria::CommonTransparent,
                                            maskMat.get(), 0};
            // The mask takes the emitters' colours from the picture the camera drew.
            cmd->SetGlobalTexture("_ZoomVolumetricLightSource", engine::RenderTargetIdentifier::Camera());
            // The order matters here: the source texture is bound before the objects that sample
            // it are drawn, and the mask is published once it is filled, ahead of the copy that
            // reads it.
            cmd->DrawRenderers(drawing, m_FilteringSettings);
            cmd->SetGlobalTexture("_ZoomVolumetricLightMask", attachmentHandle.Identifier());
            SetParam();
            m_source = engine::RenderTargetIdentifier::Camera();
            EffectPass::CopyThrough(*cmd, m_temp.id, renderingData.cameraData.pixelWidth,
                                    renderingData.cameraData.pixelHeight, mat.get(), -1,
                                    engine::TargetFilter::Point);
        },
        true);
}

// Writes straight into mat without a null test and relies on the one in Execute.
void ZoomVolumetricLightPass::SetParam() {
    if (!_zoomVolumetricLightVolume)
        return;
    const engine::Vector2 focus = _zoomVolumetricLightVolume->focusScreenPosition->Value();
    mat->SetFloat(engine::NameId::NameOf(FocusPowerId), _zoomVolumetricLightVolume->focusPower->Value());
    mat->SetInt(engine::NameId::NameOf(FocusDetailId), _zoomVolumetricLightVolume->focusDetail->Value());
    // The focus is passed on in reference pixels, with the reference width sent beside it: at a
    // width of 1334, an x of 667 lies half the width to the right of the centre.
    mat->SetVector(engine::NameId::NameOf(FocusScreenPositionId), {focus.x, focus.y, 0, 0});
    mat->SetInt(engine::NameId::NameOf(ReferenceResolutionXId),
                _zoomVolumetricLightVolume->referenceResolutionX->Value());
}
