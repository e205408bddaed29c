/*
 * Maps the tween factor to an alpha and hands it to a single component of the object.
 */
#include "engine/ui/TweenAlpha.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

namespace engine {

void TweenAlpha::SetValue(float a) {
    // A panel takes precedence: when the object has both, its widget's own alpha stays untouched.
    if (auto* p = gameObject()->GetComponent<UIPanel>()) {
        p->SetAlpha(a);
        return;
    }
    if (auto* w = gameObject()->GetComponent<UIWidget>())
        w->SetAlpha(a);
}

void TweenAlpha::OnUpdate(float f, bool) {
    SetValue(Mathf::LerpUnclamped(from, to, f));
}

void TweenAlpha::Fields(FieldArchive& a) {
    UITweener::Fields(a);
    a.Field("from", from);
    a.Field("to", to);
}

} // namespace engine
