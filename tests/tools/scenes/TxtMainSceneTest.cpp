// The template list scene: a button per template, the password panel, the scene
// changes, and what a missing or broken template file shows.
#include "tools/scenes/TxtMainScene.h"

#include "tests/tools/scenes/SceneTestSupport.h"

#include "tools/CreatTemp.h"
#include "tools/SetXML.h"

#include "engine/core/Transform.h"
#include "engine/ui/UILabel.h"

namespace {

using CoolFramework::TxtMainScene;

class TxtMainSceneTest : public scenetest::SceneFixture {
protected:
    TxtMainScene* Open() {
        TxtMainScene* scene = TxtMainScene::Build(kWidth, kHeight);
        Step();
        return scene;
    }
    // The password panel opened, the input typed and OK pressed.
    void TryPassword(TxtMainScene* scene, const std::string& input) {
        Click(scene->ui, scene->creatBtn.Get());
        ASSERT_TRUE(scene->passWordPanel->ActiveSelf());
        Type(scene->ui, scene->inputTxt.Get(), input);
        Click(scene->ui, scene->okBtn.Get());
    }
};

TEST_F(TxtMainSceneTest, ATemplateButtonAtItsPlaceOpensTheTableEditorOnIt) {
    scenetest::WriteText(work / "txtTemp.work", scenetest::TemplateList(10));
    TxtMainScene* scene = Open();
    ASSERT_EQ(scene->templateButtons.size(), 10u);
    engine::Transform* tenth = scene->templateButtons[9]->transform();
    EXPECT_EQ(tenth->LocalPosition(), (engine::Vector3{-560, 220, 0}));
    EXPECT_EQ(tenth->LocalScale(), (engine::Vector3{0.65f, 0.65f, 0.65f}));
    EXPECT_EQ(CoolFramework::SceneKit::ButtonLabel(scene->templateButtons[9].Get())->Text(), "表9");
    EXPECT_TRUE(std::filesystem::is_directory(work / "xml"));
    EXPECT_TRUE(std::filesystem::is_directory(work / "code"));

    Click(scene->ui, scene->templateButtons[9].Get());
    EXPECT_EQ(CoolFramework::SetXML::TEMPNAME, "T9");
    EXPECT_EQ(Requested(), "SetXML");
}

TEST_F(TxtMainSceneTest, TheTemplateEditorOpensOnlyBehindTheEditPassword) {
    scenetest::WriteText(work / "txtTemp.work", scenetest::TemplateList(1));
    TxtMainScene* scene = Open();

    // No password set: every input is refused, saying where to set one.
    TryPassword(scene, "123");
    EXPECT_EQ(Requested(), "");
    EXPECT_NE(scene->passWordLine->Text().find("no edit password is set"), std::string::npos);
    EXPECT_NE(scene->passWordLine->Text().find("KESTREL_TOOLS_PASSWORD"), std::string::npos);

    // Set in the tools' settings file: a wrong input is refused, the right one opens it.
    scenetest::WriteText(data / "tools-settings.json", R"({"editPassword":"739"})");
    Click(scene->ui, scene->closePWBtn.Get());
    EXPECT_FALSE(scene->passWordPanel->ActiveSelf());
    EXPECT_EQ(scene->inputTxt->Value(), "");
    TryPassword(scene, "937");
    EXPECT_EQ(Requested(), "");
    EXPECT_EQ(scene->passWordLine->Text(), "密码不正确");
    CoolFramework::CreatTemp::TEMPNAME = "T0";
    Type(scene->ui, scene->inputTxt.Get(), "739");
    Click(scene->ui, scene->okBtn.Get());
    EXPECT_EQ(Requested(), "CreatTemp");
    EXPECT_EQ(CoolFramework::CreatTemp::TEMPNAME, "");
    // The panel shows dots, never the digits.
    size_t dots = 0;
    for (const engine::UIWidget* w : engine::UIWidget::All()) {
        auto* label = dynamic_cast<const engine::UILabel*>(w);
        if (!label || !label->IsVisible())
            continue;
        EXPECT_EQ(label->Text().find("739"), std::string::npos) << label->gameObject()->Name();
        dots += label->Text().starts_with("●●●");
    }
    EXPECT_EQ(dots, 1u);
    for (const std::string& line : log->Texts())
        EXPECT_EQ(line.find("739"), std::string::npos) << line;
}

TEST_F(TxtMainSceneTest, BackAndClose) {
    TxtMainScene* scene = Open();
    Click(scene->ui, scene->backBtn.Get());
    EXPECT_EQ(Requested(), "EditorMain");
    Click(scene->ui, scene->closeBtn.Get());
    EXPECT_TRUE(engine->QuitRequested());
}

// The status line names the folder or file and the fault; a broken file keeps its
// bytes, shows the templates before the fault, and later writes are refused.
TEST_F(TxtMainSceneTest, AMissingFolderOrFileOrABrokenFileIsNamed) {
    {
        TxtMainScene* scene = Open();
        EXPECT_EQ(scene->statusTxt->Text().find(work.string() + ": 没有该目录"), 0u)
            << scene->statusTxt->Text();
        EXPECT_FALSE(std::filesystem::exists(work));
        engine::Object::DestroyImmediate(scene->ui.root);
    }
    std::filesystem::create_directories(work);
    {
        TxtMainScene* scene = Open();
        EXPECT_EQ(scene->statusTxt->Text().find((work / "txtTemp.work").string() + ": 没有创建模板文件"), 0u)
            << scene->statusTxt->Text();
        engine::Object::DestroyImmediate(scene->ui.root);
    }
    std::string broken = scenetest::TemplateList(2);
    broken.replace(broken.find("\"temp1\":{"), 9, "\"temp1\":{\"x\":1,");
    broken.replace(broken.find("\"tempName\":\"T1\","), 16, "");
    scenetest::WriteText(work / "txtTemp.work", broken);
    TxtMainScene* scene = Open();
    const std::string expected = (work / "txtTemp.work").string() + "：条目 temp1 缺少“tempName”";
    EXPECT_EQ(scene->statusTxt->Text(), expected);
    EXPECT_EQ(scene->toast->Text(), expected);
    EXPECT_EQ(scene->templateButtons.size(), 1u);
    EXPECT_FALSE(CoolFramework::TxtMain::creatTxt());
    EXPECT_EQ(scenetest::ReadText(work / "txtTemp.work"), broken);
}

} // namespace
