// UIEventListener: handler lists for the pointer events of one object, for code that
// wires a scene's widgets instead of subclassing them. Get adds it when missing.
//
//   engine::UIEventListener::Get(btn)->onClick = [](engine::GameObject* go) { ... };
//   engine::UIEventListener::Get(map)->onDrag.Add([](engine::GameObject*, engine::Vector2 d) { ... });
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/UICallbacks.h"
#include "engine/ui/UIEventHandler.h"

namespace engine {

class UIEventListener : public Behaviour, public UIEventHandler {
public:
    static UIEventListener* Get(GameObject* go);

    UICallbacks<GameObject*> onClick;
    UICallbacks<GameObject*> onDoubleClick;
    UICallbacks<GameObject*, bool> onPress;
    UICallbacks<GameObject*, bool> onHover;
    UICallbacks<GameObject*, bool> onSelect;
    UICallbacks<GameObject*, float> onScroll;
    UICallbacks<GameObject*> onDragStart;
    UICallbacks<GameObject*, Vector2> onDrag;
    UICallbacks<GameObject*> onDragEnd;
    UICallbacks<GameObject*, GameObject*> onDrop;
    UICallbacks<GameObject*, KeyCode> onKey;

    void OnClick() override { onClick(gameObject()); }
    void OnDoubleClick() override { onDoubleClick(gameObject()); }
    void OnPress(bool pressed) override { onPress(gameObject(), pressed); }
    void OnHover(bool over) override { onHover(gameObject(), over); }
    void OnSelect(bool selected) override { onSelect(gameObject(), selected); }
    void OnScroll(float delta) override { onScroll(gameObject(), delta); }
    void OnDragStart() override { onDragStart(gameObject()); }
    void OnDrag(Vector2 delta) override { onDrag(gameObject(), delta); }
    void OnDragEnd() override { onDragEnd(gameObject()); }
    void OnDrop(GameObject* dragged) override { onDrop(gameObject(), dragged); }
    void OnKey(KeyCode key) override { onKey(gameObject(), key); }
};

} // namespace engine
