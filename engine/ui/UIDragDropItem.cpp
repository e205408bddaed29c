/*
 * Moves an object with the pointer and reports what it was dropped on. The event methods keep the
 * drag state and then call the OnDragDrop hooks, so an override changes the reaction without
 * touching that state.
 */
#include "engine/ui/UIDragDropItem.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/UICamera.h"

namespace engine {

void UIDragDropItem::OnDragStart() {
    m_dragging = true;
    m_startPosition = transform()->LocalPosition();
    OnDragDropStart();
}

void UIDragDropItem::OnDrag(Vector2 delta) {
    if (!m_dragging)
        return;
    OnDragDropMove(delta);
}

void UIDragDropItem::OnDragEnd() {
    if (!m_dragging)
        return;
    UICamera* ui = UICamera::FindCameraForLayer(gameObject()->Layer());
    if (!ui)
        ui = UICamera::Current();
    // Still lifted out of hit tests, so this finds what lies under the item.
    GameObject* surface = ui ? ui->Raycast(UICamera::LastEventPosition()) : nullptr;
    // Cleared before the hook runs, so an override of OnDragDropRelease already sees IsDragging()
    // as false.
    m_dragging = false;
    OnDragDropRelease(surface);
}

void UIDragDropItem::OnDragDropStart() {}

void UIDragDropItem::OnDragDropMove(Vector2 delta) {
    UICamera* ui = UICamera::FindCameraForLayer(gameObject()->Layer());
    if (!ui)
        ui = UICamera::Current();
    Camera* cam = ui ? ui->GetCamera() : nullptr;
    if (!cam)
        return;
    const Vector2 at = UICamera::LastEventPosition();
    // With the pointer at x 110 and delta.x 10, a comes from x 100 and b from 110; adding b - a
    // keeps the grab offset.
    const Vector3 a = cam->ScreenToWorldPoint({at.x - delta.x, at.y - delta.y, 0});
    const Vector3 b = cam->ScreenToWorldPoint({at.x, at.y, 0});
    Vector3 p = transform()->Position();
    transform()->SetPosition({p.x + b.x - a.x, p.y + b.y - a.y, p.z});
}

void UIDragDropItem::OnDragDropRelease(GameObject*) {
    if (returnOnRelease)
        transform()->SetLocalPosition(m_startPosition);
}

} // namespace engine
