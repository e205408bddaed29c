// The bundler scene: its notice, and packing the work folder's tables into the model file.
#include "tools/scenes/JMMainScene.h"

#include "tests/tools/scenes/SceneTestSupport.h"

#include "tools/JMMain.h"

#include "engine/ui/UILabel.h"

namespace {

using CoolFramework::JMMainScene;

// The tests press packBtn and compare the label, the toast and the file at the target path. Where
// tables are found, Step(4) follows the click, because the outcome is expected some frames later.
class JMMainSceneTest : public scenetest::SceneFixture {
protected:
    // ModelFile is static, so a path set by one test would still decide the target in the next
    // one. It is cleared here even when a test fails halfway.
    void TearDown() override {
        JMMainScene::ModelFile.clear();
        SceneFixture::TearDown();
    }
};

TEST_F(JMMainSceneTest, TheButtonShowsWhereTheFilesAreUpdated) {
    JMMainScene* s = JMMainScene::Build(kWidth, kHeight);
    Step();
    // The notice label exists from the start but is fully transparent until jmBtn is clicked.
    EXPECT_EQ(s->ok->Alpha(), 0);
    Click(s->ui, s->jmBtn.Get());
    EXPECT_EQ(s->ok->Text(), "请使用 editor中的 【配置文件相关/配置文件更新】");
    EXPECT_EQ(s->ok->Alpha(), 1);
    Click(s->ui, s->backBtn.Get());
    EXPECT_EQ(Requested(), "EditorMain");
}

// Templates Hero and Skill, each with the key column id.
void writeTemplates(const std::filesystem::path& work) {
    // The first letter picks the position, Hero as temp0 and Skill as temp1, and len must match
    // those two. Since id is the key in both, a table that repeats an id is at fault.
    std::string text = "{\"len\":2";
    for (const char* name : {"Hero", "Skill"})
        text +=
            std::string(",\"temp") + (name[0] == 'H' ? "0" : "1") + "\":{\"tempName\":\"" + name +
            "\",\"showName\":\"" + name +
            "\",\"isCreatCode\":0,\"isCreatType\":0,\"typeName\":\"\",\"typeNum\":0,"
            "\"isCreatChildType\":0,\"childTypeName\":\"\",\"childTypeNum\":\"\",\"num\":1,"
            "\"tit0\":{\"titName\":\"id\",\"showTitName\":\"id\",\"type\":0,\"msg\":\"\",\"mrValue\":\"\","
            "\"isMust\":0,\"isMore\":0,\"isKey\":1,\"biaoName\":\"\"}}";
    scenetest::WriteText(work / "txtTemp.work", text + "}");
}

TEST_F(JMMainSceneTest, ThePackButtonPacksTheWorkFoldersTablesByName) {
    writeTemplates(work);
    // Skill is written before Hero, so finding Hero first in the model shows sorting by name and
    // not the order in which the files were made.
    scenetest::WriteText(work / "xml" / "Skill.xml", "<xml><item id=\"2\"/></xml>\n");
    scenetest::WriteText(work / "xml" / "Hero.xml", "<xml><item id=\"1\"/></xml>\n");
    JMMainScene* s = JMMainScene::Build(kWidth, kHeight);
    // Setting the path after Build works as well, because the target is looked up when packing
    // starts.
    JMMainScene::ModelFile = (root / "out" / "XMLDataModle.cs").string();
    Step();
    Click(s->ui, s->packBtn.Get());
    Step(4);
    // The model file's folder belongs to the hot-fix project: packing does not make it.
    const std::string refusal = "数据模型文件未写入：" + (root / "out" / "XMLDataModle.cs").string() +
                                "：无法写入（No such file or directory）";
    EXPECT_EQ(s->toast->Text(), refusal);
    EXPECT_EQ(s->ok->Text(), refusal) << "the error stays after the toast";
    // The same scene tries again once the folder exists, so a failed run must leave the button
    // usable.
    std::filesystem::create_directories(root / "out");
    Click(s->ui, s->packBtn.Get());
    Step(4);
    EXPECT_EQ(s->ok->Text(), "OK! 已写入 " + (root / "out" / "XMLDataModle.cs").string());
    const std::string model = scenetest::ReadText(root / "out" / "XMLDataModle.cs");
    const size_t hero = model.find("{\"Hero\",\"");
    const size_t skill = model.find("{\"Skill\",\"");
    ASSERT_NE(hero, std::string::npos) << model;
    ASSERT_NE(skill, std::string::npos) << model;
    EXPECT_LT(hero, skill);
    // The packed text starts 9 characters after the match: 1 for the brace, 6 for the quoted Hero,
    // 1 for the comma and 1 for the opening quote. It runs up to the next quote and must unpack to
    // exactly the text of the table file.
    const size_t start = hero + 9;
    EXPECT_EQ(
        CoolFramework::JMMain::GZipDecompressString(model.substr(start, model.find('"', start) - start)),
        "<xml><item id=\"1\"/></xml>\n");
}

TEST_F(JMMainSceneTest, TablesWithFaultsAreNamedAndNothingIsWritten) {
    writeTemplates(work);
    // The target folder exists here, so a missing model file can be put down to the faults and not
    // to a failed write.
    std::filesystem::create_directories(root / "out");
    // Hero repeats key 1 within a single line, and Monster below has no template. The two faults
    // lie in different files, so reporting both shows that checking goes on after the first.
    scenetest::WriteText(work / "xml" / "Hero.xml", "<xml><item id=\"1\"/><item id=\"1\"/></xml>\n");
    scenetest::WriteText(work / "xml" / "Monster.xml", "<xml/>\n");
    JMMainScene* s = JMMainScene::Build(kWidth, kHeight);
    JMMainScene::ModelFile = (root / "out" / "XMLDataModle.cs").string();
    Step();
    Click(s->ui, s->packBtn.Get());
    Step(4);
    const std::string xml = (work / "xml").string();
    EXPECT_EQ(s->ok->Text(),
              "2 处数据错误，未打包:\n" + xml +
                  "/Hero.xml 第 1 行：表“Hero” 键 1 列“id”：键 1 与第 1 行（文件第 1 行）重复\n" + xml +
                  "/Monster.xml 第 1 行：表“Monster”：这个表在 txtTemp.work 中没有模板");
    EXPECT_EQ(s->toast->Text(), s->ok->Text());
    EXPECT_FALSE(std::filesystem::exists(root / "out" / "XMLDataModle.cs"));
}

TEST_F(JMMainSceneTest, NoTablesFolderIsNamedAndNothingIsWritten) {
    JMMainScene* s = JMMainScene::Build(kWidth, kHeight);
    JMMainScene::ModelFile = (root / "out" / "XMLDataModle.cs").string();
    Step();
    Click(s->ui, s->packBtn.Get());
    // No further frames are run before this check: the missing folder is found before the work
    // that takes several frames begins.
    EXPECT_EQ(s->toast->Text(), (work / "xml").string() + "：没有该目录；未打包");
    EXPECT_EQ(s->ok->Text(), s->toast->Text()) << "the refusal stays after the toast";
    EXPECT_FALSE(std::filesystem::exists(root / "out"));
}

// Without --data-model the setting decides (relative to the work folder), else the
// work folder's code/XMLDataModle.cs, whose folder packing makes.
TEST_F(JMMainSceneTest, TheModelFileIsTheFlagsTheSettingsOrTheWorkFoldersAndItsPathShows) {
    writeTemplates(work);
    scenetest::WriteText(work / "xml" / "Hero.xml", "<xml><item id=\"1\"/></xml>\n");
    // This folder is prepared by the test because the one packing makes for itself is the default
    // code folder.
    std::filesystem::create_directories(work / "hotfix");
    struct Case {
        std::string flag, settings;    // settings: the text of tools-settings.json, "" for none
        std::string shown;             // what the status label says
        std::filesystem::path written; // "" when nothing is
    };
    const std::string fromFlag = (root / "flag.cs").string();
    // The order is neither source, the setting alone, the flag over a setting, a setting that is a
    // number, and a setting cut short. The last two must stop packing rather than fall back to the
    // default path. In the cut one the text is 17 bytes long, so the error is placed at byte 18,
    // just past its end.
    const std::vector<Case> cases{
        {"", "", "OK! 已写入 " + (work / "code" / "XMLDataModle.cs").string(),
         work / "code" / "XMLDataModle.cs"},
        {"", R"({"dataModelFile":"hotfix/Model.cs"})",
         "OK! 已写入 " + (work / "hotfix" / "Model.cs").string(), work / "hotfix" / "Model.cs"},
        {fromFlag, R"({"dataModelFile":"hotfix/Other.cs"})", "OK! 已写入 " + fromFlag, fromFlag},
        {"", R"({"dataModelFile":7})",
         (data / "tools-settings.json").string() + ": \"dataModelFile\" is not the text of a path; 未打包",
         ""},
        {"", R"({"dataModelFile":)",
         (data / "tools-settings.json").string() +
             ": not valid JSON (syntax error at byte 18, in member \"dataModelFile\"); 未打包",
         ""},
    };
    for (const Case& c : cases) {
        // The first case creates the code folder. Removing it each time means that finding it
        // after a refusal can only be the work of that same case.
        std::filesystem::remove_all(work / "code");
        std::filesystem::remove(data / "tools-settings.json");
        if (!c.settings.empty())
            scenetest::WriteText(data / "tools-settings.json", c.settings);
        // An empty flag stands for a start without --data-model, which leaves the choice to the
        // setting or the default.
        JMMainScene::ModelFile = c.flag;
        JMMainScene* s = JMMainScene::Build(kWidth, kHeight);
        Step();
        Click(s->ui, s->packBtn.Get());
        Step(4);
        EXPECT_EQ(s->ok->Text(), c.shown) << c.settings;
        if (!c.written.empty())
            EXPECT_NE(scenetest::ReadText(c.written).find("{\"Hero\",\""), std::string::npos) << c.settings;
        else
            EXPECT_FALSE(std::filesystem::exists(work / "code")) << c.settings;
        // The old scene has to go before the next Build, or two sets of the same buttons would lie
        // at the same screen positions.
        s->ui.root->SetActive(false);
        engine::Object::DestroyImmediate(s->ui.root);
    }
}

} // namespace
