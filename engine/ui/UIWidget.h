// UIWidget: the base of everything the UI draws — a rectangle of Width x Height UI units
// around the object's position, placed by its pivot, with a colour (and alpha) and a
// depth that orders it among the widgets of its panel. Subclasses fill geometry in local
// space; the panel batches it with its neighbours.
//
//   auto* w = go->AddComponent<engine::UISprite>();
//   w->SetDimensions(200, 40); w->SetPivot(engine::UIWidget::TopLeft); w->SetDepth(3);
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/UIGeometry.h"

#include <array>
#include <memory>

namespace engine {

class Material;
class Texture;
class UIPanel;

class UIWidget : public Behaviour {
public:
    // Pivots as (x, y) fractions of the rectangle, (0, 0) bottom-left.
    static constexpr Vector2 Center{0.5f, 0.5f};
    static constexpr Vector2 TopLeft{0, 1};
    static constexpr Vector2 Top{0.5f, 1};
    static constexpr Vector2 TopRight{1, 1};
    static constexpr Vector2 Left{0, 0.5f};
    static constexpr Vector2 Right{1, 0.5f};
    static constexpr Vector2 BottomLeft{0, 0};
    static constexpr Vector2 Bottom{0.5f, 0};
    static constexpr Vector2 BottomRight{1, 0};

    UIWidget();
    ~UIWidget() override;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetWidth(int w) { SetDimensions(w, m_height); }
    void SetHeight(int h) { SetDimensions(m_width, h); }
    virtual void SetDimensions(int w, int h);
    Vector2 Pivot() const { return m_pivot; }
    void SetPivot(Vector2 pivot);
    int Depth() const { return m_depth; }
    void SetDepth(int depth);

    Color GetColor() const { return m_color; }
    void SetColor(Color c);
    float Alpha() const { return m_color.a; }
    void SetAlpha(float a);
    // A multiplier over the colour that state displays (button hover/press) own.
    Color Tint() const { return m_tint; }
    void SetTint(Color c);
    // Colour alpha times the alpha of the enclosing panels.
    float FinalAlpha() const;

    // Receives pointer events even without an event handler (blocks what lies below).
    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool v) { m_raycastTarget = v; }

    // Corners bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> LocalCorners() const;
    std::array<Vector3, 4> WorldCorners() const;
    // The local rectangle (x, y = bottom-left).
    Rect LocalRect() const;
    // True when the world point lies inside the rectangle (rotation is ignored).
    bool ContainsWorldPoint(Vector3 world) const;

    // The panel that draws this widget (nearest UIPanel at or above the object).
    UIPanel* Panel() const;
    // Geometry in local space, rebuilt when the widget changed.
    const UIGeometry& Geometry();
    // The texture the geometry samples; widgets sharing one batch together.
    virtual Texture* MainTexture() const;
    // The material drawing this widget: set on the widget, else the widget kind's own
    // (an atlas material for sprites), else nullptr for the default UI shader. Widgets
    // batch only with widgets of the same texture and material.
    const std::shared_ptr<Material>& GetMaterial() const { return m_material; }
    void SetMaterial(std::shared_ptr<Material> m);
    virtual Material* DrawMaterial() const { return m_material.get(); }
    // Incremented on every change that alters the drawn result.
    uint64_t ChangeVersion() const { return m_changeVersion; }
    // Something the geometry depends on changed.
    void MarkChanged();
    // True when Geometry() would fill the quads again.
    bool NeedsRefill() const { return m_geometryDirty || IsGeometryStale(); }
    // True when the widget would draw this frame.
    bool IsVisible() const;

    void Fields(FieldArchive& archive) override;
    void OnEnable() override;
    void OnDisable() override;
    // A widget needs no per-frame calls: what it draws changes through its setters, and
    // the drawer picks those changes up. Final, so that no widget kind waits for them;
    // the frame loop does not visit widgets at all.
    void Update() final {}
    void LateUpdate() final {}
    void FixedUpdate() final {}

    // Every live widget (the renderer walks panels, tests walk this).
    static const std::vector<UIWidget*>& All();
    // The widgets whose drawn result changed since the last call (each once), handed to
    // the drawer so that an unchanged frame touches no widget at all.
    static void TakeChanged(std::vector<UIWidget*>& out);
    // Increments when a widget the drawer holds goes away, or a panel comes or goes.
    static uint64_t LayoutEpoch();
    static void BumpLayoutEpoch();
    // Set by the drawer while a panel's cache holds this widget.
    void SetDrawCached(bool cached) { m_drawCached = cached; }

protected:
    virtual void OnFill(UIGeometry& geometry) = 0;
    // True when cached geometry no longer matches what it samples (a grown glyph atlas).
    virtual bool IsGeometryStale() const { return false; }

private:
    int m_width = 100, m_height = 100;
    Vector2 m_pivot = Center;
    int m_depth = 0;
    Color m_color = Color::White();
    Color m_tint = Color::White();
    bool m_raycastTarget = false;
    void NoteChange();

    bool m_geometryDirty = true;
    bool m_changeQueued = false;
    bool m_drawCached = false;
    uint64_t m_changeVersion = 1;
    UIGeometry m_geometry;
    std::shared_ptr<Material> m_material;
};

} // namespace engine
