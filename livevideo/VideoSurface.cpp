/*
 * Copies the newest frame of a played stream into a texture and hands it to whatever draws the
 * object. LateUpdate does the shared work, and each subclass's Present attaches the texture to its
 * own kind of component. The last sequence number decides whether a frame is new.
 */
#include "livevideo/VideoSurface.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UITexture.h"

#include <fmt/format.h>

namespace CoolFramework {

void VideoSurface::SetPlayVideoInfo(const std::string& streamID, std::weak_ptr<LiveVideoEngine> source) {
    // A new stream may be at the same frame number as the old one, so the memory is cleared to a
    // value meaning no frame yet.
    if (streamID != m_streamID)
        m_lastSequence = UINT64_MAX;
    m_streamID = streamID;
    m_source = std::move(source);
}

void VideoSurface::LateUpdate() {
    // The lock keeps the engine alive while its frame is read through a raw pointer.
    auto source = m_source.lock();
    if (!source || m_streamID.empty())
        return;
    const LiveVideoFrame* frame = source->LatestFrame(m_streamID);
    if (!frame || frame->sequence == m_lastSequence || frame->width <= 0 || frame->height <= 0)
        return;
    // Recorded before Present, so a frame that could not be shown is not tried again; the next one
    // is.
    m_lastSequence = frame->sequence;
    if (!m_texture)
        m_texture = std::make_shared<engine::Texture2D>(frame->width, frame->height, Name() + " live video");
    m_texture->SetPixels32(frame->width, frame->height, frame->rgba);
    m_texture->Apply();
    if (!Present(m_texture)) {
        if (!m_reportedMissingTarget)
            engine::Log::Error(fmt::format("video surface on {}: no {} to draw stream {} on", Name(),
                                           TargetName(), m_streamID));
        m_reportedMissingTarget = true;
        return;
    }
    ++m_framesShown;
}

bool RendererVideoSurface::Present(const std::shared_ptr<engine::Texture2D>& texture) {
    auto* renderer = gameObject()->GetComponent<engine::MeshRenderer>();
    if (!renderer)
        return false;
    // The flag is set only after the copy is in place, so a failed attempt is repeated with the
    // next frame.
    if (!m_ownMaterial) {
        std::shared_ptr<engine::Material> mat =
            renderer->GetMaterial() ? std::make_shared<engine::Material>(*renderer->GetMaterial()) : nullptr;
        if (!mat) {
            auto shader = engine::Shader::Find("Unlit/Texture");
            if (!shader)
                return false;
            mat = std::make_shared<engine::Material>(shader, Name() + " live video");
        }
        renderer->SetMaterial(mat);
        m_ownMaterial = true;
    }
    // The texture object is normally the same from frame to frame, so it is bound once and then
    // only its pixels change.
    if (renderer->GetMaterial()->GetTexture("_MainTex") != texture)
        renderer->GetMaterial()->SetMainTexture(texture);
    return true;
}

bool RawImageVideoSurface::Present(const std::shared_ptr<engine::Texture2D>& texture) {
    auto* image = gameObject()->GetComponent<engine::UITexture>();
    if (!image)
        return false;
    if (image->GetMainTexture() != texture)
        image->SetMainTexture(texture);
    return true;
}

} // namespace CoolFramework
