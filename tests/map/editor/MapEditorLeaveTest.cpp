// No lost work, headless on the real scene: new and open ask before unsaved changes go
// (save / discard / cancel through the scripted dialogs), a save first writes the file
// and then goes on, and undoing back to the saved map counts as unchanged.
#include "MapEditorTestSupport.h"

#include "map/MapFile.h"
#include "map/editor/MapEditHistory.h"
#include "map/editor/SavePop.h"

using namespace maptest;

namespace {

class MapEditorLeaveTest : public MapEditorFixture {
protected:
    // Map 5 saved with region 3 on cell 0_0, then cell 1_0 painted with region 4 unsaved.
    std::string EditedMap() {
        dialogs->Answers.clear();
        if (view->HasUnsavedChanges())
            dialogs->Answers.push_front("discard");
        CreateMap(WritePicture(dir / "bg.png", 600, 300));
        view->OnRegionClicked();
        view->OnRegionSelect(3);
        ClickCell(0, 0);
        view->OnSavePopEnd({5, 0});
        saved = ReadText(MapFile());
        view->OnRegionSelect(4);
        ClickCell(1, 0);
        return MapFile();
    }
    std::string MapFile() const { return Map::MapDataManager::Instance().MapDictionary + "5.json"; }
    size_t Questions() const {
        return static_cast<size_t>(std::count_if(dialogs->Requests.begin(), dialogs->Requests.end(),
                                                 [](const auto& r) { return r.title == "未保存的修改"; }));
    }
    std::string saved;
};

TEST_F(MapEditorLeaveTest, OpenAndNewAskFirstAndDoWhatTheAnswerSays) {
    struct Case {
        const char* answer;
        bool viaOpen;
        bool leaves;      // the other map is opened / the create popup shown
        bool fileHasEdit; // 5.json holds the unsaved cell afterwards
    };
    const Case cases[] = {
        {"cancel", true, false, false},  {"discard", true, true, false},  {"save", true, true, true},
        {"cancel", false, false, false}, {"discard", false, true, false}, {"save", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.viaOpen ? " open" : " new"));
        const std::string file = EditedMap();
        const std::string other = dir.path() + "/Map/9.json";
        std::filesystem::copy_file(file, other, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(dir.path() + "/Map/5.png", dir.path() + "/Map/9.png",
                                   std::filesystem::copy_options::overwrite_existing);
        dialogs->Requests.clear();
        dialogs->Answers = {c.answer};
        if (c.viaOpen) {
            dialogs->Answers.push_back(other);
            view->OnOpenClicked();
            EXPECT_EQ(Map::MapDataManager::Instance().MainLevel, c.leaves ? 9 : 5);
        } else {
            view->OnCreateClicked();
            EXPECT_EQ(scene.createPop->gameObject()->ActiveSelf(), c.leaves);
            scene.manager->CloseUI<Map::CreatePop>();
        }
        Step();
        EXPECT_EQ(Questions(), 1u);
        // A cancel asks no chooser and keeps the edit in the map being edited.
        EXPECT_EQ(dialogs->Requests.size(), c.viaOpen && c.leaves ? 2u : 1u);
        EXPECT_EQ(ReadText(file) != saved, c.fileHasEdit);
        if (!c.leaves) {
            EXPECT_EQ(Cell(1, 0).Region, 4);
            EXPECT_TRUE(view->HasUnsavedChanges());
        }
    }
}

TEST_F(MapEditorLeaveTest, UndoBackToTheSavedMapCountsAsUnchangedAndRedoAsChanged) {
    EditedMap();
    EXPECT_TRUE(view->HasUnsavedChanges());
    view->OnUndoClicked();
    EXPECT_FALSE(view->HasUnsavedChanges());
    dialogs->Requests.clear();
    dialogs->Answers = {""};
    view->OnCreateClicked();
    EXPECT_EQ(Questions(), 0u);
    EXPECT_TRUE(scene.createPop->gameObject()->ActiveSelf());
    scene.manager->CloseUI<Map::CreatePop>();
    view->OnRedoClicked();
    EXPECT_TRUE(view->HasUnsavedChanges());
    // Undo past the save, then a save there: that map is the saved one now.
    view->OnUndoClicked();
    view->OnUndoClicked();
    EXPECT_TRUE(view->HasUnsavedChanges());
    view->OnSavePopEnd({5, 0});
    EXPECT_FALSE(view->HasUnsavedChanges());
    view->OnRedoClicked();
    EXPECT_TRUE(view->HasUnsavedChanges());
}

TEST_F(MapEditorLeaveTest, SavingANewMapFirstAsksItsIdAndGoesOnOnlyOnceSaved) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    EXPECT_FALSE(view->HasUnsavedChanges()) << "a fresh map has nothing to lose";
    view->OnRegionClicked();
    view->OnRegionSelect(2);
    ClickCell(0, 0);
    const std::string other = dir.path() + "/Map/9.json";
    // The id popup closed without saving: nothing is opened, nothing waits.
    dialogs->Answers = {"save", other};
    view->OnOpenClicked();
    Step();
    ASSERT_TRUE(scene.savePop->gameObject()->ActiveSelf());
    scene.manager->CloseUI<Map::SavePop>();
    Step();
    view->OnSavePopEnd({7, 0});
    EXPECT_EQ(dialogs->Answers.size(), 1u) << "a later save opened the chooser";
    EXPECT_FALSE(view->HasUnsavedChanges());
    // Now through the popup: a new map saved as 3, and then the chooser is asked.
    dialogs->Answers.clear();
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    view->OnRegionClicked();
    view->OnRegionSelect(4);
    ClickCell(1, 0);
    dialogs->Answers = {"save", other};
    view->OnOpenClicked();
    Step();
    ASSERT_TRUE(scene.savePop->gameObject()->ActiveSelf());
    scene.savePop->mainLevelInput->SetValue("3");
    EXPECT_TRUE(scene.savePop->OnSureClicked());
    Step();
    EXPECT_TRUE(dialogs->Answers.empty()) << "the chooser was not asked after the save";
    const Map::MapData written = Map::MapFile::Read(dir.path() + "/Map/3.json");
    EXPECT_EQ(written.GridDataDictionary->Find("1_0")->Region, 4);
}

TEST_F(MapEditorLeaveTest, AFailedSaveStaysWithTheMap) {
    EditedMap();
    // The map file turned into a folder: the save is refused and named.
    std::filesystem::remove(MapFile());
    std::filesystem::create_directory(MapFile());
    dialogs->Answers = {"save", "/nowhere/9.json"};
    view->OnOpenClicked();
    Step();
    EXPECT_EQ(dialogs->Answers.size(), 1u) << "the chooser was asked after a failed save";
    EXPECT_NE(ToastText().find("保存失败"), std::string::npos) << ToastText();
    EXPECT_EQ(Cell(1, 0).Region, 4);
    EXPECT_TRUE(view->HasUnsavedChanges());
}

} // namespace

namespace {

// Dialogs that cannot show the question (the desktop's question tool is missing, say).
struct NoQuestion : CoolFramework::ScriptedDialogs {
    CoolFramework::SaveChoice AskSave(const std::string& title, const std::string& text) override {
        return FileDialogs::AskSave(title, text);
    }
};

TEST_F(MapEditorLeaveTest, AQuestionThatCannotBeShownKeepsTheWorkAndSaysHowToGoOn) {
    EditedMap();
    auto noQuestion = std::make_shared<NoQuestion>();
    noQuestion->Answers = {dir.path() + "/Map/5.json"};
    CoolFramework::FileDialogs::Install(noQuestion);
    view->OnOpenClicked();
    EXPECT_EQ(ToastText(), "地图 5 有未保存的修改，无法显示询问窗口：请先保存（Ctrl+S）");
    EXPECT_TRUE(noQuestion->Requests.empty()) << "the chooser was asked";
    EXPECT_EQ(Cell(1, 0).Region, 4);
    EXPECT_TRUE(view->HasUnsavedChanges());
    CoolFramework::FileDialogs::Install(dialogs);
}

} // namespace
