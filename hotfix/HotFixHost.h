// HotFixHost: the host side of the hot-fix assembly. The root component hands itself
// over as the facade hot-fix code calls back into (HotFixFacade); loading, entry, the
// forwarders into hot-fix code and the facade operations that need no root-specific
// state live here.
//
//   HotFixHost::SetMain(&main);                         // Main implements HotFixFacade
//   auto domain = engine::mono::Domain::Create("hotfix");
//   HotFixHost::LoadAndEnter(*domain, dll, pdb);       // load, register, enter
//   HotFixHost::recMsgHandler(bytes);                 // server message -> hot-fix
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/mono/Domain.h"
#include "hotfix/HotFixFacade.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

    // The root component as hot-fix code's facade; hot-fix tasks started through the
    // facade run on its component. Cleared when that component is destroyed.
    static void SetMain(HotFixFacade* main);
    // nullptr when no root was handed over or its component is gone.
    static HotFixFacade* Root();
    static engine::Component* MainComponent();
    static engine::GameObject* MainObject();
    // The root's scene reference by name; "gameObject" is its scene object.
    static engine::Object* Reference(const std::string& name);

    using AssetKind = HotFixFacade::AssetKind;

    // Replaces the web request of development loads (tests): bytes, or an error text.
    using Fetch =
        std::function<bool(const std::string& address, engine::mono::Bytes& out, std::string& error)>;
    static void SetFetch(Fetch fetch);

    // A static method of hot-fix code without arguments, its result as text (strings as
    // they are, integers in decimal); nullopt when the type, method or runtime is missing.
    static std::optional<std::string> CallStaticText(std::string_view typeName, std::string_view method);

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
    // The hot-fix entry: the root's preparation (warm-up, connection), then "init" with
    // the root's scene object. False, with an error line, when the assembly has no
    // "init" or it threw: the game was not entered.
    static bool OnHotFixLoaded();
    // Frame-stepped: waits until a debugger is attached, then 1 second, then enters.
    static engine::Task WaitForDebug();
    // Replaces the "is a debugger attached" question WaitForDebug asks each frame (tests;
    // nullptr: the runtime's answer).
    static void SetDebuggerProbe(std::function<bool()> attached);

    // Forwarders into HotFix_Main; missing methods do nothing.
    static void recMsgHandler(const engine::mono::Bytes& message);
    static void ZegoZBLoginRoom();
    static void ZegoGZLoginRoom();
    static void onAnimationEventHandler(const std::string& text);

    // Facade members of Main.
    static engine::TaskHandle DoFrameTask(engine::mono::ManagedObject* enumerator);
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
