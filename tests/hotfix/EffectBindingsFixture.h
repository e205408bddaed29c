// Shared by the effect binding suites: the runtime with the host and effect bindings,
// every effect family registered, the test assembly HotFix_Effects.dll loaded in its own
// domain, a global volume and a recording pipeline whose frame dump the tests read.
//
//   class MyEffectsTest : public EffectBindingsFixture {
//   protected:
//       MyEffectsTest() : EffectBindingsFixture("my-effects", "HotFixEffects.Mine") {}
//       void SetUp() override {
//           EffectBindingsFixture::SetUp();
//           pipeline.renderer.AddFeature<MyRenderFeature>();
//       }
//   };
#pragma once

#include "engine/core/GameObject.h"
#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RenderPipeline.h"
#include "engine/pipeline/Volume.h"
#include "engine/pipeline/VolumeManager.h"
#include "hotfix/EffectBindings.h"
#include "hotfix/HotFixHost.h"
#include "render/effects/EffectFamilies.h"
#include "tests/engine/mono/ManagedFixture.h"

#include <string>

class EffectBindingsFixture : public engine::mono::testing::ManagedTest {
protected:
    // domainName: the test's own domain; managedClass: the class whose static methods Call runs.
    EffectBindingsFixture(const char* domainName, const char* managedClass)
        : m_domainName(domainName), m_managedClass(managedClass) {}

    void SetUp() override {
        using engine::mono::testing::Managed;
        HotFixHost::RegisterHostBindings();
        RegisterEffectBindings();
        ManagedTest::SetUp();
        RegisterEffectFamilies();
        engine::VolumeManager::Instance().ResetStack();
        domain = engine::mono::Domain::Create(m_domainName);
        domain->LoadAssembly(Managed("HotFix_Effects.dll"), Managed("HotFix_Effects.pdb"),
                             "HotFix_Effects.dll");
        global = engine::GameObject::Create("GlobalVolume");
        global->AddComponent<engine::Volume>();
    }
    void TearDown() override {
        engine::VolumeManager::Instance().ResetStack();
        ManagedTest::TearDown();
    }
    std::string Call(const char* method) { return domain->CallStatic(m_managedClass, method, {}).Text(); }
    // One 64 x 64 frame of the camera, as the frame dump.
    std::string Frame(const char* camera) {
        pipeline.RenderFrame({engine::CameraData::Make(camera, 64, 64)});
        return engine::FrameDumpText(pipeline.LastFrame());
    }

    engine::GameObject* global = nullptr;
    engine::RenderPipeline pipeline;

private:
    const char* m_domainName;
    const char* m_managedClass;
};
