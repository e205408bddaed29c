// TweenAlpha: fades the alpha of its object's panel (when it has one) or widget.
#pragma once

#include "engine/ui/UITweener.h"

namespace engine {

class TweenAlpha : public UITweener {
public:
    float from = 1, to = 1;
    float Value() const;
    void SetValue(float a);
    static TweenAlpha* Begin(GameObject* go, float duration, float alpha);
    void Fields(FieldArchive& archive) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace engine
