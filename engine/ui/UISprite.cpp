/*
 * Builds the geometry of an atlas sprite as a stretched quad, nine slices or a partial fill. The
 * setters store a value and call MarkChanged only if it differs, and OnFill later reads the stored
 * state to emit quads. The sprite is looked up by name at each use, so a name the atlas lacks
 * falls back to a plain white texture. Texture v runs top-down while widget y runs upwards, so v
 * is swapped wherever the two meet.
 */
#include "engine/ui/UISprite.h"

#include "engine/core/FieldArchive.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Texture2D.h"

#include <cmath>

namespace engine {

void UISprite::SetAtlas(std::shared_ptr<UIAtlas> atlas) {
    if (atlas == m_atlas)
        return;
    m_atlas = std::move(atlas);
    MarkChanged();
}

void UISprite::SetSpriteName(const std::string& name) {
    if (name == m_spriteName)
        return;
    m_spriteName = name;
    MarkChanged();
}

const UISpriteData* UISprite::GetSpriteData() const {
    return m_atlas ? m_atlas->GetSprite(m_spriteName) : nullptr;
}

void UISprite::SetType(Type t) {
    if (t == m_type)
        return;
    m_type = t;
    MarkChanged();
}

void UISprite::SetFillDirection(FillDirection d) {
    if (d == m_fillDirection)
        return;
    m_fillDirection = d;
    MarkChanged();
}

void UISprite::SetFillAmount(float amount) {
    // Clamping comes before the comparison, so setting 1.5 on a full sprite changes nothing.
    amount = Mathf::Clamp01(amount);
    if (amount == m_fillAmount)
        return;
    m_fillAmount = amount;
    MarkChanged();
}

void UISprite::SetInvert(bool v) {
    if (v == m_invert)
        return;
    m_invert = v;
    MarkChanged();
}

void UISprite::MakePixelPerfect() {
    if (const UISpriteData* d = GetSpriteData())
        SetDimensions(d->width, d->height);
}

Texture* UISprite::MainTexture() const {
    // A sprite is found only through an atlas, so m_atlas needs no null check of its own here. The
    // atlas keeps ownership of the texture.
    if (GetSpriteData() && m_atlas->GetTexture())
        return m_atlas->GetTexture().get();
    return Texture2D::White().get();
}

Material* UISprite::DrawMaterial() const {
    // A material supplied by the base widget takes precedence over the atlas's.
    if (Material* own = UIWidget::DrawMaterial())
        return own;
    return GetSpriteData() && m_atlas->GetMaterial() ? m_atlas->GetMaterial().get() : nullptr;
}

namespace {

struct UVRect {
    float u0, v0, u1, v1; // v0 at the bottom edge of the widget
};

// A point inside the rectangle and its texture coordinate by linear interpolation.
struct Mapper {
    Rect r;
    UVRect uv;
    Vector2 Uv(float x, float y) const {
        // An empty rectangle maps to the u0 or v0 edge instead of dividing by zero.
        const float tx = r.width > 0 ? (x - r.x) / r.width : 0;
        const float ty = r.height > 0 ? (y - r.y) / r.height : 0;
        return {uv.u0 + (uv.u1 - uv.u0) * tx, uv.v0 + (uv.v1 - uv.v0) * ty};
    }
    void Quad(UIGeometry& g, Vector2 a, Vector2 b, Vector2 c, Vector2 d) const {
        for (Vector2 p : {a, b, c, d})
            g.vertices.push_back({{p.x, p.y, 0}, Uv(p.x, p.y), 0xffffffff});
    }
};

// Where a ray from the centre at angle a (radians, 0 = up, clockwise) leaves the rectangle.
Vector2 EdgePoint(const Rect& r, float a) {
    const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
    const float dx = std::sin(a), dy = std::cos(a);
    const float hx = r.width * 0.5f, hy = r.height * 0.5f;
    float t = std::numeric_limits<float>::max();
    if (std::fabs(dx) > 1e-6f)
        t = std::min(t, hx / std::fabs(dx));
    if (std::fabs(dy) > 1e-6f)
        t = std::min(t, hy / std::fabs(dy));
    return {cx + dx * t, cy + dy * t};
}

} // namespace

void UISprite::OnFill(UIGeometry& g) {
    const Rect r = LocalRect();
    UVRect uv{0, 1, 1, 0};
    const UISpriteData* d = GetSpriteData();
    const Texture* tex = d && m_atlas ? m_atlas->GetTexture().get() : nullptr;
    const float tw = tex && tex->Width() > 0 ? static_cast<float>(tex->Width()) : 1;
    const float th = tex && tex->Height() > 0 ? static_cast<float>(tex->Height()) : 1;
    // Pixels become 0..1 coordinates, with the sprite's lower edge in v0. A sprite at y 32, 16
    // high, in a texture 64 high gets v0 0.75 and v1 0.5.
    if (d && tex)
        uv = {d->x / tw, (d->y + d->height) / th, (d->x + d->width) / tw, d->y / th};

    if (m_type == Type::Sliced && d && tex && d->HasBorder()) {
        // Nine slices: borders keep their pixel size (shrunk when the widget is smaller).
        float bl = static_cast<float>(d->borderLeft), br = static_cast<float>(d->borderRight);
        float bt = static_cast<float>(d->borderTop), bb = static_cast<float>(d->borderBottom);
        // Borders of 30 and 10 on a widget 20 wide scale by 0.5 to 15 and 5, leaving no middle
        // column. The texture coordinates below use the unscaled borders, so the whole border
        // picture is squeezed, not cropped.
        if (bl + br > r.width && bl + br > 0) {
            const float k = r.width / (bl + br);
            bl *= k;
            br *= k;
        }
        if (bt + bb > r.height && bt + bb > 0) {
            const float k = r.height / (bt + bb);
            bt *= k;
            bb *= k;
        }
        const float xs[4] = {r.xMin(), r.xMin() + bl, r.xMax() - br, r.xMax()};
        const float ys[4] = {r.yMin(), r.yMin() + bb, r.yMax() - bt, r.yMax()};
        const float us[4] = {uv.u0, (d->x + d->borderLeft) / tw, (d->x + d->width - d->borderRight) / tw,
                             uv.u1};
        const float vs[4] = {uv.v0, (d->y + d->height - d->borderBottom) / th, (d->y + d->borderTop) / th,
                             uv.v1};
        // Columns and rows without size, such as a border of 0, emit no quad.
        for (int iy = 0; iy < 3; ++iy)
            for (int ix = 0; ix < 3; ++ix)
                if (xs[ix + 1] > xs[ix] && ys[iy + 1] > ys[iy])
                    g.AddQuad(xs[ix], ys[iy], xs[ix + 1], ys[iy + 1], us[ix], vs[iy], us[ix + 1], vs[iy + 1],
                              0xffffffff);
        return;
    }

    // Sliced sprites without a border or texture also end up here as one stretched quad.
    if (m_type != Type::Filled || m_fillAmount >= 1) {
        g.AddQuad(r.xMin(), r.yMin(), r.xMax(), r.yMax(), uv.u0, uv.v0, uv.u1, uv.v1, 0xffffffff);
        return;
    }
    if (m_fillAmount <= 0)
        return;

    const Mapper map{r, uv};
    if (m_fillDirection == FillDirection::Horizontal) {
        const float w = r.width * m_fillAmount;
        // The filled part is anchored to the right edge when inverted. The quad's coordinates come
        // from its positions, so the picture is cut off, not squeezed.
        const float x0 = m_invert ? r.xMax() - w : r.xMin();
        const float x1 = x0 + w;
        map.Quad(g, {x0, r.yMin()}, {x0, r.yMax()}, {x1, r.yMax()}, {x1, r.yMin()});
        return;
    }
    if (m_fillDirection == FillDirection::Vertical) {
        const float h = r.height * m_fillAmount;
        const float y0 = m_invert ? r.yMax() - h : r.yMin();
        const float y1 = y0 + h;
        map.Quad(g, {r.xMin(), y0}, {r.xMin(), y1}, {r.xMax(), y1}, {r.xMax(), y0});
        return;
    }
    // Radial: a fan of thin slices from the top centre, clockwise (counter-clockwise
    // when inverted); each slice stays within one edge so it is a true triangle.
    const Vector2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    const float total = 2 * Mathf::PI * m_fillAmount;
    // A full turn would use 64 slices, so a fill of 0.25 gets 16 of 5.625 degrees each. Small
    // fills still get 4.
    const int slices = std::max(4, static_cast<int>(std::ceil(m_fillAmount * 64)));
    const float sign = m_invert ? -1.0f : 1.0f;
    for (int i = 0; i < slices; ++i) {
        const float a0 = sign * total * i / slices, a1 = sign * total * (i + 1) / slices;
        const Vector2 p0 = EdgePoint(r, a0), p1 = EdgePoint(r, a1);
        // Repeating the centre collapses the quad to a triangle. Swapping the outer points when
        // inverted keeps the corners turning the same way.
        map.Quad(g, c, c, m_invert ? p0 : p1, m_invert ? p1 : p0);
    }
}

void UISprite::Fields(FieldArchive& a) {
    UIWidget::Fields(a);
    a.Field("spriteName", m_spriteName);
    a.Field("type", m_type);
    a.Field("fillDirection", m_fillDirection);
    a.Field("fillAmount", m_fillAmount);
    a.Field("invert", m_invert);
    // The archive writes the members directly, past the setters, so the change must be marked
    // here. The fill amount is not clamped on this path, but OnFill's tests for 1 and 0 cover
    // values beyond them.
    if (a.IsReading())
        MarkChanged();
}

} // namespace engine
