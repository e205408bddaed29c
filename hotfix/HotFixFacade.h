// HotFixFacade: what hot-fix code reaches of the client's root component through the
// managed Main of the host API assembly (its scene references, its resource loader, its
// game-server connection, its pause callback). The root component implements it and
// hands itself to HotFixHost::SetMain; the host's internal calls and the entry use it.
// Host suites give a stand-in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Component;
class GameObject;
class Object;
} // namespace engine

class GameWebSocket;

class HotFixFacade {
public:
    enum class AssetKind { Template, Sprite, Texture, Skeleton, Animation, AudioClip };

    virtual ~HotFixFacade() = default;

    // The component hot-fix tasks run on; its scene object is what "init" receives.
    virtual engine::Component* HostComponent() = 0;
    // A scene reference by name ("CombatRoot", "combatCamera", ...); nullptr when unset.
    virtual engine::Object* Reference(const std::string& name) = 0;
    // The camera whose overlay stack AddCamera fills; nullptr when there is none.
    virtual engine::Camera* BaseCamera() = 0;

    // A synchronous load through the root's resource loader; nullptr when missing.
    virtual engine::Object* LoadAsset(AssetKind kind, const std::string& address) = 0;
    // A fresh copy of the template at address (nullptr: not found); CreateGO places it.
    virtual engine::GameObject* InstantiateTemplate(const std::string& address) = 0;
    virtual void ReleaseResLoader() = 0;

    // The game-server connection; nullptr before the entry made it.
    virtual GameWebSocket* GameSocket() = 0;
    // (Re)connects the game-server connection / sends one message on it as a task of the
    // root; nothing happens before the entry made it. False: the root offers no
    // connection at all (hot-fix code then fails with its own error).
    virtual bool ConnectGameServer(const std::string& address, std::function<void()> connected,
                                   std::function<void()> disconnected) = 0;
    virtual bool SendToGameServer(std::vector<uint8_t> bytes) = 0;
    // Hot-fix code's application-pause callback; false as above.
    virtual bool SetOnApplicationPause(std::function<void(bool)> callback) = 0;

    // Called at the entry, after the registrations and before "init": the root warms up
    // its shaders and makes its game-server connection.
    virtual void OnEntering() = 0;
};
