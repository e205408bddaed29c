/*
 * Keeps the list of live panels and works out a panel's combined alpha, its clip rectangle in
 * world space and whether a point survives the clipping. These answers are computed on each call
 * by walking up through ParentPanel(), with nothing cached. The constructor and destructor
 * maintain the list; enabling, disabling and destruction also bump the widgets' layout epoch.
 */
#include "engine/ui/UIPanel.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {
std::vector<UIPanel*>& Registry() {
    static std::vector<UIPanel*> all;
    return all;
}
} // namespace

UIPanel::UIPanel() {
    Registry().push_back(this);
}

UIPanel::~UIPanel() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    UIWidget::BumpLayoutEpoch();
}

// A panel coming or going changes which panel draws the widgets below it.
void UIPanel::OnEnable() {
    UIWidget::BumpLayoutEpoch();
}

void UIPanel::OnDisable() {
    UIWidget::BumpLayoutEpoch();
}

const std::vector<UIPanel*>& UIPanel::All() {
    return Registry();
}

UIPanel* UIPanel::ParentPanel() const {
    GameObject* go = gameObject();
    // Starting at the parent object keeps a panel from finding itself, so the loops that follow
    // ParentPanel() climb and end.
    if (!go || !go->Parent())
        return nullptr;
    return go->Parent()->GetComponentInParent<UIPanel>();
}

float UIPanel::FinalAlpha() const {
    float a = m_alpha;
    // A panel at 0.5 inside one at 0.8 gives 0.4.
    for (const UIPanel* p = ParentPanel(); p; p = p->ParentPanel())
        a *= p->m_alpha;
    return a;
}

Vector4 UIPanel::FinalClipRegion() const {
    return {m_clipRegion.x + m_clipOffset.x, m_clipRegion.y + m_clipOffset.y, m_clipRegion.z, m_clipRegion.w};
}

Rect UIPanel::WorldClipRect() const {
    if (m_clipping == Clipping::None) {
        // A quarter of the float maximum keeps both the width, 2 * big, and the right edge, -big +
        // 2 * big, finite.
        constexpr float big = std::numeric_limits<float>::max() / 4;
        return {-big, -big, 2 * big, 2 * big};
    }
    const Vector4 r = FinalClipRegion();
    Vector3 a{r.x - r.z * 0.5f, r.y - r.w * 0.5f, 0}, b{r.x + r.z * 0.5f, r.y + r.w * 0.5f, 0};
    if (Transform* t = transform()) {
        const Matrix4x4 m = t->LocalToWorldMatrix();
        a = m.MultiplyPoint(a);
        b = m.MultiplyPoint(b);
    }
    // A negative scale can swap the two corners, so min and abs restore a positive size.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool UIPanel::IsVisibleWorldPoint(Vector3 world) const {
    for (const UIPanel* p = this; p; p = p->ParentPanel()) {
        // A panel that does not clip is passed over, but the panels above it are still tested.
        if (p->m_clipping == Clipping::None)
            continue;
        const Rect r = p->WorldClipRect();
        if (world.x < r.xMin() || world.x > r.xMax() || world.y < r.yMin() || world.y > r.yMax())
            return false;
    }
    return true;
}

void UIPanel::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("alpha", m_alpha);
    a.Field("depth", m_depth);
    a.Field("clipping", m_clipping);
    a.Field("baseClipRegion", m_clipRegion);
    a.Field("clipOffset", m_clipOffset);
    a.Field("clipSoftness", m_clipSoftness);
}

} // namespace engine
