// The two video surfaces of the live-video SDK: components that show a played stream on
// their object. RendererVideoSurface puts the frames into the main texture of the
// object's mesh renderer (on its own copy of the material, so objects sharing that
// material are not affected); RawImageVideoSurface shows them in the object's raw-image
// element (UITexture). Both read the engine's newest frame every frame and keep one
// texture, refilled in place while the size stays.
//
//   auto* surface = plane->AddComponent<CoolFramework::RendererVideoSurface>();
//   surface->SetPlayVideoInfo("stream-bob", engine);
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "livevideo/LiveVideoSdk.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Texture2D;
}

namespace CoolFramework {

class VideoSurface : public engine::Behaviour {
public:
    // The stream to show and the engine whose frames it reads. An empty stream id shows
    // nothing new; the last frame stays.
    void SetPlayVideoInfo(const std::string& streamID, std::weak_ptr<LiveVideoEngine> source);
    const std::string& StreamID() const { return m_streamID; }
    // The texture holding the newest frame shown (empty before the first one).
    const std::shared_ptr<engine::Texture2D>& VideoTexture() const { return m_texture; }
    uint64_t FramesShown() const { return m_framesShown; }

    // Frames are taken after every Update, so what the service produced this frame shows.
    void LateUpdate() override;

protected:
    // Hands the texture to the object's drawing component; false when there is none.
    virtual bool Present(const std::shared_ptr<engine::Texture2D>& texture) = 0;
    virtual const char* TargetName() const = 0;

private:
    std::string m_streamID;
    std::weak_ptr<LiveVideoEngine> m_source;
    std::shared_ptr<engine::Texture2D> m_texture;
    uint64_t m_lastSequence = UINT64_MAX;
    uint64_t m_framesShown = 0;
    bool m_reportedMissingTarget = false;
};

class RendererVideoSurface : public VideoSurface {
protected:
    bool Present(const std::shared_ptr<engine::Texture2D>& texture) override;
    const char* TargetName() const override { return "mesh renderer"; }

private:
    bool m_ownMaterial = false;
};

class RawImageVideoSurface : public VideoSurface {
protected:
    bool Present(const std::shared_ptr<engine::Texture2D>& texture) override;
    const char* TargetName() const override { return "raw-image element"; }
};

} // namespace CoolFramework
