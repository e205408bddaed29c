// TweenPosition: moves its object's local position from `from` to `to`.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UITweener.h"

namespace engine {

class TweenPosition : public UITweener {
public:
    Vector3 from{}, to{};
    Vector3 Value() const;
    void SetValue(Vector3 v);
    // A tween on go from its current position to pos over duration seconds, playing.
    static TweenPosition* Begin(GameObject* go, float duration, Vector3 pos);
    void Fields(FieldArchive& archive) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace engine
