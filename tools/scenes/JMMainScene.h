// JMMainScene: the data-model bundler scene "JMMain" — its button shows where the
// designers update the configuration files, and the status label (`ok`) shows what the
// bundler says. The pack button fills the bundler's sources with the work folder's
// tables ("xml/*.xml", by name) and packs them into the model file
// (JMMain::defaultModelPath); "OK!" shows once it is written; an unreadable table or
// a model file that cannot be written stops it, and the toast names the file.
//
//   JMMainScene* scene = JMMainScene::Build(1600, 900);
//   scene->jmBtn->onClick();   // ok shows "请使用 editor中的 【配置文件相关/配置文件更新】"
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/UIRoot.h"
#include "tools/scenes/SceneKit.h"

#include <memory>

namespace engine {
class UIButton;
class UILabel;
} // namespace engine

namespace CoolFramework {

class JMMain;
class SceneToast;

class JMMainScene : public engine::Behaviour {
public:
    static constexpr const char* Name = "JMMain";

    engine::UIRoot::Setup ui;
    engine::Ref<JMMain> jm;
    engine::Ref<engine::UILabel> ok;
    engine::Ref<engine::UIButton> jmBtn, packBtn, backBtn;
    engine::Ref<SceneToast> toast;

    static JMMainScene* Build(int screenWidth, int screenHeight);

    void Start() override;
    void Update() override;
    // Packs the work folder's tables; false (toast) when there is no "xml" folder.
    bool packWorkFolder();

private:
    // What the bundler logs as errors while it packs, for the toast.
    std::unique_ptr<SceneKit::ErrorLines> m_errors;
};

} // namespace CoolFramework
