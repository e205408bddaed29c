/*
 * Maps the tween factor linearly to a local position.
 */
#include "engine/ui/TweenPosition.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"

namespace engine {

void TweenPosition::SetValue(Vector3 v) {
    transform()->SetLocalPosition(v);
}

void TweenPosition::OnUpdate(float f, bool) {
    // The factor is not clamped here: from x 10 to 20, a factor of 1.1 gives 21.
    SetValue(from + (to - from) * f);
}

void TweenPosition::Fields(FieldArchive& a) {
    UITweener::Fields(a);
    a.Field("from", from);
    a.Field("to", to);
}

} // namespace engine
