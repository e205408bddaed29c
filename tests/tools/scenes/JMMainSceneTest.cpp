// The bundler scene: its notice, and packing the work folder's tables into the model file.
#include "tools/scenes/JMMainScene.h"

#include "tests/tools/scenes/SceneTestSupport.h"

#include "tools/JMMain.h"

#include "engine/ui/UILabel.h"

namespace {

using CoolFramework::JMMainScene;

class JMMainSceneTest : public scenetest::SceneFixture {};

TEST_F(JMMainSceneTest, TheButtonShowsWhereTheFilesAreUpdated) {
    JMMainScene* s = JMMainScene::Build(kWidth, kHeight);
    Step();
    // The notice starts fully transparent, and the click sets both its text and its alpha.
    EXPECT_EQ(s->ok->Alpha(), 0);
    Click(s->ui, s->jmBtn.Get());
    EXPECT_EQ(s->ok->Text(), "请使用 editor中的 【配置文件相关/配置文件更新】");
    EXPECT_EQ(s->ok->Alpha(), 1);
    Click(s->ui, s->backBtn.Get());
    EXPECT_EQ(Requested(), "EditorMain");
}

TEST_F(JMMainSceneTest, ThePackButtonPacksTheWorkFoldersTablesByName) {
    // Skill is written before Hero, so the order found in the model below cannot come from the
    // order of creation.
    scenetest::WriteText(work / "xml" / "Skill.xml", "<xml><item id=\"2\"/></xml>\n");
    scenetest::WriteText(work / "xml" / "Hero.xml", "<xml><item id=\"1\"/></xml>\n");
    JMMainScene* s = JMMainScene::Build(kWidth, kHeight);
    // The output path is turned to the temporary folder before the click starts the packing.
    s->jm->modelPath = (root / "out" / "XMLDataModle.cs").string();
    Step();
    Click(s->ui, s->packBtn.Get());
    // Further frames run after the click before the result is read, so the packing need not end
    // within the click's own frame.
    Step(4);
    // The model file's folder belongs to the hot-fix project: packing does not make it.
    EXPECT_EQ(s->toast->Text(), "model file not written: " + (root / "out" / "XMLDataModle.cs").string() +
                                    ": cannot be written (No such file or directory)");
    EXPECT_NE(s->ok->Text(), "OK!");
    // The same scene is used again: a failed pack leaves the button usable once the folder exists.
    std::filesystem::create_directories(root / "out");
    Click(s->ui, s->packBtn.Get());
    Step(4);
    EXPECT_EQ(s->ok->Text(), "OK!");
    const std::string model = scenetest::ReadText(root / "out" / "XMLDataModle.cs");
    // The search text includes the opening of the value, so it matches the table's entry and not a
    // mere mention of its name.
    const size_t hero = model.find("{\"Hero\",\"");
    const size_t skill = model.find("{\"Skill\",\"");
    ASSERT_NE(hero, std::string::npos) << model;
    ASSERT_NE(skill, std::string::npos) << model;
    EXPECT_LT(hero, skill);
    // The text {"Hero"," is 9 characters long, so start is the first character of the packed
    // value, which runs to the next quote.
    const size_t start = hero + 9;
    // Unpacking has to give back the table file exactly, with its last line break.
    EXPECT_EQ(
        CoolFramework::JMMain::GZipDecompressString(model.substr(start, model.find('"', start) - start)),
        "<xml><item id=\"1\"/></xml>\n");
}

TEST_F(JMMainSceneTest, NoTablesFolderIsNamedAndNothingIsWritten) {
    // The xml folder is not created in this test, so packing stops before it looks at the model
    // path.
    JMMainScene* s = JMMainScene::Build(kWidth, kHeight);
    s->jm->modelPath = (root / "out" / "XMLDataModle.cs").string();
    Step();
    Click(s->ui, s->packBtn.Get());
    EXPECT_EQ(s->toast->Text(), (work / "xml").string() + ": 没有该目录; nothing packed");
    // Even the output folder stays absent, so the refusal leaves nothing on disk.
    EXPECT_FALSE(std::filesystem::exists(root / "out"));
}

} // namespace
