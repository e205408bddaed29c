/*
 * Moves an object by writing a blend of two local positions on each update, with Begin reusing a
 * tween already on the object.
 */
#include "engine/ui/TweenPosition.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"

namespace engine {

Vector3 TweenPosition::Value() const {
    return transform()->LocalPosition();
}

void TweenPosition::SetValue(Vector3 v) {
    transform()->SetLocalPosition(v);
}

void TweenPosition::OnUpdate(float f, bool) {
    // Not clamped: between x = 0 and x = 100, a factor of 0.25 gives 25 and 1.1 gives 110.
    SetValue(from + (to - from) * f);
}

TweenPosition* TweenPosition::Begin(GameObject* go, float duration, Vector3 pos) {
    auto* t = go->GetComponent<TweenPosition>();
    if (!t)
        t = go->AddComponent<TweenPosition>();
    t->from = t->Value();
    t->to = pos;
    t->duration = duration;
    t->ResetToBeginning();
    t->PlayForward();
    return t;
}

void TweenPosition::Fields(FieldArchive& a) {
    UITweener::Fields(a);
    a.Field("from", from);
    a.Field("to", to);
}

} // namespace engine
