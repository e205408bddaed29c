// UISlider: a progress bar the user sets by pressing or dragging along it; an optional
// thumb object follows the value.
#pragma once

#include "engine/core/Transform.h"
#include "engine/ui/UIEventHandler.h"
#include "engine/ui/UIProgressBar.h"

namespace engine {

class Transform;

class UISlider : public UIProgressBar, public UIEventHandler {
public:
    Transform* Thumb() const { return m_thumb.Get(); }
    void SetThumb(Transform* t) { m_thumb = t; }
    void ForceUpdate() override;

    void Start() override;
    void OnPress(bool pressed) override;
    void OnDrag(Vector2 delta) override;

private:
    Ref<Transform> m_thumb;
};

} // namespace engine
