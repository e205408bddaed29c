// WidgetDragHandler: the toolkit's drag-and-drop item that also reports each step to
// callbacks set by hot-fix code, after the toolkit has handled it. Without callbacks it
// behaves as the plain item.
#pragma once

#include "engine/ui/UIDragDropItem.h"

#include <any>
#include <functional>

namespace CoolFramework {

class WidgetDragHandler : public engine::UIDragDropItem {
public:
    std::function<void(const std::any& data)> OnDragDropStartHandler;
    std::function<void(engine::Vector2 delta, const std::any& data)> OnDragDropMoveHandler;
    std::function<void(engine::GameObject* surface, const std::any& data)> OnDragDropReleaseHandler;
    std::any data;

protected:
    void OnDragDropStart() override;
    void OnDragDropMove(engine::Vector2 delta) override;
    void OnDragDropRelease(engine::GameObject* surface) override;
};

} // namespace CoolFramework
