// UICamera: turns pointer, wheel, keyboard and text input into widget events. Put it
// next to the Camera that draws the UI. Input comes from the window's events (ProcessEvent,
// fed by the window loop) or is injected by tests; screen points are pixels from the
// bottom-left. The object under the pointer is the top-most visible widget whose object
// has an event handler (or is a raycast target); every UIEventHandler on it receives:
// press/release, click (release over the pressed object), double click (second click
// within 0.25 s), hover enter/leave, drag start/move/end after a 5-pixel threshold, drop
// on the object under the pointer, scroll, select, keys, typed text and input-method
// composition.
//
//   auto* ui = camGo->AddComponent<engine::UICamera>();
//   engine::UICamera::onMouseMove.Add([](engine::Vector2 delta) { ... });
//   ui->InjectMouseDown({100, 200}); ui->InjectMouseUp({100, 200});   // a click
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/UICallbacks.h"
#include "engine/ui/UIEventHandler.h"

#include <string>

namespace engine {

class Camera;
class GameObject;
struct InputEvent;
enum class InputKey : uint8_t;

class UICamera : public Behaviour {
public:
    UICamera();
    ~UICamera() override;

    float dragThreshold = 5; // pixels
    float doubleClickSeconds = 0.25f;

    // Every pointer move, with the delta in pixels (also while dragging).
    static UICallbacks<Vector2> onMouseMove;
    // The UI camera that handles input (the last one enabled), or nullptr.
    static UICamera* Current();
    // The UI camera whose culling mask includes layer, or nullptr.
    static UICamera* FindCameraForLayer(int layer);

    Camera* GetCamera() const;
    // The object the pointer is over, or nullptr.
    GameObject* Raycast(Vector2 screen) const;
    static Vector2 LastEventPosition();
    static GameObject* HoveredObject();
    static GameObject* PressedObject();
    static GameObject* SelectedObject();
    static void SetSelectedObject(GameObject* go);
    static bool IsDragging();
    // Wheel movement since the last frame's LateUpdate (positive = away from the user).
    static float ScrollDelta();
    // Whether Ctrl with key went down since the last frame's LateUpdate.
    static bool CtrlKeyPressed(InputKey key);
    // Whether key went down (with or without Ctrl) since the last frame's LateUpdate;
    // for shortcuts of a whole view, whichever object is selected.
    static bool KeyPressed(InputKey key);
    // Where text is being typed (screen pixels, bottom-left origin): the input method
    // places its candidate window next to it. Set by text fields when selected.
    static void SetTextInputArea(Rect screen);
    static Rect TextInputArea();

    // The window's mouse, wheel, finger, key and text events (y flipped to bottom-left origin).
    void ProcessEvent(const InputEvent& e);
    void InjectMouseMove(Vector2 screen);
    void InjectMouseDown(Vector2 screen);
    void InjectMouseUp(Vector2 screen);
    void InjectScroll(float delta);
    void InjectKey(KeyCode key);
    void InjectText(const std::string& utf8);
    // Input-method composition text ("" ends it), sent to the selected object.
    void InjectComposition(const std::string& utf8);
    // Down, up at the same point: a click.
    void InjectClick(Vector2 screen);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Fields(FieldArchive& archive) override;
};

} // namespace engine
