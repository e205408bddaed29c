// Main's facade members for hot-fix code that belong to no other section: frame-stepped
// tasks, cameras, the clipboard and animation events.
#include "launcher/Main.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "hotfix/HotFixHost.h"

engine::TaskHandle Main::DoFrameTask(engine::Task task) {
    return StartTask(std::move(task), "DoFrameTask");
}

void Main::AddCamera(engine::Camera* camera) {
    HotFixHost::SetMain(this);
    HotFixHost::AddCamera(camera);
}

void Main::CopyStringToZTB(const std::string& text) {
    HotFixHost::CopyStringToZTB(text);
}

void Main::onAnimationEventHandler(const std::string& text) {
    HotFixHost::onAnimationEventHandler(text);
}
