/*
 * Fades alpha by turning the tween factor into a value that goes to the object's UIPanel or,
 * without one, its UIWidget; Value and SetValue must choose in the same order.
 */
#include "engine/ui/TweenAlpha.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

namespace engine {

float TweenAlpha::Value() const {
    if (auto* p = gameObject()->GetComponent<UIPanel>())
        return p->Alpha();
    if (auto* w = gameObject()->GetComponent<UIWidget>())
        return w->Alpha();
    return 1;
}

void TweenAlpha::SetValue(float a) {
    if (auto* p = gameObject()->GetComponent<UIPanel>()) {
        p->SetAlpha(a);
        return;
    }
    if (auto* w = gameObject()->GetComponent<UIWidget>())
        w->SetAlpha(a);
}

void TweenAlpha::OnUpdate(float f, bool) {
    // Unclamped, so a factor of 1.1 on a fade from 0 to 0.5 sets 0.55.
    SetValue(Mathf::LerpUnclamped(from, to, f));
}

TweenAlpha* TweenAlpha::Begin(GameObject* go, float duration, float alpha) {
    auto* t = go->GetComponent<TweenAlpha>();
    if (!t)
        t = go->AddComponent<TweenAlpha>();
    // Reads the alpha showing now, so a fade that interrupts another carries on from there.
    t->from = t->Value();
    t->to = alpha;
    t->duration = duration;
    t->ResetToBeginning();
    t->PlayForward();
    return t;
}

void TweenAlpha::Fields(FieldArchive& a) {
    UITweener::Fields(a);
    a.Field("from", from);
    a.Field("to", to);
}

} // namespace engine
