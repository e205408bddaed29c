/*
 * Forwards drag start, move and release to optional callbacks, handing each the same stored data
 * by const reference.
 */
#include "ui/WidgetDragHandler.h"

namespace CoolFramework {

void WidgetDragHandler::OnDragDropStart() {
    UIDragDropItem::OnDragDropStart();
    // Calling an empty std::function throws, so each handler is tested first.
    if (OnDragDropStartHandler)
        OnDragDropStartHandler(data);
}

void WidgetDragHandler::OnDragDropMove(engine::Vector2 delta) {
    UIDragDropItem::OnDragDropMove(delta);
    if (OnDragDropMoveHandler)
        OnDragDropMoveHandler(delta, data);
}

void WidgetDragHandler::OnDragDropRelease(engine::GameObject* surface) {
    UIDragDropItem::OnDragDropRelease(surface);
    if (OnDragDropReleaseHandler)
        OnDragDropReleaseHandler(surface, data);
}

} // namespace CoolFramework
