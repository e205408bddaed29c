// UIPanel: a group of widgets drawn together. Widgets below a panel (down to the next
// panel) draw in depth order in as few draw calls as their textures allow; panels draw
// in their own depth order. A panel's alpha multiplies into every widget below it, and
// a clipping panel cuts its widgets (and its child panels) to its clip region.
//
//   auto* panel = go->AddComponent<engine::UIPanel>();
//   panel->SetClipping(engine::UIPanel::Clipping::SoftClip);
//   panel->SetBaseClipRegion({0, 0, 400, 300});   // centre x, centre y, width, height
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

class UIPanel : public Behaviour {
public:
    enum class Clipping { None, SoftClip };

    UIPanel();
    ~UIPanel() override;
    // Every live panel.
    static const std::vector<UIPanel*>& All();

    float Alpha() const { return m_alpha; }
    void SetAlpha(float a) { m_alpha = Mathf::Clamp01(a); }
    // Own alpha times the alpha of the panels above.
    float FinalAlpha() const;
    int Depth() const { return m_depth; }
    void SetDepth(int d) { m_depth = d; }

    Clipping GetClipping() const { return m_clipping; }
    void SetClipping(Clipping c) { m_clipping = c; }
    // Centre (x, y) and size (z = width, w = height) in local units.
    Vector4 BaseClipRegion() const { return m_clipRegion; }
    void SetBaseClipRegion(Vector4 r) { m_clipRegion = r; }
    // Scrolling moves the content one way and the clip offset the other.
    Vector2 ClipOffset() const { return m_clipOffset; }
    void SetClipOffset(Vector2 o) { m_clipOffset = o; }
    Vector2 ClipSoftness() const { return m_clipSoftness; }
    void SetClipSoftness(Vector2 s) { m_clipSoftness = s; }
    // Clip region with the offset applied (centre x, y, width, height, local units).
    Vector4 FinalClipRegion() const;
    // World-space rectangle of the clip region; the whole plane when not clipping.
    Rect WorldClipRect() const;
    // True when the point is inside this panel's and every enclosing panel's clip rect.
    bool IsVisibleWorldPoint(Vector3 world) const;
    UIPanel* ParentPanel() const;

    // Set when the widgets changed and the batches must be rebuilt.
    void SetDirty() { ++m_version; }
    uint64_t Version() const { return m_version; }

    void Fields(FieldArchive& archive) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_alpha = 1;
    int m_depth = 0;
    Clipping m_clipping = Clipping::None;
    Vector4 m_clipRegion{0, 0, 300, 200};
    Vector2 m_clipOffset{};
    Vector2 m_clipSoftness{4, 4};
    uint64_t m_version = 1;
};

} // namespace engine
