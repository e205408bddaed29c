// PlayVideoOnCanvas: sizes its raw-image element so the video covers the whole canvas
// (overflowing on one axis) and shows the video player's frames on it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <utility>

namespace engine {
class UITexture;
class VideoPlayer;
} // namespace engine

namespace CoolFramework {

class PlayVideoOnCanvas : public engine::Behaviour {
public:
    engine::Vector2 textureOriginSize{720, 1280};

    // The element size (width, height) covering a canvas of W x H with a w x h video.
    static std::pair<int, int> CoverSize(float canvasWidth, float canvasHeight, float videoWidth,
                                         float videoHeight);

    void Start() override;
    void Update() override;
    void Fields(engine::FieldArchive& archive) override;

private:
    // The enclosing canvas: the parent widget's rectangle, or the UI root's virtual screen.
    engine::Vector2 CanvasSize() const;
    engine::Ref<engine::VideoPlayer> m_player;
    engine::Ref<engine::UITexture> m_image;
};

} // namespace CoolFramework
