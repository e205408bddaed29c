// VideoPlayer: a component that shows frames handed to it by a source (the live-video
// stand-in, an image sequence). It decodes nothing itself; its texture holds the latest
// frame, and users such as a raw-image element read it every frame.
//
//   player->PushFrame(w, h, std::move(rgba));   // from the source, on the main thread
//   if (auto tex = player->GetTexture()) rawImage->SetMainTexture(tex);
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/gfx/Texture2D.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class VideoPlayer : public Behaviour {
public:
    // The latest frame; empty until the first frame arrives.
    const std::shared_ptr<Texture2D>& GetTexture() const { return m_texture; }
    bool IsPlaying() const { return m_playing; }
    void Play() { m_playing = true; }
    void Stop() { m_playing = false; }
    uint64_t FrameCount() const { return m_frames; }

    // RGBA8 rows, top row first (as Texture2D keeps them). The texture is reused while
    // the size stays, so a raw image showing it needs no new texture per frame.
    void PushFrame(int width, int height, std::vector<uint8_t> rgba) {
        if (!m_playing || width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
            return;
        if (!m_texture || m_texture->Width() != width || m_texture->Height() != height)
            m_texture = std::make_shared<Texture2D>(width, height, Name() + " video");
        m_texture->SetPixels32(width, height, std::move(rgba));
        m_texture->Apply();
        ++m_frames;
    }

private:
    std::shared_ptr<Texture2D> m_texture;
    bool m_playing = true;
    uint64_t m_frames = 0;
};

} // namespace engine
