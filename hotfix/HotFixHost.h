// HotFixHost: the host side of the hot-fix assembly, independent of how the launcher
// stores it. Main hands over its scene object and references; the subsystems that
// serve hot-fix code (resources, the game-server connection, cameras) plug their
// services in here. Loading, entry, the forwarders into hot-fix code and the facade
// members reached from managed Main live here; Main's members of the same names
// forward to them.
//
//   HotFixHost::SetMain(mainComponent);
//   auto domain = engine::mono::Domain::Create("hotfix");
//   HotFixHost::LoadAndEnter(*domain, dll, pdb);       // load, register, enter
//   HotFixHost::recMsgHandler(bytes);                 // server message -> hot-fix
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/mono/Domain.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Component;
class GameObject;
class Transform;
} // namespace engine

class HotFixHost {
public:
    static constexpr const char* kEntryType = "HotFix_Kestrel.HotFix_Main";
    static constexpr const char* kDllName = "HotFix_Kestrel.dll";
    static constexpr const char* kPdbName = "HotFix_Kestrel.pdb";

    // Main's component and scene object; hot-fix tasks started through the facade run
    // on this component.
    static void SetMain(engine::Component* main);
    static engine::Component* MainComponent();
    static engine::GameObject* MainObject();
    // Scene references hot-fix code reads from Main ("CombatRoot", "combatCamera", ...).
    static void SetReference(const std::string& name, engine::Object* object);
    static engine::Object* Reference(const std::string& name);
    // Main's base camera, whose overlay stack AddCamera fills.
    static void SetBaseCamera(engine::Camera* camera);
    static engine::Camera* BaseCamera();

    enum class AssetKind { Template, Sprite, Texture, Skeleton, Animation, AudioClip };

    // Services of other subsystems. Unset ones are skipped.
    struct Services {
        // A fresh copy of the template at address, loaded synchronously through Main's
        // resource loader (nullptr: not found). CreateGO places it.
        std::function<engine::GameObject*(const std::string& address)> instantiateTemplate;
        // Loads the shader-variant collection and warms it up; a missing one is skipped.
        std::function<void()> warmUpShaders;
        // Creates Main's game-server connection with recMsgHandler as receive callback.
        std::function<void()> createWebSocket;
        // Main's resource facade: a synchronous load through its loader by kind, and
        // releasing the loader.
        std::function<engine::Object*(AssetKind kind, const std::string& address)> loadAsset;
        std::function<void()> releaseResLoader;
        // Main's game-server connection.
        std::function<void(const std::string& address, std::function<void()> connected,
                           std::function<void()> disconnected)>
            initWebSocket;
        std::function<void(engine::mono::Bytes bytes)> sendMsg;
        // Main's pause callback, as hot-fix code assigns it.
        std::function<void(std::function<void(bool)>)> setOnApplicationPause;
        // Replaces the web request of development loads: bytes, or an error text.
        std::function<bool(const std::string& address, engine::mono::Bytes& out, std::string& error)> fetch;
    };
    static Services& services();

    // Binds the host API's internal calls (once per process).
    static void RegisterHostBindings();

    // The development folder: the setting KESTREL_HOTFIX_DEV_DIR, else the packaged
    // resource directory.
    static std::string DevelopmentFolder();
    // Frame-stepped: fetches folder/HotFix_Kestrel.dll and .pdb with web requests (a
    // failed fetch logs "<error>url:<address>" and goes on with what arrived), then
    // LoadAndEnter. A load failure ends the task with it.
    static engine::Task LoadDevelopment(std::shared_ptr<engine::mono::Domain> domain, std::string folder);
    // Loads the image (symbols may be empty), runs the registrations and enters.
    // Throws engine::mono::LoadError for a bad image.
    static void LoadAndEnter(engine::mono::Domain& domain, const engine::mono::Bytes& dll,
                             const engine::mono::Bytes& pdb);
    // The hot-fix entry: warm-up, connection, "init" with Main's scene object.
    static void OnHotFixLoaded();
    // Frame-stepped: waits until a debugger is attached, then 1 second, then enters.
    static engine::Task WaitForDebug();

    // Forwarders into HotFix_Main; missing methods do nothing.
    static void recMsgHandler(const engine::mono::Bytes& message);
    static void ZegoZBLoginRoom();
    static void ZegoGZLoginRoom();
    static void onAnimationEventHandler(const std::string& text);

    // Facade members of Main.
    static engine::TaskHandle DoFrameTask(MonoObject* enumerator);
    static engine::GameObject* CreateGO(const std::string& address, engine::Transform* parent,
                                        engine::Vector3 position);
    static void DestroyGO(engine::GameObject* go);
    // False when there is no camera or no base camera.
    static bool AddCamera(engine::Camera* camera);
    static void CopyStringToZTB(const std::string& text);

    // Overlay-stack rule of AddCamera: the camera goes first, the rest keep their order.
    template <class T> static void PutFirst(std::vector<T>& stack, T camera) {
        stack.insert(stack.begin(), camera);
    }
};
