// Shared by the hot-fix host suites: the runtime with the host bindings, a stand-in for
// Main's scene object, and the test assembly loaded, registered and entered.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "hotfix/HotFixHost.h"
#include "hotfix/InitializeInterpreter.h"
#include "tests/engine/mono/ManagedFixture.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace hotfix::testing {

using engine::mono::testing::Managed;
using engine::mono::testing::ManagedDir;

// The root component's stand-in: hot-fix code's facade with nothing behind it unless a
// test sets the pieces it needs (an unset connection or pause callback is "not offered").
class MainStub : public engine::Behaviour, public HotFixFacade {
public:
    std::map<std::string, engine::Ref<engine::Object>> references;
    engine::Ref<engine::Camera> baseCamera;
    GameWebSocket* socket = nullptr;
    std::function<engine::Object*(AssetKind, const std::string&)> loadAsset;
    std::function<engine::GameObject*(const std::string&)> instantiateTemplate;
    std::function<void()> releaseResLoader;
    std::function<void(const std::string&, std::function<void()>, std::function<void()>)> connect;
    std::function<void(std::vector<uint8_t>)> send;
    std::function<void(std::function<void(bool)>)> setPause;

    engine::Component* HostComponent() override { return this; }
    engine::Object* Reference(const std::string& name) override {
        auto it = references.find(name);
        return it == references.end() ? nullptr : it->second.Get();
    }
    engine::Camera* BaseCamera() override { return baseCamera.Get(); }
    engine::Object* LoadAsset(AssetKind kind, const std::string& address) override {
        return loadAsset ? loadAsset(kind, address) : nullptr;
    }
    engine::GameObject* InstantiateTemplate(const std::string& address) override {
        return instantiateTemplate ? instantiateTemplate(address) : nullptr;
    }
    void ReleaseResLoader() override {
        if (releaseResLoader)
            releaseResLoader();
    }
    GameWebSocket* GameSocket() override { return socket; }
    bool ConnectGameServer(const std::string& address, std::function<void()> connected,
                           std::function<void()> disconnected) override {
        if (!connect)
            return false;
        connect(address, std::move(connected), std::move(disconnected));
        return true;
    }
    bool SendToGameServer(std::vector<uint8_t> bytes) override {
        if (!send)
            return false;
        send(std::move(bytes));
        return true;
    }
    bool SetOnApplicationPause(std::function<void(bool)> callback) override {
        if (!setPause)
            return false;
        setPause(std::move(callback));
        return true;
    }
    void OnEntering() override {}
};

class HotFixTest : public engine::mono::testing::ManagedTest {
protected:
    void SetUp() override {
        HotFixHost::RegisterHostBindings();
        ManagedTest::SetUp();
        mainObject = engine::GameObject::Create("Main");
        main = mainObject->AddComponent<MainStub>();
        HotFixHost::SetMain(main);
        HotFixHost::SetFetch(nullptr);
    }
    void TearDown() override {
        HotFixHost::SetFetch(nullptr);
        HotFixHost::SetMain(nullptr);
        ManagedTest::TearDown();
    }
    // The test assembly, registered and entered like the game's.
    void Enter() {
        domain = engine::mono::Domain::Create("hotfix");
        HotFixHost::LoadAndEnter(*domain, Managed("HotFix_Test.dll"), Managed("HotFix_Test.pdb"));
        Call("Probe", "Clear");
        log->Clear();
    }
    engine::mono::Value Call(const std::string& type, const std::string& method,
                             const std::vector<engine::mono::Value>& args = {}) {
        return domain->CallStatic("HotFixTest." + type, method, args);
    }
    engine::mono::ManagedObject* Wrap(engine::Object* o) { return engine::mono::Wrap(o); }
    // Steps frames until the task ends; transfers finish on the network thread, so
    // this is bounded by wall time rather than by a frame count.
    bool StepUntilDone(const engine::TaskHandle& task) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!task.IsDone() && std::chrono::steady_clock::now() < deadline) {
            Frame();
            std::this_thread::yield();
        }
        return task.IsDone();
    }

    engine::GameObject* mainObject = nullptr;
    MainStub* main = nullptr;
};

} // namespace hotfix::testing
