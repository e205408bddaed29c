// TweenPosition: moves its object's local position from `from` to `to`.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UITweener.h"

namespace engine {

class TweenPosition : public UITweener {
public:
    Vector3 from{}, to{};
    void SetValue(Vector3 v);
    void Fields(FieldArchive& archive) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace engine
