// A UI on a manual clock for widget tests: root, panel and UI camera on the 720 x 1280
// reference screen, with helpers to make widgets and find their screen points.
#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace engine::test {

class UITest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override {
        CaptureLog();
        Screen::SetSize(720, 1280);
        StartEngine();
        ui = UIRoot::Create();
        UICamera::SetSelectedObject(nullptr);
    }
    void TearDown() override {
        UICamera::onMouseMove.Clear();
        EngineFixture::TearDown();
    }
    GameObject* Make(const std::string& name, Vector3 local, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, (parent ? parent : ui.root)->transform());
        go->SetLayer(UIRoot::DefaultLayer);
        go->transform()->SetLocalPosition(local);
        return go;
    }
    UISprite* MakeSprite(const std::string& name, Vector3 local, int w, int h, int depth = 0,
                         GameObject* parent = nullptr) {
        auto* s = Make(name, local, parent)->AddComponent<UISprite>();
        s->SetDimensions(w, h);
        s->SetDepth(depth);
        return s;
    }
    // Screen pixel (bottom-left origin) of a point in an object's local space.
    Vector2 ScreenOf(GameObject* go, Vector3 local = {}) {
        const Vector3 s = ui.camera->WorldToScreenPoint(go->transform()->TransformPoint(local));
        return {s.x, s.y};
    }

    UIRoot::Setup ui;
};

} // namespace engine::test
