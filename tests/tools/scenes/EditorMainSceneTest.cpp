// The launcher scene: the work folder shown, chosen and kept, and its buttons.
#include "tools/scenes/EditorMainScene.h"

#include "tests/tools/scenes/SceneTestSupport.h"

#include "engine/ui/UILabel.h"

namespace {

using CoolFramework::EditorMain;
using CoolFramework::EditorMainScene;

// Three places hold the work folder and have to agree: the static WORKURL, the label urlTxt and
// the stored preference work_url. The tests cover the default folder, a newly chosen one, a stored
// one, and answers that must change nothing.
class EditorMainSceneTest : public scenetest::SceneFixture {
protected:
    // WORKURL is static and would carry the folder over from an earlier scene. Clearing it makes
    // Build find the folder from the preference or the default, as on a fresh start.
    EditorMainScene* Open() {
        EditorMain::WORKURL.clear();
        EditorMainScene* scene = EditorMainScene::Build(kWidth, kHeight);
        Step();
        return scene;
    }
};

TEST_F(EditorMainSceneTest, FirstStartShowsTheHomeFolderAndStoresNothing) {
    EditorMainScene* scene = Open();
    EXPECT_EQ(scene->urlTxt->Text(), EditorMain::defaultWorkUrl());
    EXPECT_TRUE(scene->urlTxt->Text().ends_with("/kestrel-work"));
    // Showing the default must not store it, so the status line can still say that nothing has
    // been saved.
    EXPECT_FALSE(engine::Prefs::HasKey("work_url"));
    EXPECT_EQ(log->Count("workUrl:"), 0u);
    EXPECT_NE(scene->statusTxt->Text().find("尚未保存"), std::string::npos);
}

TEST_F(EditorMainSceneTest, AChosenFolderIsShownStoredAndReadOnTheNextStart) {
    std::filesystem::create_directories(work);
    EditorMainScene* scene = Open();
    // The answer is queued before the click because the picker asks for it while the click is
    // handled.
    dialogs->Answers.push_back(work.string());
    Click(scene->ui, scene->chooseBtn.Get());
    ASSERT_EQ(dialogs->Requests.size(), 1u);
    EXPECT_EQ(dialogs->Requests[0].title, "选择工作文件夹");
    EXPECT_EQ(scene->urlTxt->Text(), work.string());
    EXPECT_EQ(engine::Prefs::GetString("work_url"), work.string());

    // This plays a restart: the scene goes and the preferences are reloaded, so the second Open
    // depends on what was really stored.
    engine::Object::DestroyImmediate(scene->ui.root);
    engine::Prefs::Reload();
    scene = Open();
    EXPECT_EQ(scene->urlTxt->Text(), work.string());
    EXPECT_TRUE(log->Contains("workUrl:" + work.string()));
}

// A cancelled picker, a folder that is gone and a file in place of a folder all keep
// the folder and the stored preference, and the toast says so.
TEST_F(EditorMainSceneTest, AnUnusableAnswerKeepsTheFolderAndThePreference) {
    std::filesystem::create_directories(work);
    scenetest::WriteText(root / "plain.txt", "x");
    struct Case {
        std::string answer, toast;
    };
    const Case cases[] = {
        {"", "没有选择文件夹，工作目录不变：" + work.string()},
        {(root / "gone").string(), (root / "gone").string() + "：不存在，工作目录不变：" + work.string()},
        {(root / "plain.txt").string(),
         (root / "plain.txt").string() + "：不是文件夹，工作目录不变：" + work.string()},
    };
    engine::Prefs::SetString("work_url", work.string());
    EditorMainScene* scene = Open();
    // The answers all go to one scene, so each refusal must also leave it ready for the next try.
    for (const Case& c : cases) {
        dialogs->Answers.push_back(c.answer);
        Click(scene->ui, scene->chooseBtn.Get());
        EXPECT_EQ(scene->toast->Text(), c.toast) << c.answer;
        EXPECT_EQ(EditorMain::WORKURL, work.string()) << c.answer;
        EXPECT_EQ(scene->urlTxt->Text(), work.string()) << c.answer;
        // Reloading first makes the check look at the stored preference, not at a value held in
        // memory.
        engine::Prefs::Reload();
        EXPECT_EQ(engine::Prefs::GetString("work_url"), work.string()) << c.answer;
    }
    EXPECT_FALSE(std::filesystem::exists(root / "gone"));
}

TEST_F(EditorMainSceneTest, AStoredFolderThatIsGoneIsNamedInTheStatusLine) {
    engine::Prefs::SetString("work_url", (root / "gone").string());
    EditorMainScene* scene = Open();
    EXPECT_EQ(scene->statusTxt->Text(), (root / "gone").string() + "：不存在");
    EXPECT_FALSE(std::filesystem::exists(root / "gone"));
}

TEST_F(EditorMainSceneTest, TheButtonsOpenTheToolsAndClose) {
    EditorMainScene* scene = Open();
    Click(scene->ui, scene->txtEditorBtn.Get());
    EXPECT_EQ(Requested(), "TxtMain");
    Click(scene->ui, scene->mapEditorBtn.Get());
    EXPECT_EQ(Requested(), "MapEditor");
    // Checked before and after the last click, so that closeBtn is shown to be what asks to quit.
    EXPECT_FALSE(engine->QuitRequested());
    Click(scene->ui, scene->closeBtn.Get());
    EXPECT_TRUE(engine->QuitRequested());
}

} // namespace
