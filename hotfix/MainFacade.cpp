// Main's facade for hot-fix code: resources through Main's loader, scene objects,
// cameras, tasks, the game-server connection and the clipboard.
#include "launcher/Main.h"

#include "engine/content/ContentAssets.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "hotfix/HotFixHost.h"
#include "net/GameWebSocket.h"
#include "resources/ResLoader.h"

namespace {

CoolFramework::ResLoader& Loader(Main& main) {
    if (!main.resLoader)
        main.resLoader = std::make_shared<CoolFramework::ResLoader>();
    return *main.resLoader;
}

} // namespace

engine::TaskHandle Main::DoFrameTask(engine::Task task) {
    return StartTask(std::move(task), "DoFrameTask");
}

engine::Object* Main::ResLoad(const std::string& address) {
    return Loader(*this).Load<engine::Prefab>(address);
}
engine::Object* Main::ResSpriteLoad(const std::string& address) {
    return Loader(*this).Load<engine::Sprite>(address);
}
engine::Object* Main::ResTextureLoad(const std::string& address) {
    return Loader(*this).Load<engine::ContentTexture>(address);
}
engine::Object* Main::ResSkeletonLoad(const std::string& address) {
    return Loader(*this).Load<engine::SkeletonDataAsset>(address);
}
engine::Object* Main::ResAnimationLoad(const std::string& address) {
    return Loader(*this).Load<engine::AnimationClip>(address);
}
engine::Object* Main::ResAudioClipLoad(const std::string& address) {
    return Loader(*this).Load<engine::AudioClip>(address);
}

engine::GameObject* Main::CreateGO(const std::string& address, engine::Transform* parent, float x, float y,
                                   float z) {
    return HotFixHost::CreateGO(address, parent, {x, y, z});
}

void Main::DestroyGO(engine::GameObject* go) {
    HotFixHost::DestroyGO(go);
}

void Main::ReleaseResLoader() {
    if (!resLoader)
        return;
    resLoader->ReleaseAll();
    resLoader.reset();
}

void Main::AddCamera(engine::Camera* camera) {
    engine::GameObject* base = baseCamera.Get();
    HotFixHost::SetBaseCamera(base ? base->GetComponent<engine::Camera>() : nullptr);
    HotFixHost::AddCamera(camera);
}

void Main::initWebSocket(const std::string& address, std::function<void()> connected,
                         std::function<void()> disconnected) {
    if (!gameWebSocket)
        return;
    gameWebSocket->WebSocketInit(address, std::move(connected), std::move(disconnected));
}

void Main::sendMsg(std::vector<uint8_t> bytes) {
    if (!gameWebSocket)
        return;
    StartTask(gameWebSocket->sendMsgToServe(std::move(bytes)), "sendMsgToServe");
}

void Main::CopyStringToZTB(const std::string& text) {
    HotFixHost::CopyStringToZTB(text);
}

void Main::onAnimationEventHandler(const std::string& text) {
    HotFixHost::onAnimationEventHandler(text);
}
