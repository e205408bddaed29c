// ScaleTexcoord: hands the rectangle of its sprite within the atlas texture to the
// atlas's material every frame, as the float properties "_WidthRate", "_HeightRate",
// "_XOffset" and "_YOffset" (fractions of the texture), for shaders that map a sprite's
// own 0..1 coordinates into the atlas. The material is the atlas's shared one, so the
// values hold for every sprite of the atlas drawn with it.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class UISprite;
}

namespace Map {

class ScaleTexcoord : public engine::Behaviour {
public:
    float wr = 0, hr = 0, offX = 0, offY = 0;
    engine::Ref<engine::UISprite> s;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void Measure(bool logRectangle);
};

} // namespace Map
