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

#include "tools/scenes/ToolScene.h"

#include <memory>

namespace CoolFramework {

class JMMain;

class JMMainScene : public ToolScene {
public:
    static constexpr const char* Name = "JMMain";

    engine::Ref<JMMain> jm;
    engine::Ref<engine::UILabel> ok;
    engine::Ref<engine::UIButton> jmBtn, packBtn, backBtn;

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
