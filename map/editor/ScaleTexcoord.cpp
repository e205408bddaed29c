/*
 * Measures where the sprite lies in its atlas texture and passes the result to the atlas material.
 * Awake and OnEnable take the measurement, and Update only hands on the stored values, so a sprite
 * changed while enabled needs a new OnEnable to be measured again.
 */
#include "map/editor/ScaleTexcoord.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UISprite.h"

#include <fmt/format.h>

namespace Map {

void ScaleTexcoord::Awake() {
    // A sprite assigned beforehand is kept.
    if (!s)
        s = gameObject()->GetComponent<engine::UISprite>();
    Measure(true);
}

void ScaleTexcoord::OnEnable() {
    Measure(false);
}

void ScaleTexcoord::Measure(bool logRectangle) {
    const engine::UISpriteData* sprite = s ? s->GetSpriteData() : nullptr;
    const engine::Texture* texture = s && s->Atlas() ? s->Atlas()->GetTexture().get() : nullptr;
    // Leaves the previous values in place and avoids dividing by a zero size.
    if (!sprite || !texture || texture->Width() <= 0 || texture->Height() <= 0)
        return;
    if (logRectangle)
        engine::Log::Info(fmt::format("{} {} {} {}", sprite->x, sprite->y, sprite->width, sprite->height));
    const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
    // A sprite 64 wide at x = 128 in a texture 512 wide gives wr = 0.125 and offX = 0.25.
    wr = static_cast<float>(sprite->width) / tw;
    hr = static_cast<float>(sprite->height) / th;
    offX = static_cast<float>(sprite->x) / tw;
    offY = static_cast<float>(sprite->y) / th;
    engine::Log::Info(fmt::format("{} {} {} {}", wr, hr, offX, offY));
}

void ScaleTexcoord::Update() {
    if (!s || !s->Atlas() || !s->Atlas()->GetMaterial())
        return;
    engine::Material& material = *s->Atlas()->GetMaterial();
    material.SetFloat("_WidthRate", wr);
    material.SetFloat("_HeightRate", hr);
    material.SetFloat("_XOffset", offX);
    material.SetFloat("_YOffset", offY);
}

} // namespace Map
