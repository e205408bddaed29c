// TweenAlpha: fades the alpha of its object's panel (when it has one) or widget.
#pragma once

#include "engine/ui/UITweener.h"

namespace engine {

class TweenAlpha : public UITweener {
public:
    float from = 1, to = 1;
    void SetValue(float a);
    void Fields(FieldArchive& archive) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace engine
