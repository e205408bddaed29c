/*
 * Builds the bundler's scene and drives one pack at a time through the JMMain component. A pack
 * button press lists the work folder's tables, has them checked, resolves the model file and hands
 * both to the bundler; Update then watches the bundler's flags until it ends. The status text
 * lives in the bundler (okText, okShown) and is copied to the label each frame, so refusals are
 * written there too. While a pack runs, m_errors exists and collects the logged errors; its reset
 * marks the pack as reported.
 */
#include "tools/scenes/JMMainScene.h"

#include "tools/DataModelPath.h"
#include "tools/EditorMain.h"
#include "tools/JMMain.h"
#include "tools/TableCheck.h"
#include "tools/TableDataError.h"
#include "tools/ToolFile.h"
#include "tools/TxtMain.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SceneKit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

using namespace engine;

namespace CoolFramework {

JMMainScene* JMMainScene::Build(int screenWidth, int screenHeight) {
    UIRoot::Setup ui = SceneKit::Root("JMMainRoot", screenWidth, screenHeight);
    GameObject* root = ui.root;
    GameObject* go = SceneKit::Child(root, "JMMain");
    auto* scene = go->AddComponent<JMMainScene>();
    scene->ui = ui;
    scene->jm = go->AddComponent<JMMain>();
    SceneKit::Label(go, "title", {0, 200, 0}, "数据模型打包", 34, 600, 50, SceneKit::TextColor,
                    UIWidget::Center);
    scene->jmBtn = SceneKit::Button(go, "jmBtn", {-150, 60, 0}, "更新配置文件", 240, 56, 22);
    scene->packBtn = SceneKit::Button(go, "packBtn", {150, 60, 0}, "打包工作目录的表", 240, 56, 22);
    scene->ok =
        SceneKit::Label(go, "ok", {0, -30, 0}, "", 22, 1000, 40, SceneKit::TextColor, UIWidget::Center);
    scene->ok->SetOverflow(UILabel::Overflow::ShrinkContent);
    scene->backBtn = SceneKit::Button(go, "backBtn", {0, -160, 0}, "返回", 150, 40);
    scene->toast = SceneKit::Toast(root, SceneKit::Extent(screenWidth, screenHeight));
    return scene;
}

void JMMainScene::Start() {
    ok->SetAlpha(0);
    jmBtn->onClick = [this] { jm->jmBtnHandler(); };
    packBtn->onClick = [this] { packWorkFolder(); };
    backBtn->onClick = [] { SceneChange::Request("EditorMain"); };
}

void JMMainScene::Update() {
    if (!jm)
        return;
    // m_errors is set only by packWorkFolder, so flags the bundler holds when no pack is being
    // watched are ignored, and the outcome is reported once per pack. The reset below also stops
    // the collecting of log lines.
    if (m_errors && (jm->isDone || jm->isFailed)) {
        if (jm->isFailed)
            showRefusal(!jm->failText.empty() ? jm->failText : m_errors->Text("打包停止，什么也没有写入"));
        else
            jm->okText = fmt::format("{} 已写入 {}", jm->okText, jm->modelPath);
        m_errors.reset();
    }
    ok->SetText(jm->okText);
    ok->SetAlpha(jm->okShown ? 1.0f : 0.0f);
}

bool JMMainScene::packWorkFolder() {
    namespace fs = std::filesystem;
    const std::string xml = EditorMain::WORKURL + "/xml";
    std::error_code ec;
    if (!fs::is_directory(xml, ec)) {
        showRefusal(fmt::format("{}：没有该目录；未打包", xml));
        return false;
    }
    std::vector<JMVO> sources;
    for (const auto& entry : fs::directory_iterator(xml, ec))
        if (entry.path().extension() == ".xml")
            sources.push_back({entry.path().string(), entry.path().stem().string()});
    // Directory iteration has no defined order, so the tables are sorted by name to give the
    // bundler and the check the same sequence on each run.
    std::sort(sources.begin(), sources.end(), [](const JMVO& a, const JMVO& b) { return a.name < b.name; });
    if (!checkSources(sources))
        return false;
    std::string model;
    try {
        model = DataModelPath::Resolve(EditorMain::WORKURL, ModelFile);
    } catch (const TableDataError& e) {
        showRefusal(fmt::format("{}; 未打包", e.what()));
        return false;
    }
    // The work folder's own default folder is made; a folder chosen elsewhere (the
    // hot-fix project's) must exist.
    if (model == DataModelPath::Resolve(EditorMain::WORKURL, DataModelPath::DefaultFile))
        std::filesystem::create_directories(std::filesystem::path(model).parent_path(), ec);
    // The bundler's fields are replaced only after the folder, the tables and the model path have
    // passed, so a refused pack leaves its earlier sources and path as they were.
    jm->modelPath = model;
    jm->jmVOList = std::move(sources);
    jm->xmlDic.Clear();
    jm->index = 0;
    jm->okShown = false;
    // The collector must exist before loadStart, or errors logged during that call would be
    // missing from the refusal text.
    m_errors = std::make_unique<SceneKit::ErrorLines>();
    jm->loadStart();
    return true;
}

bool JMMainScene::checkSources(const std::vector<JMVO>& sources) {
    // The templates as the file holds them now, not as another scene last read them.
    std::vector<XMLTempVO> templates;
    std::error_code ec;
    if (const std::string path = TxtMain::filePath(); std::filesystem::exists(path, ec)) {
        try {
            TxtMain::parseTemplates(ToolFile::ReadAll(path), path, templates);
        } catch (const TableDataError& e) {
            showRefusal(fmt::format("{}; 未打包", e.what()));
            return false;
        }
    }
    // When the template file does not exist, templates is still empty here and the tables are
    // checked against no templates.
    std::vector<TableSource> tables;
    for (const JMVO& source : sources)
        tables.push_back({source.name, source.url});
    const std::vector<TableFault> faults = TableCheck::checkSources(templates, EditorMain::WORKURL, tables);
    if (faults.empty())
        return true;
    std::string text = fmt::format("{} 处数据错误，未打包:", faults.size());
    constexpr size_t kShown = 3;
    for (size_t i = 0; i < faults.size() && i < kShown; ++i)
        text += "\n" + faults[i].shownText();
    // With 5 faults the text names the first 3 and says that 2 more remain; the log below gets all
    // 5.
    if (faults.size() > kShown)
        text += fmt::format("\n… 另有 {} 处 (kestrel-tables check 列出全部)", faults.size() - kShown);
    for (const TableFault& fault : faults)
        Log::Error(fault.text());
    showRefusal(text);
    return false;
}

void JMMainScene::showRefusal(const std::string& text) {
    // Written to the bundler rather than to the label, because Update copies okText and okShown
    // over the label each frame.
    jm->okText = text;
    jm->okShown = true;
    toast->Show(text);
}

} // namespace CoolFramework
