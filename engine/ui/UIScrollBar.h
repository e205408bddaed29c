// UIScrollBar: a progress bar whose foreground is a handle of BarSize (0..1 of the
// track) placed at Value along it; dragging the handle or pressing the track moves it.
// Scroll views set the value when they move, and move when the value is set.
#pragma once

#include "engine/ui/UIEventHandler.h"
#include "engine/ui/UIProgressBar.h"

namespace engine {

class UIScrollBar : public UIProgressBar, public UIEventHandler {
public:
    float BarSize() const { return m_barSize; }
    void SetBarSize(float s);
    void ForceUpdate() override;

    void Start() override;
    void OnPress(bool pressed) override;
    void OnDrag(Vector2 delta) override;

private:
    float m_barSize = 0.25f;
};

} // namespace engine
