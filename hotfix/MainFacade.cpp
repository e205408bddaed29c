// Main's facade members that belong to the hot-fix host: frame-stepped tasks, cameras,
// the clipboard and animation events. The resource members live with the resources
// subsystem and the connection members with the game-server connection.
#include "launcher/Main.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "hotfix/HotFixHost.h"

engine::TaskHandle Main::DoFrameTask(engine::Task task) {
    return StartTask(std::move(task), "DoFrameTask");
}

void Main::AddCamera(engine::Camera* camera) {
    engine::GameObject* base = baseCamera.Get();
    HotFixHost::SetBaseCamera(base ? base->GetComponent<engine::Camera>() : nullptr);
    HotFixHost::AddCamera(camera);
}

void Main::CopyStringToZTB(const std::string& text) {
    HotFixHost::CopyStringToZTB(text);
}

void Main::onAnimationEventHandler(const std::string& text) {
    HotFixHost::onAnimationEventHandler(text);
}
