// UIDragDropItem: an object the user drags around and drops on another. While dragged it
// follows the pointer (lifted out of hit tests so the surface under it can be found);
// on release it reports the object it was dropped on (nullptr for none), which also
// receives OnDrop. Override the three hooks to react; call the base to keep the motion.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/UIEventHandler.h"

namespace engine {

class UIDragDropItem : public Behaviour, public UIEventHandler {
public:
    // Restores the start position when released (a drag preview rather than a move).
    bool returnOnRelease = false;

    bool IsDragging() const { return m_dragging; }

    void OnDragStart() override;
    void OnDrag(Vector2 delta) override;
    void OnDragEnd() override;
    bool WantsEvents() const override { return !m_dragging; }

protected:
    virtual void OnDragDropStart();
    virtual void OnDragDropMove(Vector2 delta);
    virtual void OnDragDropRelease(GameObject* surface);

private:
    bool m_dragging = false;
    Vector3 m_startPosition{};
};

} // namespace engine
