/*
 * Keeps the shared state behind UI rectangles: a registry of live widgets, a queue of changed ones
 * and an epoch number for the layout. Setters compare, store and pass through NoteChange, which
 * raises the widget's version and queues it once; those that alter the shape go through
 * MarkChanged, which also forces a refill. TakeChanged empties the queue for the drawer, and
 * Geometry refills the quads lazily when asked. Depth and material changes also dirty the
 * enclosing panel.
 */
#include "engine/ui/UIWidget.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Material.h"
#include "engine/ui/UIPanel.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<UIWidget*>& Registry() {
    static std::vector<UIWidget*> all;
    return all;
}
std::vector<UIWidget*>& Changed() {
    static auto* changed = new std::vector<UIWidget*>; // outlives widgets destroyed at exit
    return *changed;
}
uint64_t g_layoutEpoch = 1;
} // namespace

UIWidget::UIWidget() {
    Registry().push_back(this);
}

// Both lists hold raw pointers, so the widget takes itself out of each. The epoch moves only if a
// panel's cache still holds the widget.
UIWidget::~UIWidget() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (m_changeQueued) {
        auto& changed = Changed();
        changed.erase(std::remove(changed.begin(), changed.end(), this), changed.end());
    }
    if (m_drawCached)
        ++g_layoutEpoch;
}

const std::vector<UIWidget*>& UIWidget::All() {
    return Registry();
}

// The swap leaves the queue empty but with the old buffer of out, so capacity is reused from call
// to call. Clearing the flags lets a later change queue the widget again. The destructor does not
// reach into out, so use it up before a widget in it can be destroyed.
void UIWidget::TakeChanged(std::vector<UIWidget*>& out) {
    out.clear();
    out.swap(Changed());
    for (UIWidget* w : out)
        w->m_changeQueued = false;
}

uint64_t UIWidget::LayoutEpoch() {
    return g_layoutEpoch;
}

void UIWidget::BumpLayoutEpoch() {
    ++g_layoutEpoch;
}

void UIWidget::NoteChange() {
    ++m_changeVersion;
    if (m_changeQueued)
        return;
    m_changeQueued = true;
    Changed().push_back(this);
}

void UIWidget::SetDimensions(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == m_width && h == m_height)
        return;
    m_width = w;
    m_height = h;
    MarkChanged();
}

void UIWidget::SetPivot(Vector2 pivot) {
    if (pivot == m_pivot)
        return;
    m_pivot = pivot;
    MarkChanged();
}

void UIWidget::SetDepth(int depth) {
    if (depth == m_depth)
        return;
    m_depth = depth;
    NoteChange();
    if (UIPanel* p = Panel())
        p->SetDirty();
}

// The quads stay as they are: colour raises the version without marking the geometry dirty.
void UIWidget::SetColor(Color c) {
    if (c == m_color)
        return;
    m_color = c;
    NoteChange();
}

void UIWidget::SetMaterial(std::shared_ptr<Material> m) {
    m_material = std::move(m);
    NoteChange();
    if (UIPanel* p = Panel())
        p->SetDirty();
}

void UIWidget::SetTint(Color c) {
    if (c == m_tint)
        return;
    m_tint = c;
    NoteChange();
}

void UIWidget::SetAlpha(float a) {
    Color c = m_color;
    c.a = Mathf::Clamp01(a);
    SetColor(c);
}

// Alphas multiply: a colour alpha of 0.5 under a panel at 0.4 gives 0.2.
float UIWidget::FinalAlpha() const {
    const UIPanel* panel = Panel();
    return m_color.a * (panel ? panel->FinalAlpha() : 1.0f);
}

// The pivot lands on the local origin: 200 x 40 with TopLeft (0, 1) gives x = 0, y = -40, so the
// rectangle hangs below the object.
Rect UIWidget::LocalRect() const {
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    return {-m_pivot.x * w, -m_pivot.y * h, w, h};
}

std::array<Vector3, 4> UIWidget::LocalCorners() const {
    const Rect r = LocalRect();
    return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
            Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> UIWidget::WorldCorners() const {
    auto corners = LocalCorners();
    if (Transform* t = transform()) {
        const Matrix4x4 m = t->LocalToWorldMatrix();
        for (auto& c : corners)
            c = m.MultiplyPoint(c);
    }
    return corners;
}

bool UIWidget::ContainsWorldPoint(Vector3 world) const {
    const auto c = WorldCorners();
    // Corners 0 and 2 are opposite; min and max keep the test right under a negative scale. Edges
    // count as inside.
    const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
    const float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
    return world.x >= x0 && world.x <= x1 && world.y >= y0 && world.y <= y1;
}

UIPanel* UIWidget::Panel() const {
    GameObject* go = gameObject();
    return go ? go->GetComponentInParent<UIPanel>() : nullptr;
}

const UIGeometry& UIWidget::Geometry() {
    if (m_geometryDirty || IsGeometryStale()) {
        // MarkChanged has already counted a dirty refill, so only the stale case raises the
        // version here.
        if (!m_geometryDirty)
            ++m_changeVersion; // stale quads refilled: what is drawn changes
        m_geometry.Clear();
        OnFill(m_geometry);
        m_geometryDirty = false;
    }
    return m_geometry;
}

Texture* UIWidget::MainTexture() const {
    return nullptr;
}

void UIWidget::MarkChanged() {
    m_geometryDirty = true;
    NoteChange();
}

bool UIWidget::IsVisible() const {
    return IsActiveAndEnabled() && FinalAlpha() > 0.001f && m_width > 0 && m_height > 0;
}

void UIWidget::OnEnable() {
    if (UIPanel* p = Panel())
        p->SetDirty();
    // Enabling listed it for Update, LateUpdate and FixedUpdate; it has none (see Update).
    if (Engine* engine = Engine::Current())
        engine->UnregisterBehaviour(this);
}

void UIWidget::OnDisable() {
    if (UIPanel* p = Panel())
        p->SetDirty();
}

void UIWidget::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("width", m_width);
    a.Field("height", m_height);
    a.Field("pivot", m_pivot);
    a.Field("depth", m_depth);
    a.Field("color", m_color);
    a.Field("raycastTarget", m_raycastTarget);
    // Reading writes the members directly, past the setters, so the change has to be announced by
    // hand.
    if (a.IsReading())
        MarkChanged();
}

} // namespace engine
