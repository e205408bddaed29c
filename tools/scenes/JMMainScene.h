// JMMainScene: the data-model bundler scene "JMMain" — its button shows where the
// designers update the configuration files, and the status label (`ok`) shows what the
// bundler says. The pack button fills the bundler's sources with the work folder's
// tables ("xml/*.xml", by name) and packs them into the model file (DataModelPath: the
// program's --data-model, the setting, or "code/XMLDataModle.cs" of the work folder)
// once they pass the table check (TableCheck); "OK!" and the path written show once it
// is written. Faults in the tables, an unreadable table or a model file that cannot be
// written stop it, and the status label (which stays) and the toast name them.
//
//   JMMainScene* scene = JMMainScene::Build(1600, 900);
//   scene->jmBtn->onClick();   // ok shows "请使用 editor中的 【配置文件相关/配置文件更新】"
#pragma once

#include "tools/scenes/ToolScene.h"

#include "tools/JMVO.h"

#include <memory>
#include <string>
#include <vector>

namespace CoolFramework {

class JMMain;

class JMMainScene : public ToolScene {
public:
    static constexpr const char* Name = "JMMain";

    engine::Ref<JMMain> jm;
    engine::Ref<engine::UILabel> ok;
    engine::Ref<engine::UIButton> jmBtn, packBtn, backBtn;

    static JMMainScene* Build(int screenWidth, int screenHeight);

    // The model file the tools program was given (--data-model), "" for the setting or
    // the work folder's default.
    static inline std::string ModelFile;

    void Start() override;
    void Update() override;
    // Packs the work folder's tables; false (toast) when there is no "xml" folder.
    bool packWorkFolder();

private:
    // The table check over the sources; false with the faults shown when there are any.
    bool checkSources(const std::vector<JMVO>& sources);
    void showRefusal(const std::string& text);
    // What the bundler logs as errors while it packs, for the toast.
    std::unique_ptr<SceneKit::ErrorLines> m_errors;
};

} // namespace CoolFramework
