// Shared by the hot-fix host suites: the runtime with the host bindings, a stand-in for
// Main's scene object, and the test assembly loaded, registered and entered.
#pragma once

#include "engine/core/GameObject.h"
#include "hotfix/HotFixHost.h"
#include "hotfix/InitializeInterpreter.h"
#include "tests/engine/mono/ManagedFixture.h"

#include <chrono>
#include <thread>

namespace hotfix::testing {

using engine::mono::testing::Managed;
using engine::mono::testing::ManagedDir;

class MainStub : public engine::Behaviour {};

class HotFixTest : public engine::mono::testing::ManagedTest {
protected:
    void SetUp() override {
        HotFixHost::RegisterHostBindings();
        ManagedTest::SetUp();
        mainObject = engine::GameObject::Create("Main");
        HotFixHost::SetMain(mainObject->AddComponent<MainStub>());
        HotFixHost::services() = {};
    }
    void TearDown() override {
        HotFixHost::services() = {};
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
    MonoObject* Wrap(engine::Object* o) { return engine::mono::Wrap(o); }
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
};

} // namespace hotfix::testing
