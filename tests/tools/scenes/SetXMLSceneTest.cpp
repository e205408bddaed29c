// The table editor scene headless: a device, an engine on a manual clock, a work folder
// with real template and table files, and every flow driven through the UI camera —
// clicks on buttons, rows and popup items, typed text — then the files compared.
#include "tools/scenes/SetXMLScene.h"

#include "tests/tools/scenes/SceneTestSupport.h"
#include "tools/CreatTemp.h"
#include "tools/TxtMain.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SetXMLSceneTitObj.h"
#include "tools/scenes/ToolsPassword.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/InputEvent.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIPopupList.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIWidget.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace CoolFramework;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xml>\n";

// The template most tests open. Its columns have fixed positions that Plain and titObjs.at rely
// on: 0 is id (the key), 1 is name (required, the text shown in the row list), 2 is job, 3 is sub.
// Only type "2" has child types, 21 and 22, so the child filter has something to offer just for
// that type. New columns belong at the end, or these indexes shift.
XMLTempVO hero() {
    XMLTempVO vo;
    vo.tempName = "Hero";
    vo.showName = "英雄";
    vo.isCreatType = 1;
    vo.typeName = "job";
    vo.typeDic["1"] = "战士";
    vo.typeDic["2"] = "法师";
    vo.isCreatChildType = 1;
    vo.childTypeName = "sub";
    vo.childTypeDic["2"]["21"] = "火";
    vo.childTypeDic["2"]["22"] = "水";
    vo.titleList.push_back({.titName = "id", .showTitName = "编号", .type = 0, .isKey = 1});
    vo.titleList.push_back({.titName = "name", .showTitName = "名称", .type = 1, .isMust = 1});
    // The default "1" is what a new row gets when job is left alone, hence job="1" in the files
    // expected after AddRow.
    vo.titleList.push_back({.titName = "job", .type = 0, .mrValue = "1"});
    vo.titleList.push_back({.titName = "sub", .type = 0});
    return vo;
}

// The template of a table that other tables refer to: a key and a display name, with no types, so
// a reference column has keys to store and names to show.
XMLTempVO skill() {
    XMLTempVO vo;
    vo.tempName = "Skill";
    vo.showName = "技能";
    vo.titleList.push_back({.titName = "id", .type = 0, .isKey = 1});
    vo.titleList.push_back({.titName = "name", .type = 1, .isMust = 1});
    return vo;
}

// Drives one scene per test. A test writes its table files first, then calls Open, acts through
// Click, Type, Choose and Press, calls Settle after a save or delete, and compares files and
// labels. Click, Type and Open hide the SceneFixture functions of the same names, so calls here
// reach the versions below.
class SetXMLSceneTest : public scenetest::SceneFixture {
protected:
    void TearDown() override {
        // TEMPNAME is static and outlives the scene; left set, it would carry this test's template
        // into the next one.
        SetXML::TEMPNAME.clear();
        SceneFixture::TearDown();
    }

    // The templates written to the work folder, the scene opened on `name`.
    void Open(const std::vector<XMLTempVO>& templates, const std::string& name = "Hero") {
        // The templates go out through creatTxt and come back through readFile, so the scene works
        // on what the file holds and not on the vector passed in. The list is emptied in between
        // to make sure of that.
        TxtMain::TEMPJSONLIST = templates;
        ASSERT_TRUE(TxtMain::creatTxt()) << Errors();
        TxtMain::TEMPJSONLIST.clear();
        ASSERT_TRUE(TxtMain::readFile()) << Errors();
        // The scene takes the template to edit from this static, so it has to be set before
        // Create.
        SetXML::TEMPNAME = name;
        built = SetXMLScene::Create(kWidth, kHeight);
        scene = built.scene;
        // One frame runs before the test looks at the scene or clicks in it.
        Step();
    }
    // Past the editor's one-second reload.
    void Settle() { Step(70); }

    // The path of a table in the work folder: table("Skill") is xml/Skill.xml under work.
    fs::path table(const std::string& name = "Hero") const { return work / "xml" / (name + ".xml"); }

    // Clicks at the object's transform position, projected to screen pixels, and runs a frame so
    // that the click is handled before the call returns. Unlike the fixture's Click it does not
    // check that the object is active or uncovered, so a click on a hidden button shows up as a
    // later expectation failing.
    void Click(engine::GameObject* go) {
        const engine::Vector3 s = built.ui.camera->WorldToScreenPoint(go->transform()->Position());
        built.ui.uiCamera->InjectClick({s.x, s.y});
        Step();
    }
    void Click(const engine::Ref<engine::UIButton>& b) { Click(b->gameObject()); }
    // Replaces the text by keystrokes instead of SetValue, so the field sees the edits a user
    // would make. An empty text just clears the field, which the search test uses.
    void Type(engine::UIInput* input, const std::string& text) {
        Click(input->gameObject());
        built.ui.uiCamera->InjectKey(engine::KeyCode::End);
        // The size is in bytes and serves as an upper bound on the characters: "名5" is 4 bytes in
        // UTF-8 but 2 characters, so 4 backspaces are sent and the last two find an empty field.
        const size_t erase = input->Value().size();
        for (size_t i = 0; i < erase; ++i)
            built.ui.uiCamera->InjectKey(engine::KeyCode::Backspace);
        built.ui.uiCamera->InjectText(text);
        Step();
    }
    // A click in the middle of the object's first widget.
    void ClickCentre(engine::GameObject* go) {
        // Corners 0 and 2 lie diagonally opposite, so their average is the centre. Popup items are
        // clicked here and not at their transform position, which need not be the middle of the
        // widget.
        const auto corners = go->GetComponent<engine::UIWidget>()->WorldCorners();
        const engine::Vector3 mid = (corners[0] + corners[2]) * 0.5f;
        const engine::Vector3 s = built.ui.camera->WorldToScreenPoint(mid);
        built.ui.uiCamera->InjectClick({s.x, s.y});
        Step();
    }
    // Opens the popup and clicks its item `item`.
    void Choose(engine::UIPopupList* popup, const std::string& item) {
        // The item objects are looked up after this click because the popup has to be open first.
        Click(popup->gameObject());
        ASSERT_TRUE(popup->IsOpen());
        const auto& items = popup->items;
        const auto it = std::find(items.begin(), items.end(), item);
        ASSERT_NE(it, items.end()) << item;
        // ItemObjects runs parallel to items, so the position of the text in one is the index of
        // the object in the other. With "all", "战士", "法师", choosing "法师" clicks object 2.
        ClickCentre(popup->ItemObjects()[static_cast<size_t>(it - items.begin())]);
        ASSERT_EQ(popup->Value(), item);
    }

    // The editor of a plain column of the selected or new row, by its index in titleList. It is
    // null for a reference column, whose editor is another class, and at() throws when no row is
    // being edited. The editors are replaced when another row is chosen, so ask again and do not
    // keep the pointer.
    Tit1ObjClass* Plain(size_t column) {
        return dynamic_cast<Tit1ObjClass*>(scene->titObjs.at(column).Get());
    }
    // The texts of the row buttons that exist now, top to bottom. For a long table that is just
    // the part around the view; shownRows counts the whole filtered list. A faulty row's text
    // includes its "! " mark.
    std::vector<std::string> RowLabels() {
        std::vector<std::string> labels;
        for (BtnClass* b : scene->rowButtons())
            labels.push_back(b->label->Text());
        return labels;
    }
    // The first button whose text matches exactly, or null if there is none. A faulty row has to
    // be asked for with its mark, "! b" and not "b", and a row scrolled far out of view has no
    // button to find.
    BtnClass* RowShowing(const std::string& label) {
        for (BtnClass* b : scene->rowButtons())
            if (b->label->Text() == label)
                return b;
        return nullptr;
    }
    // A key as the window delivers it, then a frame.
    void Press(engine::InputKey key, bool ctrl = false) {
        // Goes in through ProcessEvent and not InjectKey, so it can carry the ctrl flag that undo
        // needs and reaches the scene's own keys as well as a focused field.
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::KeyDown;
        e.key = key;
        e.ctrl = ctrl;
        built.ui.uiCamera->ProcessEvent(e);
        Step();
    }
    // Reads the button's own flag; a hidden parent does not count.
    bool Shown(const engine::Ref<engine::UIButton>& b) const { return b->gameObject()->ActiveSelf(); }
    // A new row through the field editors, saved.
    void AddRow(const std::string& id, const std::string& name) {
        // Fills columns 0 and 1 and leaves the rest at their defaults, so under hero() the saved
        // row has job "1" and an empty sub. The final Settle lets the reload finish, after which
        // the list, the selection and the buttons can be checked.
        Click(scene->addBtn);
        Type(Plain(0)->v.Get(), id);
        Type(Plain(1)->v.Get(), name);
        Click(scene->saveBtn);
        Settle();
    }

    // Owns nothing the test must free, but scene points into it: whenever built is created again,
    // scene has to be set again too.
    SetXMLScene::Built built;
    SetXMLScene* scene = nullptr;
};

// The order of entry differs from the key order, so a list that merely appended rows would fail
// here.
TEST_F(SetXMLSceneTest, RowsSavedWithKeys5Then2Then9AreWrittenInKeyOrderWithTheLastSelected) {
    Open({hero()});
    // With no row selected or being added there is nothing to save, so the button is hidden.
    EXPECT_FALSE(scene->saveBtn->gameObject()->ActiveSelf());
    EXPECT_TRUE(RowLabels().empty());
    AddRow("5", "e");
    AddRow("2", "b");
    AddRow("9", "i");
    EXPECT_EQ(tooltest::readText(table()), std::string(kHeader) +
                                               "<item id=\"2\" name=\"b\" job=\"1\" sub=\"\"/>\n"
                                               "<item id=\"5\" name=\"e\" job=\"1\" sub=\"\"/>\n"
                                               "<item id=\"9\" name=\"i\" job=\"1\" sub=\"\"/>\n"
                                               "</xml>\n");
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"b", "e", "i"}));
    // chooseId is a zero-based index into the table as sorted by key, not a key: the keys are 2,
    // 5, 9, so the row just saved, 9, is at 2.
    EXPECT_EQ(scene->table.chooseId, 2);
    EXPECT_FALSE(scene->table.isNew);
    // The selected row is told apart by its half-transparent background.
    EXPECT_FLOAT_EQ(RowShowing("i")->ban->Alpha(), 0.5f);
    EXPECT_FLOAT_EQ(RowShowing("b")->ban->Alpha(), 1.0f);
    EXPECT_TRUE(scene->copyBtn->gameObject()->ActiveSelf());
    EXPECT_TRUE(scene->saveBtn->gameObject()->ActiveSelf()) << "the saved row's fields still save";
    EXPECT_FALSE(scene->mask->ActiveSelf());

    // Changing the selected row's key moves it; deleting a row (once confirmed) writes the rest.
    Click(RowShowing("e")->gameObject());
    EXPECT_EQ(Plain(0)->v->Value(), "5");
    // Key 5 becomes 1, so "e" moves from second place to first, ahead of 2 and 9.
    Type(Plain(0)->v.Get(), "1");
    Click(scene->saveBtn);
    Settle();
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"e", "b", "i"}));
    Click(RowShowing("b")->gameObject());
    // The dialog is scripted, so the answer has to be queued before the click that asks the
    // question.
    dialogs->Answers.push_back("yes");
    Click(scene->deleteItembtn);
    Settle();
    // The question counts rows from one: "b" is at index 1 after the move, so it is row 2, and its
    // key happens to be 2 as well.
    EXPECT_EQ(dialogs->Questions, std::vector<std::string>{"删除第 2 行“b”（键 2）？可用“撤销”恢复。"});
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"e", "i"}));
    EXPECT_THAT(tooltest::readText(table()), Not(HasSubstr("name=\"b\"")));
}

// Covers the characters that have a meaning inside an XML attribute. The double quote, the
// ampersand and both angle brackets are written as entities; the single quote stays as it is
// because the attribute is enclosed in double quotes.
TEST_F(SetXMLSceneTest, AQuotedValueSurvivesSaveAndReloadAndACopyIsANewRow) {
    Open({hero()});
    const std::string value = "say \"hi\" & <b>'x'</b> end";
    AddRow("1", value);
    EXPECT_THAT(tooltest::readText(table()),
                HasSubstr("name=\"say &quot;hi&quot; &amp; &lt;b&gt;'x'&lt;/b&gt; end\""));
    // A new scene reads the file again.
    built.ui.root->SetActive(false);
    // Destroyed at once, so that the old scene is gone before the new one is created. From here
    // until the assignment below, scene points to a destroyed object.
    engine::Object::DestroyImmediate(built.ui.root);
    built = SetXMLScene::Create(kWidth, kHeight);
    scene = built.scene;
    Step();
    ASSERT_EQ(RowLabels(), std::vector<std::string>{value});
    Click(RowShowing(value)->gameObject());
    EXPECT_EQ(Plain(1)->v->Value(), value);

    // A copy starts with the source row's values, its key included, so the key has to be changed
    // before the save or it would be refused as a duplicate.
    Click(scene->copyBtn);
    Type(Plain(0)->v.Get(), "2");
    Click(scene->saveBtn);
    Settle();
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{value, value}));
    // The copy with key 2 sorts after key 1 and becomes the selected row, index 1.
    EXPECT_EQ(scene->table.chooseId, 1);
}

TEST_F(SetXMLSceneTest, ChoosingTypeAllResetsTheChildFilterAndListsEveryRow) {
    // The last row uses the element name row instead of item; it is listed and filtered like the
    // others.
    tooltest::writeText(table(), std::string(kHeader) + "<item id=\"1\" name=\"a\" job=\"1\" sub=\"\"/>\n"
                                                        "<item id=\"2\" name=\"b\" job=\"2\" sub=\"21\"/>\n"
                                                        "<item id=\"3\" name=\"c\" job=\"2\" sub=\"22\"/>\n"
                                                        "<row id=\"4\" name=\"d\" job=\"2\" sub=\"21\"/>\n"
                                                        "</xml>\n");
    Open({hero()});
    EXPECT_EQ(scene->typeListObj->items, (std::vector<std::string>{"all", "战士", "法师"}));
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"a", "b", "c", "d"}));
    Choose(scene->typeListObj.Get(), "法师");
    // The filter holds the type's key, "2", while the popup shows its display name.
    EXPECT_EQ(scene->table.typeKey, "2");
    // The child list follows the chosen type: these are the children of type "2".
    EXPECT_EQ(scene->childTypeListObj->items, (std::vector<std::string>{"all", "火", "水"}));
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"b", "c", "d"}));
    Choose(scene->childTypeListObj.Get(), "火");
    EXPECT_EQ(scene->table.childTypeKey, "21");
    // Both filters apply together: b and d have job 2 and sub 21, c has sub 22 and drops out.
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"b", "d"}));

    Choose(scene->typeListObj.Get(), "all");
    // "-1" stands for no filter in both keys. The child filter has to go as well, or its "21"
    // would still hide a and c.
    EXPECT_EQ(scene->table.typeKey, "-1");
    EXPECT_EQ(scene->table.childTypeKey, "-1");
    EXPECT_EQ(scene->childTypeListObj->items, std::vector<std::string>{"all"});
    EXPECT_EQ(scene->childTypeListObj->Value(), "all");
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// The table check marks the rows it finds a fault in; a row the filter hides is not
// deleted, and a key another row holds is not saved.
TEST_F(SetXMLSceneTest, FaultyRowsAreMarkedHiddenRowsAreNotDeletedAndKeysStayUnique) {
    // Row b is the faulty one: its job 9 is not among the types 1 and 2. Row c is sound, since 21
    // is a child of type 2.
    tooltest::writeText(table(), std::string(kHeader) + "<item id=\"1\" name=\"a\" job=\"1\" sub=\"\"/>\n"
                                                        "<item id=\"2\" name=\"b\" job=\"9\" sub=\"\"/>\n"
                                                        "<item id=\"3\" name=\"c\" job=\"2\" sub=\"21\"/>\n"
                                                        "</xml>\n");
    const std::string before = tooltest::readText(table());
    Open({hero()});
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"a", "! b", "c"}));
    // Fault rows are zero-based indexes, so this is the second row, b.
    EXPECT_EQ(scene->faultRows(), std::vector<int>{1});
    EXPECT_THAT(scene->titleLabel->Text(), HasSubstr("(1 行有错误)"));
    ASSERT_EQ(scene->table.rowFaults.size(), 1u);
    EXPECT_EQ(scene->table.rowFaults[0].text(),
              table().string() +
                  ": table \"Hero\" row key 2 column \"job\": type \"9\" is not in the type map");

    // c is selected while still visible; the filter on "战士" (job 1) then hides it, and b too,
    // whose job is 9.
    Click(RowShowing("c")->gameObject());
    Choose(scene->typeListObj.Get(), "战士");
    EXPECT_EQ(RowLabels(), std::vector<std::string>{"a"});
    // No answer is queued, because the delete is turned down before any question. The selection is
    // dropped with it: the index goes to -1, the editors are removed, and save and copy are
    // hidden.
    Click(scene->deleteItembtn);
    Settle();
    EXPECT_EQ(tooltest::readText(table()), before);
    EXPECT_EQ(scene->table.chooseId, -1);
    EXPECT_TRUE(scene->titObjs.empty());
    EXPECT_FALSE(scene->saveBtn->gameObject()->ActiveSelf());
    EXPECT_FALSE(scene->copyBtn->gameObject()->ActiveSelf());
    EXPECT_THAT(scene->messageLabel->Text(), HasSubstr("选中的行被筛选隐藏了"));

    Click(RowShowing("a")->gameObject());
    // The copy keeps key 1, which row a still holds, so the save is refused and the message names
    // the column, the key and the row holding it.
    Click(scene->copyBtn);
    Click(scene->saveBtn);
    Settle();
    EXPECT_EQ(tooltest::readText(table()), before);
    EXPECT_THAT(scene->messageLabel->Text(), HasSubstr("列“id”的键 1 已被第 1 行使用"));
}

// The fault buttons walk the rows the check finds a fault in, wrapping, each named; a
// row the filter hides is shown by resetting the filter.
TEST_F(SetXMLSceneTest, FaultsAreSteppedThroughEachNamedAndHiddenOnesShown) {
    // Two faults of different kinds: row 2 has an unknown type, row 4 an empty name although the
    // column is required. Row 4 has no text to show, so its label is the bare mark "! ".
    tooltest::writeText(table(), std::string(kHeader) + "<item id=\"1\" name=\"a\" job=\"1\" sub=\"\"/>\n"
                                                        "<item id=\"2\" name=\"b\" job=\"9\" sub=\"\"/>\n"
                                                        "<item id=\"3\" name=\"c\" job=\"2\" sub=\"21\"/>\n"
                                                        "<item id=\"4\" name=\"\" job=\"2\" sub=\"22\"/>\n"
                                                        "</xml>\n");
    Open({hero()});
    EXPECT_THAT(scene->titleLabel->Text(), HasSubstr("(2 行有错误)"));
    ASSERT_TRUE(Shown(scene->nextFaultBtn) && Shown(scene->prevFaultBtn));
    // Type "2" leaves rows 3 and 4 in view, so the first fault to step to, row 2, is hidden when
    // the walk starts.
    Choose(scene->typeListObj.Get(), "法师");
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"c", "! "}));

    const std::string jobFault = "第 2 行（键 2）列“job”：类型“9”不在类型表中";
    const std::string nameFault = "第 4 行（键 4）列“name”：必填的格子是空的";
    // Inside this test the name Step now means this struct and hides the fixture's frame function;
    // frames are run through Click here.
    struct Step {
        engine::Ref<engine::UIButton> button;
        int row;
        std::string label;
    };
    // Nothing is selected at first, so next goes to the first fault, index 1, then to 3, then
    // wraps to 1. Previous wraps the other way, from 1 to 3, and then returns to 1.
    const std::vector<Step> steps{
        {scene->nextFaultBtn, 1, "错误 1/2：" + jobFault}, {scene->nextFaultBtn, 3, "错误 2/2：" + nameFault},
        {scene->nextFaultBtn, 1, "错误 1/2：" + jobFault}, {scene->prevFaultBtn, 3, "错误 2/2：" + nameFault},
        {scene->prevFaultBtn, 1, "错误 1/2：" + jobFault},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        Click(steps[i].button);
        EXPECT_EQ(scene->table.chooseId, steps[i].row) << "step " << i;
        EXPECT_EQ(scene->faultLabel->Text(), steps[i].label) << "step " << i;
        // The keys run from 1 without gaps, so the key shown is the index plus one.
        EXPECT_EQ(Plain(0)->v->Value(), std::to_string(steps[i].row + 1)) << "step " << i;
    }
    EXPECT_EQ(scene->typeListObj->Value(), "all") << "the hidden row b was shown";
    EXPECT_EQ(RowLabels().size(), 4u);
    // A row chosen by hand names its fault too; a sound one names none.
    Click(RowShowing("! ")->gameObject());
    // Choosing the row by hand gives the fault alone, without the "错误 2/2：" counter that the
    // buttons put in front.
    EXPECT_EQ(scene->faultLabel->Text(), nameFault);
    Click(RowShowing("a")->gameObject());
    EXPECT_EQ(scene->faultLabel->Text(), "");
}

// Delete asks first; undo (the button and Ctrl+Z) takes back the last deletes and
// edits, newest first, writing the file each time.
TEST_F(SetXMLSceneTest, DeleteAsksAndUndoTakesBackDeletesAndEditsNewestFirst) {
    // The file text is kept as before, so that the undo steps can be checked against it character
    // for character.
    tooltest::writeText(table(), std::string(kHeader) + "<item id=\"1\" name=\"a\" job=\"1\" sub=\"\"/>\n"
                                                        "<item id=\"2\" name=\"b\" job=\"1\" sub=\"\"/>\n"
                                                        "<item id=\"3\" name=\"c\" job=\"1\" sub=\"\"/>\n"
                                                        "</xml>\n");
    const std::string before = tooltest::readText(table());
    Open({hero()});
    EXPECT_FALSE(Shown(scene->undoBtn));
    EXPECT_FALSE(Shown(scene->nextFaultBtn)) << "no faults, nothing to step through";

    // Refused deletes: the question answered no, or closed.
    for (const char* answer : {"no", ""}) {
        // The row is clicked in each round, and a refused delete leaves it selected at index 1.
        Click(RowShowing("b")->gameObject());
        dialogs->Answers.push_back(answer);
        Click(scene->deleteItembtn);
        Settle();
        EXPECT_EQ(tooltest::readText(table()), before) << answer;
        EXPECT_EQ(RowLabels(), (std::vector<std::string>{"a", "b", "c"})) << answer;
        EXPECT_EQ(scene->table.chooseId, 1) << answer;
    }
    EXPECT_EQ(dialogs->Questions.size(), 2u);

    dialogs->Answers.push_back("yes");
    // Row b is still selected from the loop above, so the delete needs no click on the row.
    Click(scene->deleteItembtn);
    Settle();
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"a", "c"}));
    Click(RowShowing("a")->gameObject());
    // A second change of another kind, so the undo list holds a delete and then a save, and their
    // order can be seen.
    Type(Plain(1)->v.Get(), "A2");
    Click(scene->saveBtn);
    Settle();
    EXPECT_THAT(tooltest::readText(table()), HasSubstr("name=\"A2\""));
    ASSERT_TRUE(Shown(scene->undoBtn));

    // Takes back just the save: the name is "a" again while b is still missing. One frame is
    // enough for the file to be written, so no Settle is needed.
    Press(engine::InputKey::Z, true);
    EXPECT_EQ(tooltest::readText(table()), std::string(kHeader) +
                                               "<item id=\"1\" name=\"a\" job=\"1\" sub=\"\"/>\n"
                                               "<item id=\"3\" name=\"c\" job=\"1\" sub=\"\"/>\n</xml>\n");
    EXPECT_EQ(scene->messageLabel->Text(), "已撤销：保存第 1 行");
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"a", "c"}));
    // The second step brings b back with its old values in its old place, and the file equals the
    // starting text.
    Click(scene->undoBtn);
    EXPECT_EQ(tooltest::readText(table()), before);
    EXPECT_EQ(scene->messageLabel->Text(), "已撤销：删除第 2 行");
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(scene->table.chooseId, 1) << "the deleted row is back, selected";
    EXPECT_EQ(Plain(1)->v->Value(), "b");
    // The button goes away once the undo list is empty; the key press that follows must then leave
    // the file alone.
    EXPECT_FALSE(Shown(scene->undoBtn));
    Press(engine::InputKey::Z, true);
    EXPECT_EQ(tooltest::readText(table()), before) << "nothing more to undo";
}

// A reference column stores keys of another table but shows that table's names. The single
// reference is column 4 and the multiple one column 5, with its keys joined by "_".
TEST_F(SetXMLSceneTest, ReferencesShowDisplayNamesAndStoreKeys) {
    XMLTempVO vo = hero();
    vo.titleList.push_back({.titName = "main", .type = 0, .biaoName = "Skill"});
    vo.titleList.push_back({.titName = "skills", .type = 2, .biaoName = "Skill", .isMore = 1});
    tooltest::writeText(table("Skill"), std::string(kHeader) +
                                            "<item id=\"3\" name=\"火球\"/>\n<item id=\"7\" name=\"冰箭\"/>\n"
                                            "<item id=\"9\" name=\"雷击\"/>\n</xml>\n");
    // Row 2 refers to key 12, which Skill does not have, once alone and once next to the valid key
    // 3.
    tooltest::writeText(table(),
                        std::string(kHeader) +
                            "<item id=\"1\" name=\"a\" job=\"1\" sub=\"\" main=\"7\" skills=\"3_7\"/>\n"
                            "<item id=\"2\" name=\"gone\" job=\"1\" sub=\"\" main=\"12\" skills=\"3_12\"/>\n"
                            "</xml>\n");
    Open({vo, skill()});
    Click(RowShowing("a")->gameObject());
    // The editor class follows the column: Tit2ObjClass for one reference, Tit3ObjClass for
    // several. A wrong class gives null, which the assertion below stops on.
    auto* one = dynamic_cast<Tit2ObjClass*>(scene->titObjs.at(4).Get());
    auto* more = dynamic_cast<Tit3ObjClass*>(scene->titObjs.at(5).Get());
    ASSERT_TRUE(one && more);
    EXPECT_EQ(one->v->Value(), "冰箭");
    EXPECT_EQ(one->key, "7");
    // The choices start with an empty entry, followed by the names in the order of their keys 3,
    // 7, 9.
    EXPECT_EQ(one->v->items, (std::vector<std::string>{"", "火球", "冰箭", "雷击"}));
    EXPECT_EQ(more->v_txt->Text(), "火球_冰箭");
    EXPECT_EQ(more->key, "3_7");

    Choose(one->v.Get(), "雷击");
    EXPECT_EQ(one->key, "9");
    // In a multiple reference the popup just picks a candidate; the add button appends its key,
    // turning "3_7" into "3_7_9".
    Choose(more->v.Get(), "雷击");
    EXPECT_EQ(more->key, "3_7") << "picking alone adds nothing";
    Click(more->addBtn);
    EXPECT_EQ(more->v_txt->Text(), "火球_冰箭_雷击");
    Click(scene->saveBtn);
    Settle();
    EXPECT_THAT(tooltest::readText(table()), HasSubstr("main=\"9\" skills=\"3_7_9\""));
    Click(RowShowing("a")->gameObject());
    // Choosing the row built new editors, so the pointer from before the save can't be used any
    // more. The same holds after the next row click.
    more = dynamic_cast<Tit3ObjClass*>(scene->titObjs.at(5).Get());
    Click(more->clearBtn);
    EXPECT_EQ(more->key, "");
    EXPECT_EQ(more->v_txt->Text(), "");

    // Keys the referenced table does not have mark the row and survive saving another column.
    ASSERT_NE(RowShowing("! gone"), nullptr);
    Click(RowShowing("! gone")->gameObject());
    one = dynamic_cast<Tit2ObjClass*>(scene->titObjs.at(4).Get());
    more = dynamic_cast<Tit3ObjClass*>(scene->titObjs.at(5).Get());
    // The missing key is shown with a note, but the editor keeps the bare key; otherwise saving
    // the name below would write the note into the file or lose the 12.
    EXPECT_EQ(one->v->Value(), "12（不存在）");
    EXPECT_EQ(more->v_txt->Text(), "火球_12（不存在）");
    Type(Plain(1)->v.Get(), "still");
    Click(scene->saveBtn);
    Settle();
    EXPECT_THAT(tooltest::readText(table()),
                HasSubstr("name=\"still\" job=\"1\" sub=\"\" main=\"12\" skills=\"3_12\""));
    EXPECT_NE(RowShowing("! still"), nullptr);
}

TEST_F(SetXMLSceneTest, BadInputIsShownNamingTheFileAndChangesNothing) {
    // A broken table: shown, nothing listed, nothing written.
    const std::string broken = std::string(kHeader) + "<item id=\"1\" name=\"a<b\"/>\n</xml>\n";
    tooltest::writeText(table(), broken);
    XMLTempVO vo = hero();
    // There is no table file for Pet, so this column's reference can't be resolved; the message
    // about it is expected once the main table can be read.
    vo.titleList.push_back({.titName = "pet", .type = 0, .biaoName = "Pet"});
    Open({vo});
    EXPECT_THAT(scene->messageLabel->Text(),
                HasSubstr("表格无法读取：" + table().string() +
                          " 第 3 行不是格式正确的 XML（属性值里有“<”，请写成 &lt;）"));
    EXPECT_TRUE(RowLabels().empty());
    Click(scene->addBtn);
    // Adding a row is still possible with an unreadable table, but the save has to refuse: writing
    // would replace the user's file with just the new row.
    Type(Plain(0)->v.Get(), "3");
    Click(scene->saveBtn);
    Settle();
    EXPECT_THAT(scene->messageLabel->Text(), HasSubstr(table().string() + "：文件无法读取，不会覆盖它"));
    EXPECT_EQ(tooltest::readText(table()), broken);

    // A table that is fine, a value of the wrong type, a referenced table that does not exist.
    tooltest::writeText(table(), std::string(kHeader) + "</xml>\n");
    // The repaired file is read by a new scene, as in the reload test above.
    built.ui.root->SetActive(false);
    engine::Object::DestroyImmediate(built.ui.root);
    built = SetXMLScene::Create(kWidth, kHeight);
    scene = built.scene;
    Step();
    EXPECT_EQ(scene->messageLabel->Text(), "列“pet”引用的表“Pet”不存在");
    Click(scene->addBtn);
    Type(Plain(0)->v.Get(), "3");
    // job has type 0, which the save checks as a 32-bit integer, so "two" is refused and the
    // message names the column and the value.
    Type(Plain(2)->v.Get(), "two");
    Click(scene->saveBtn);
    Settle();
    EXPECT_EQ(scene->messageLabel->Text(),
              "未保存：" + table().string() + "：新行 列“job”：“two”不是 32 位整数");
    EXPECT_EQ(tooltest::readText(table()), std::string(kHeader) + "</xml>\n");
    // After a refused save the editor stays usable: the button is there and the mask is down, so
    // the value can be corrected and saved again.
    EXPECT_TRUE(scene->saveBtn->gameObject()->ActiveSelf());
    EXPECT_FALSE(scene->mask->ActiveSelf());
    Type(Plain(2)->v.Get(), "2");
    Click(scene->saveBtn);
    Settle();
    EXPECT_EQ(scene->messageLabel->Text(), "");
    // An empty required name does not stop the save as a wrong number does; the row is written and
    // then marked in the list.
    EXPECT_EQ(RowLabels(), std::vector<std::string>{"! "})
        << "no name typed, and the display cell is required";
}

// One password panel serves two actions, and pwType remembers which of them OK will run: 0 deletes
// the template, 1 opens it for editing.
TEST_F(SetXMLSceneTest, TheTemplateActionsNeedThePassword) {
    tooltest::writeText(table(), std::string(kHeader) + "<item id=\"1\" name=\"a\"/>\n</xml>\n");
    Open({hero(), skill()});
    Click(scene->deleteBtn);
    EXPECT_TRUE(scene->passWordPanel->ActiveSelf());
    EXPECT_EQ(scene->pwType, 0);
    // SetUp removed the variable, so no password is set at this point; OK then does nothing but
    // point to the settings file.
    Type(scene->inputTxt.Get(), "123");
    Click(scene->okBtn);
    EXPECT_THAT(scene->passWordLine->Text(), HasSubstr("tools-settings.json"));
    EXPECT_EQ(tooltest::readText(work / "txtTemp.work").find("\"Hero\"") != std::string::npos, true);

    // The field still holds the text typed before, which differs from the password set here, so
    // this OK tries a wrong one. TearDown unsets the variable again.
    setenv(ToolsPassword::EnvironmentVariable, "321", 1);
    Click(scene->okBtn);
    EXPECT_TRUE(scene->passWordPanel->ActiveSelf()) << "a wrong password does nothing";
    Click(scene->closePWBtn);
    EXPECT_FALSE(scene->passWordPanel->ActiveSelf());
    EXPECT_EQ(scene->inputTxt->Value(), "");

    Click(scene->changeBtn);
    EXPECT_EQ(scene->pwType, 1);
    Type(scene->inputTxt.Get(), "321");
    Click(scene->okBtn);
    // The template's name is handed to the next scene through this static, and the change of scene
    // is only requested; Take fetches the request and clears it.
    EXPECT_EQ(CreatTemp::TEMPNAME, "Hero");
    EXPECT_EQ(SceneChange::Take(), "CreatTemp");
    // Static as well, so it is emptied by hand to keep it from the tests that follow.
    CreatTemp::TEMPNAME.clear();

    Click(scene->closePWBtn);
    Click(scene->deleteBtn);
    Type(scene->inputTxt.Get(), "321");
    Click(scene->okBtn);
    // The delete is not done yet: the mask covers the scene while it is pending, and isDelete
    // turns true during the frames of Settle.
    EXPECT_TRUE(scene->mask->ActiveSelf());
    EXPECT_FALSE(scene->isDelete);
    Settle();
    EXPECT_TRUE(scene->isDelete);
    EXPECT_EQ(SceneChange::Take(), "TxtMain");
    Step();
    // The Take before this cleared the request, so finding it again after one frame shows that the
    // scene repeats it.
    EXPECT_EQ(SceneChange::Take(), "TxtMain") << "asked again each frame";
    EXPECT_EQ(tooltest::readText(work / "txtTemp.work").find("\"Hero\""), std::string::npos);
    EXPECT_TRUE(fs::exists(table())) << "the table file stays";

    Click(scene->backBtn);
    EXPECT_EQ(SceneChange::Take(), "TxtMain");
}

// Row buttons are created for the rows in view, not for the whole table, so shownRows has all 5000
// while rowButtons stays below 40.
TEST_F(SetXMLSceneTest, ALongTableBuildsOnlyTheRowsInViewAndScrollsThroughAll) {
    std::string text = kHeader;
    for (int i = 1; i <= 5000; ++i)
        text += "<item id=\"" + std::to_string(i) + "\" name=\"row" + std::to_string(i) + "\"/>\n";
    // These rows leave out job and sub, and the plain label "row1" below shows that this is not
    // marked as a fault.
    tooltest::writeText(table(), text + "</xml>\n");
    Open({hero()});
    EXPECT_EQ(scene->shownRows().size(), 5000u);
    const auto rows = scene->rowButtons();
    EXPECT_LT(rows.size(), 40u);
    EXPECT_EQ(rows.front()->label->Text(), "row1");
    // Wheel down over the list until its end.
    const engine::Vector3 s = built.ui.camera->WorldToScreenPoint(rows[3]->transform()->Position());
    // The wheel acts on what is under the mouse, so the pointer is first put over a row of the
    // list.
    built.ui.uiCamera->InjectMouseMove({s.x, s.y});
    // Steps far longer than the few row buttons: they are laid out anew.
    scene->itemTable->scrollWheelFactor = 4000;
    for (int i = 0; i < 50; ++i) {
        built.ui.uiCamera->InjectScroll(-1);
        Step();
    }
    const auto last = scene->rowButtons();
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back()->label->Text(), "row5000");
    Click(RowShowing("row4990")->gameObject());
    // Key 4990 is at index 4989, which shows that a button reused after scrolling selects the row
    // it now displays.
    EXPECT_EQ(scene->table.chooseId, 4989);
    EXPECT_EQ(Plain(1)->v->Value(), "row4990");
}

// A long table is walked with the count, the search, the jump, the list keys, the wheel
// (several rows a notch) and the scroll bar.
TEST_F(SetXMLSceneTest, ALongTableIsWalkedBySearchJumpKeysWheelAndBar) {
    std::string text = kHeader;
    // Odd keys get job 2 and sub 21, even keys job 1 and no sub, so each row is sound and half of
    // them belong to each type.
    for (int i = 1; i <= 1000; ++i)
        text += fmt::format("<item id=\"{}\" name=\"名{}\" job=\"{}\" sub=\"{}\"/>\n", i, i, i % 2 + 1,
                            i % 2 ? "21" : "");
    tooltest::writeText(table(), text + "</xml>\n");
    Open({hero()});
    EXPECT_EQ(scene->countLabel->Text(), "共 1000 行");

    // The search: keys and display names holding the text.
    const std::vector<std::pair<std::string, std::string>> searches{
        {"99", "共 1000 行，显示 19 行"},
        {"名5", "共 1000 行，显示 111 行"},
        {"名", "共 1000 行"},
        {"x", "共 1000 行，显示 0 行"},
        {"", "共 1000 行"},
    };
    for (const auto& [search, count] : searches) {
        // "99" matches 99, 199 to 999 and 990 to 999, with 999 in both groups: 19 rows. "名5"
        // matches names starting with 5: 1 + 10 + 100 = 111. When no row is filtered out, the
        // label leaves out the number shown.
        Type(scene->searchInput.Get(), search);
        EXPECT_EQ(scene->countLabel->Text(), count) << search;
    }
    Type(scene->searchInput.Get(), "99");
    EXPECT_EQ(RowLabels().front(), "名99");

    // Jump to a key the search and the type filter hide: both are reset.
    Choose(scene->typeListObj.Get(), "战士");
    // Row 640 has job 640 % 2 + 1 = 1, which is "战士", so it is the search for 99 that hides it;
    // the jump clears the search and the type filter alike.
    Type(scene->jumpInput.Get(), "640");
    built.ui.uiCamera->InjectKey(engine::KeyCode::Return);
    Step();
    EXPECT_EQ(scene->table.chooseId, 639);
    EXPECT_EQ(Plain(1)->v->Value(), "名640");
    EXPECT_EQ(scene->typeListObj->Value(), "all");
    EXPECT_EQ(scene->searchInput->Value(), "");
    EXPECT_EQ(scene->countLabel->Text(), "共 1000 行");
    ASSERT_NE(RowShowing("名640"), nullptr);
    for (const auto& [key, message] : std::vector<std::pair<std::string, std::string>>{
             {"5000", "没有键为 5000 的行"}, {"", "请输入要跳转的键"}}) {
        // A jump to a missing key or with no key gives a message and leaves the selection at 639.
        // These go through the button, the one before through Return.
        Type(scene->jumpInput.Get(), key);
        Click(scene->jumpBtn);
        EXPECT_EQ(scene->messageLabel->Text(), message) << key;
        EXPECT_EQ(scene->table.chooseId, 639) << key;
    }

    // The list keys while no field has the keyboard; a field keeps them to itself.
    Click(RowShowing("名640")->gameObject());
    // A page is the number of whole rows that fit in the view less one, so one row stays in sight
    // as a link between pages. If 17 rows fit, a page is 16.
    const int page =
        static_cast<int>(scene->itemTable->Panel()->FinalClipRegion().w) / SetXMLScene::RowHeight - 1;
    const std::vector<std::pair<engine::InputKey, int>> keys{
        {engine::InputKey::End, 999},  {engine::InputKey::Up, 998},        {engine::InputKey::PageDown, 999},
        {engine::InputKey::Home, 0},   {engine::InputKey::PageDown, page}, {engine::InputKey::Down, page + 1},
        {engine::InputKey::PageUp, 1}, {engine::InputKey::PageUp, 0},
    };
    // Moves stop at both ends: PageDown from 998 gives 999 and not 998 + page, and PageUp from 1
    // gives 0. From page + 1, PageUp lands on 1.
    for (const auto& [key, row] : keys) {
        Press(key);
        EXPECT_EQ(scene->table.chooseId, row) << static_cast<int>(key);
        EXPECT_EQ(Plain(1)->v->Value(), "名" + std::to_string(row + 1)) << static_cast<int>(key);
        ASSERT_NE(RowShowing("名" + std::to_string(row + 1)), nullptr) << "brought into view";
    }
    Press(engine::InputKey::End);
    // At the last row the bar's value is 1, and its size is the share of the table in view, a
    // small part of 1000 rows.
    EXPECT_FLOAT_EQ(scene->itemBar->Value(), 1);
    EXPECT_LT(scene->itemBar->BarSize(), 0.05f);
    // With the caret in a field, Home belongs to that field, so the selection stays at 999.
    Click(Plain(1)->v->gameObject());
    Press(engine::InputKey::Home);
    EXPECT_EQ(scene->table.chooseId, 999) << "Home moved the caret, not the list";

    // One wheel notch scrolls three rows.
    Click(RowShowing("名1000")->gameObject());
    // The click on a row before this took the keyboard from the field, so Home moves the list
    // again and the wheel test starts at the top.
    Press(engine::InputKey::Home);
    EXPECT_FLOAT_EQ(scene->itemBar->Value(), 0);
    const engine::Vector3 s = built.ui.camera->WorldToScreenPoint(RowShowing("名2")->transform()->Position());
    built.ui.uiCamera->InjectMouseMove({s.x, s.y});
    built.ui.uiCamera->InjectScroll(-1);
    Step();
    // The clip offset goes negative as the list scrolls down, hence the minus sign.
    EXPECT_FLOAT_EQ(-scene->itemTable->Panel()->ClipOffset().y, 3.0f * SetXMLScene::RowHeight);
    EXPECT_GT(scene->itemBar->Value(), 0);
}

} // namespace
