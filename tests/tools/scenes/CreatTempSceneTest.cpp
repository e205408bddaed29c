// The template editor scene: the form, the column list and its row buttons, the column
// panel, the value-list panel, and saving (the template list and the model class, which
// mcs compiles); bad input stops with a toast and leaves the files as they were.
#include "tools/scenes/CreatTempScene.h"

#include "tests/tools/scenes/SceneTestSupport.h"

#include "tests/support/ChildProcess.h"
#include "tools/CreatTemp.h"

#include "engine/ui/UILabel.h"

#include "engine/ui/UIPopupList.h"
#include "engine/ui/UIToggle.h"
#include <functional>

namespace {

using CoolFramework::CreatTemp;
using CoolFramework::CreatTempScene;
using CoolFramework::TxtMain;

// Hero: id (int, key), name (string, display), kind (type column, two of three types
// named), item (a reference to Item); Item: no columns.
const char* kList =
    R"({"len":2,"temp0":{"tempName":"Hero","showName":"英雄","isCreatCode":0,"isCreatType":1,)"
    R"("typeName":"kind","typeNum":3,"typeDic":"1=战士,2=法师","isCreatChildType":1,"childTypeName":"sub",)"
    R"("childTypeNum":"2,1","childTypeDic":"1=11@近战|12@远程,2=21@火","num":4,)"
    R"("tit0":{"titName":"id","showTitName":"编号","type":0,"msg":"key","mrValue":"0","isMust":0,"isMore":0,"isKey":1,"biaoName":""},)"
    R"("tit1":{"titName":"name","showTitName":"名字","type":1,"msg":"","mrValue":"","isMust":1,"isMore":0,"isKey":0,"biaoName":""},)"
    R"("tit2":{"titName":"kind","showTitName":"类型","type":0,"msg":"","mrValue":"1","isMust":0,"isMore":0,"isKey":0,"biaoName":""},)"
    R"("tit3":{"titName":"item","showTitName":"道具","type":0,"msg":"","mrValue":"","isMust":0,"isMore":0,"isKey":0,"biaoName":"Item"}},)"
    R"("temp1":{"tempName":"Item","showName":"道具","isCreatCode":0,"isCreatType":0,"typeName":"",)"
    R"("typeNum":0,"isCreatChildType":0,"childTypeName":"","childTypeNum":"","num":0}})";

// The tests here work the editor as a user would, by typing into inputs and clicking buttons, then
// check three places against one another: the rows on screen, the xmlTempVO model behind them, and
// the files in the work folder. Edits build up in the model until creatBtn saves them, so a test
// that never presses it, or whose save is refused, expects the files unchanged.
class CreatTempSceneTest : public scenetest::SceneFixture {
protected:
    // The template to edit is handed over through the static TEMPNAME, so it must be set before
    // Build. An empty name starts a new template, with isChange false; "Hero" loads that entry
    // from txtTemp.work, which therefore has to be written before this call.
    CreatTempScene* Open(const std::string& name) {
        CreatTemp::TEMPNAME = name;
        CreatTempScene* scene = CreatTempScene::Build(kWidth, kHeight);
        Step();
        return scene;
    }
    // Reads the names from the row labels and not from xmlTempVO.titleList, so a change that
    // reached the model but did not rebuild the rows still fails the comparison.
    std::vector<std::string> Columns(CreatTempScene* scene) const {
        std::vector<std::string> names;
        for (const auto& row : scene->titRows)
            names.push_back(row->titName->Text());
        return names;
    }
    // The column panel filled through its inputs and OK pressed.
    void AddColumn(CreatTempScene* s, const std::string& name, const std::string& type,
                   const std::string& msg) {
        // An ASSERT in a helper returns from the helper alone: if the panel does not open, the
        // failure is recorded but the calling test runs on.
        Click(s->ui, s->newBtn.Get());
        ASSERT_TRUE(s->newPanel->ActiveSelf());
        Type(s->ui, s->newPanelTitName.Get(), name);
        Type(s->ui, s->newPanelShowName.Get(), name);
        Type(s->ui, s->newPanelType.Get(), type);
        Type(s->ui, s->newPanelMsg.Get(), msg);
        Click(s->ui, s->newPanelOkBtn.Get());
        // A closed panel is the sign that the column was accepted. Refused input leaves it open,
        // as BadInputSavesNothing checks.
        EXPECT_FALSE(s->newPanel->ActiveSelf());
    }
};

TEST_F(CreatTempSceneTest, ANewTemplateIsSavedWithAModelClassThatCompiles) {
    CreatTempScene* s = Open("");
    EXPECT_FALSE(s->isChange);
    Type(s->ui, s->tempName.Get(), "Hero");
    Type(s->ui, s->showName.Get(), "Heroes");
    // One click is enough to turn class generation on for a new template: the saved list below has
    // isCreatCode 1 and code/Hero.cs is written.
    Click(s->ui, s->isCreatCode.Get());
    // The type is typed as the number the list stores. In the class compared below, 0 becomes an
    // int field and 2 an int[] field, and the message becomes the comment behind the field.
    AddColumn(s, "id", "0", "the key");
    AddColumn(s, "tags", "2", "tag ids");
    EXPECT_EQ(Columns(s), (std::vector<std::string>{"id", "tags"}));
    Click(s->ui, s->creatBtn.Get());
    ASSERT_EQ(Errors(), "");
    EXPECT_TRUE(s->mask->ActiveSelf());

    // A save has to show up both in the static list in memory and in the file. Entries are
    // numbered from zero, so a single template gives len 1 and the member temp0.
    ASSERT_EQ(TxtMain::TEMPJSONLIST.size(), 1u);
    const std::string list = scenetest::ReadText(work / "txtTemp.work");
    // A find result of 0 makes this a prefix check: the text must begin this way, while the rest
    // of the entry is left open.
    EXPECT_EQ(list.find(R"({"len":1,"temp0":{"tempName":"Hero","showName":"Heroes","isCreatCode":1,)"), 0u)
        << list;
    const std::string code = scenetest::ReadText(work / "code" / "Hero.cs");
    EXPECT_EQ(code, "namespace HotFix_Kestrel.models.vo\n{\n    public class Hero\n    {\n"
                    "        public int id;//the key\n        public int[] tags;//tag ids\n"
                    "    }\n}\n");
    // Matching the expected text does not prove that it is valid C#, so the class is also built as
    // a library. Both a result of 0 from the compiler and the finished dll are required.
    const std::string dll = (root / "Hero.dll").string();
    EXPECT_EQ(kestrel::test::RunProgram(
                  {KESTREL_MCS, "-target:library", "-out:" + dll, (work / "code" / "Hero.cs").string()},
                  {.out = kestrel::test::Output::Null}),
              0);
    EXPECT_TRUE(std::filesystem::exists(dll));

    // Three seconds after saving, the template list.
    engine->StepFor(2.9);
    // The two steps bracket the wait: at 2.9 seconds nothing may be requested yet, and 0.2 more
    // makes 3.1, just past the three seconds.
    EXPECT_EQ(Requested(), "");
    engine->StepFor(0.2);
    EXPECT_EQ(Requested(), "TxtMain");
    // TEMPNAME is static and outlives the scene. Left empty, it lets the next editor start a new
    // template instead of opening Hero.
    EXPECT_EQ(CreatTemp::TEMPNAME, "");
}

// The clicks form one running sequence: each expected order starts from the one the click before
// it left, so a step cannot be moved or removed without reworking those after it.
TEST_F(CreatTempSceneTest, RowButtonsMoveChangeAndDeleteColumns) {
    scenetest::WriteText(work / "txtTemp.work", kList);
    CreatTempScene* s = Open("Hero");
    EXPECT_TRUE(s->isChange);
    EXPECT_EQ(s->tempName->Value(), "Hero");
    EXPECT_EQ(s->typeNum->Value(), "3");
    EXPECT_TRUE(s->isCreatType->Value());
    const std::vector<std::string> start{"id", "name", "kind", "item"};
    ASSERT_EQ(Columns(s), start);

    // Row 0 has nothing above it and row 3 nothing below it. A move there must leave the list
    // alone, neither wrapping round nor reaching outside it.
    Click(s->ui, s->titRows[0]->upBtn.Get());
    EXPECT_EQ(Columns(s), start) << "the first column moved up";
    Click(s->ui, s->titRows[3]->downBtn.Get());
    EXPECT_EQ(Columns(s), start) << "the last column moved down";
    // An index counts in the list as it stands at that click. Moving row 0 down swaps id with
    // name, moving row 2 (kind) up swaps it with id, and deleting row 1 then removes kind, which
    // leaves name, id, item.
    Click(s->ui, s->titRows[0]->downBtn.Get());
    EXPECT_EQ(Columns(s), (std::vector<std::string>{"name", "id", "kind", "item"}));
    Click(s->ui, s->titRows[2]->upBtn.Get());
    EXPECT_EQ(Columns(s), (std::vector<std::string>{"name", "kind", "id", "item"}));
    // This test writes no xml/Hero.xml, so the column holds no values that would have to be asked
    // about and the delete takes effect at once.
    Click(s->ui, s->titRows[1]->deleteBtn.Get());
    EXPECT_EQ(Columns(s), (std::vector<std::string>{"name", "id", "item"}));

    // Changing the reference column without touching the table list keeps it.
    Click(s->ui, s->titRows[2]->changeBtn.Get());
    ASSERT_TRUE(s->newPanel->ActiveSelf());
    EXPECT_EQ(s->newPanelTitName->Value(), "item");
    // The popup shows a table by its showName, while the column stores its tempName. Opening the
    // panel turns Item into 道具, and OK has to turn it back.
    EXPECT_EQ(s->newPanelBiaoName->Value(), "道具");
    // The first item is empty and means no reference. The templates follow in list order, and the
    // one being edited is among them.
    EXPECT_EQ(s->newPanelBiaoName->items, (std::vector<std::string>{"", "英雄", "道具"}));
    Type(s->ui, s->newPanelMsg.Get(), "carried");
    Click(s->ui, s->newPanelOkBtn.Get());
    // After the moves and the delete, index 2 is the item column. The reference must come back as
    // Item; storing the displayed 道具 would name no template.
    EXPECT_EQ(s->xmlTempVO.titleList[2].biaoName, "Item");
    EXPECT_EQ(s->xmlTempVO.titleList[2].msg, "carried");
    EXPECT_EQ(s->titRows[2]->titMsg->Text(), "carried");
    // Filling the popup while the panel opens must not pass for a choice, so nothing has been
    // logged up to here.
    EXPECT_EQ(log->Count("Selection: "), 0u);
    // Choosing a table in the list sets the reference; the empty item drops it.
    Click(s->ui, s->titRows[2]->changeBtn.Get());
    Click(s->ui, s->newPanelBiaoName.Get());
    ASSERT_TRUE(s->newPanelBiaoName->IsOpen());
    // Index 0 is the empty item, so index 1 is 英雄. The log names the choice as displayed, while
    // biaoNameStr holds Hero, the name that is stored; a template may thus refer to itself.
    Click(s->ui, s->newPanelBiaoName->ItemObjects()[1]);
    EXPECT_EQ(s->biaoNameStr, "Hero");
    EXPECT_TRUE(log->Contains("Selection: 英雄"));
    // Setting the value from code stands in for a click on the empty item. The reference is
    // dropped from the column once OK is pressed.
    s->newPanelBiaoName->SetValue("");
    EXPECT_TRUE(log->Contains("Selection: "));
    Click(s->ui, s->newPanelOkBtn.Get());
    EXPECT_EQ(s->xmlTempVO.titleList[2].biaoName, "");

    // Back writes nothing: the file keeps its columns.
    Click(s->ui, s->backBtn.Get());
    EXPECT_EQ(Requested(), "TxtMain");
    // The moves, the delete and the edits lived in xmlTempVO alone, as creatBtn was never pressed,
    // so the file must still match the starting text exactly.
    EXPECT_EQ(scenetest::ReadText(work / "txtTemp.work"), kList);
}

// The list scrolls, and a list made shorter while scrolled down shows its rows again.
// Removing, renaming or retyping a column the table file holds values in asks first,
// naming the rows; a no keeps the column (and the panel, with what was typed), and the
// table file is never touched by the template editor.
TEST_F(CreatTempSceneTest, ChangingAColumnThatHoldsValuesAsksFirst) {
    scenetest::WriteText(work / "txtTemp.work", kList);
    // The counts in the questions come from these rows. All three have a name and two have a kind,
    // but one alone has an item: in the first row the attribute is empty and in the third it is
    // absent, and neither counts as a value.
    const std::string rows = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xml>\n"
                             "<item id=\"1\" name=\"a\" kind=\"1\" item=\"\"/>\n"
                             "<item id=\"2\" name=\"b\" kind=\"2\" item=\"3\"/>\n"
                             "<item id=\"3\" name=\"c\"/>\n</xml>\n";
    // The table belonging to a template is found by its tempName: Hero has xml/Hero.xml in the
    // work folder.
    const std::filesystem::path table = work / "xml" / "Hero.xml";
    scenetest::WriteText(table, rows);
    CreatTempScene* s = Open("Hero");
    const std::vector<std::string> start{"id", "name", "kind", "item"};
    ASSERT_EQ(Columns(s), start);
    const std::string file = table.string();
    // Returns an action that runs later, inside the loop, when the arguments of this call are
    // gone; that is why the inner lambda copies them. The row is looked up when the action runs,
    // so the index refers to the list as earlier steps have left it.
    const auto change = [&](int index, const std::string& name, const std::string& type) {
        return [=, this] {
            Click(s->ui, s->titRows[static_cast<size_t>(index)]->changeBtn.Get());
            Type(s->ui, s->newPanelTitName.Get(), name);
            Type(s->ui, s->newPanelType.Get(), type);
            Click(s->ui, s->newPanelOkBtn.Get());
        };
    };
    // The cases are steps of one sequence on a single scene, not independent inputs: what one step
    // changes is the starting point of the next.
    struct Case {
        std::function<void()> act;
        std::string question; // "" when none is asked
        // Used as the one answer ready for the dialog. An empty answer counts as a refusal just as
        // "no" does; where no question is expected it goes unused.
        std::string answer;
        std::vector<std::string> columns;
        // After a refused change the panel still shows, so the typed text can be corrected. It is
        // closed after an accepted change, and a delete from the row does not open it.
        bool panelOpen;
    };
    const std::string deleteItem =
        file + " 中有 1 行在列“item”有值，删除这一列后，下次保存表格时这些值会丢失。删除？";
    // The rows hold 1 and 2 in kind, and both can be read as float, so 0 of the 2 fail the new
    // type. The question is asked even so, because the type of a column with values changes.
    const std::string kindToFloat =
        file + " 中有 2 行在列“kind”有值，类型从 int 改为 float 后，其中 0 行的值不符合新类型。修改？";
    // For name the values a, b and c are no integers, so 3 of 3 rows fail. The second change of
    // kind is answered with yes, and from then on its type is 4. Renaming item to gear is accepted
    // too; the table has no gear attribute, so deleting gear right afterwards asks nothing.
    const std::vector<Case> cases{
        {[&] { Click(s->ui, s->titRows[3]->deleteBtn.Get()); }, deleteItem, "no", start, false},
        {change(2, "kind", "4"), kindToFloat, "", start, true},
        {change(1, "name", "0"),
         file + " 中有 3 行在列“name”有值，类型从 string 改为 int 后，其中 3 行的值不符合新类型。修改？",
         "no", start, true},
        {change(2, "kind", "4"), kindToFloat, "yes", start, false},
        {change(3, "gear", "0"),
         file + " 中有 1 行在列“item”有值，改名为“gear”后不再读取，下次保存表格时这些值会丢失。修改？",
         "yes",
         {"id", "name", "kind", "gear"},
         false},
        // No row holds a value under the new name, nor in a new column; neither name nor
        // type changed: nothing is asked.
        {[&] { Click(s->ui, s->titRows[3]->deleteBtn.Get()); }, "", "", {"id", "name", "kind"}, false},
        {change(0, "id", "0"), "", "", {"id", "name", "kind"}, false},
        {[&] { AddColumn(s, "power", "0", ""); }, "", "", {"id", "name", "kind", "power"}, false},
        {[&] { Click(s->ui, s->titRows[3]->deleteBtn.Get()); }, "", "", {"id", "name", "kind"}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Both are replaced before each step. An old question would upset the exact comparison
        // below, and an unused answer could reach the dialog of a later step.
        dialogs->Questions.clear();
        dialogs->Answers = {c.answer};
        c.act();
        // Comparing the whole list checks the wording and also that no second question followed
        // the first.
        EXPECT_EQ(dialogs->Questions,
                  c.question.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.question})
            << "case " << i;
        EXPECT_EQ(Columns(s), c.columns) << "case " << i;
        EXPECT_EQ(s->newPanel->ActiveSelf(), c.panelOpen) << "case " << i;
        // A refused change leaves the panel up. It is closed here without OK, so its text is
        // dropped and the next step begins at the list.
        if (s->newPanel->ActiveSelf())
            Click(s->ui, s->newPanelCloseBtn.Get());
    }
    // The list's child type has no column of its own; without it the template saves.
    Click(s->ui, s->isCreatChildType.Get());
    Click(s->ui, s->creatBtn.Get());
    ASSERT_EQ(Errors(), "");
    const std::string list = scenetest::ReadText(work / "txtTemp.work");
    // The saved list shows the accepted steps alone: kind has type 4, and item is gone because it
    // was renamed to gear and then deleted.
    EXPECT_NE(list.find("\"titName\":\"kind\",\"showTitName\":\"类型\",\"type\":4"), std::string::npos)
        << list;
    EXPECT_EQ(list.find("\"titName\":\"item\""), std::string::npos) << list;
    EXPECT_EQ(scenetest::ReadText(table), rows);
}

TEST_F(CreatTempSceneTest, TheColumnListScrollsAndComesBackWhenShortened) {
    CreatTempScene* s = Open("");
    for (int i = 0; i < 25; ++i)
        s->xmlTempVO.titleList.push_back({.titName = "col" + std::to_string(i)});
    // The columns were put straight into the model, bypassing the panel, so the rows have to be
    // rebuilt by this call before there is anything to look up or click.
    s->showTitList();
    Step();
    // A point on row 3, which is in view, serves as the place for the pointer while the wheel
    // turns.
    const engine::Vector2 over =
        CoolFramework::SceneKit::ScreenPixel(s->ui, s->titRows[3]->titMsg->gameObject());
    engine::GameObject* far = s->titRows[20]->deleteBtn->gameObject();
    // The ray at the position of row 20's button must not hit that button. If the row were already
    // in view, deleting it after the scroll would prove nothing about scrolling.
    EXPECT_NE(s->ui.uiCamera->Raycast(CoolFramework::SceneKit::ScreenPixel(s->ui, far)), far)
        << "row 20 shows before scrolling";
    // The move comes before the wheel, so that the pointer is over a row of the list when the
    // scroll arrives.
    s->ui.uiCamera->InjectMouseMove(over);
    s->ui.uiCamera->InjectScroll(-12);
    Step(2);
    Click(s->ui, s->titRows[20]->deleteBtn.Get());
    EXPECT_EQ(s->xmlTempVO.titleList.size(), 24u);
    // Deleting from the end keeps the index valid while the list shrinks from 24 to 2, which
    // leaves col0 and col1. The list is still scrolled down at this point, far beyond what two
    // rows need.
    while (s->xmlTempVO.titleList.size() > 2)
        s->deleteTit(static_cast<int>(s->xmlTempVO.titleList.size()) - 1);
    Step();
    Click(s->ui, s->titRows[0]->downBtn.Get());
    // The swapped order shows that the click reached row 0, so the shortened list has come back
    // into view.
    EXPECT_EQ(Columns(s), (std::vector<std::string>{"col1", "col0"}));
}

TEST_F(CreatTempSceneTest, TheValueListPanelShowsTypeNumRowsFilledFromTheMaps) {
    scenetest::WriteText(work / "txtTemp.work", kList);
    CreatTempScene* s = Open("Hero");
    Click(s->ui, s->typeBtn.Get());
    ASSERT_TRUE(s->typePanel->ActiveSelf());
    // The number of rows comes from typeNum, not from the map: typeDic names two types under a
    // count of 3, so the third row exists and is blank.
    ASSERT_EQ(s->typeRows.size(), 3u);
    EXPECT_EQ(s->typeRows[0]->k->Value(), "1");
    EXPECT_EQ(s->typeRows[0]->v->Value(), "战士");
    EXPECT_EQ(s->typeRows[1]->k->Value(), "2");
    EXPECT_EQ(s->typeRows[2]->k->Value(), "");
    EXPECT_EQ(s->typeRows[2]->v->Value(), "");
    Type(s->ui, s->typeRows[2]->k.Get(), "3");
    Type(s->ui, s->typeRows[2]->v.Get(), "牧师");
    Click(s->ui, s->typePanelOkBtn.Get());
    EXPECT_FALSE(s->typePanel->ActiveSelf());
    // OK builds the map from the rows, so the two loaded pairs stay and the typed third one joins
    // them.
    EXPECT_EQ(s->xmlTempVO.typeDic, (CoolFramework::TypeDic{{"1", "战士"}, {"2", "法师"}, {"3", "牧师"}}));

    // Child types: "2,1" under three types asks for a third count.
    Click(s->ui, s->childTypeBtn.Get());
    EXPECT_FALSE(s->typePanel->ActiveSelf());
    // The child counts need one number for each type. Splitting "2,1" gives two where typeNum asks
    // for three, and the missing third is reported as not being an integer.
    EXPECT_EQ(s->toast->Text(), "子类型数量“2,1”：第 3 个（共 3 个）不是整数");
    // The counts are read in type order: 2 for the first type, 1 for the second and 0 for the
    // third, so 2 + 1 + 0 = 3 rows. Zero is a valid count and adds no row.
    Type(s->ui, s->childTypeNum.Get(), "2,1,0");
    Click(s->ui, s->childTypeBtn.Get());
    ASSERT_EQ(s->childTypeRows.size(), 3u);
    // Each entry is parent key, child key, child name. In childTypeDic, "1=11@近战|12@远程" gives the
    // two rows under type 1 and "2=21@火" the one under type 2.
    const std::vector<std::vector<std::string>> rows{
        {"1", "11", "近战"}, {"1", "12", "远程"}, {"2", "21", "火"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(s->childTypeRows[i]->pk->Value(), rows[i][0]) << i;
        EXPECT_EQ(s->childTypeRows[i]->k->Value(), rows[i][1]) << i;
        EXPECT_EQ(s->childTypeRows[i]->v->Value(), rows[i][2]) << i;
    }
    Click(s->ui, s->typePanelCloseBtn.Get());
    // Closing the panel also drops its rows, so the next opening builds them again from the counts
    // and maps.
    EXPECT_TRUE(s->childTypeRows.empty());

    // Off toggles and counts that are not numbers open nothing.
    Click(s->ui, s->isCreatType.Get());
    Click(s->ui, s->typeBtn.Get());
    EXPECT_FALSE(s->typePanel->ActiveSelf());
    // Turned on again so that the count "three" is the one thing left to refuse.
    Click(s->ui, s->isCreatType.Get());
    Type(s->ui, s->typeNum.Get(), "three");
    Click(s->ui, s->typeBtn.Get());
    EXPECT_FALSE(s->typePanel->ActiveSelf());
    EXPECT_EQ(s->toast->Text(), "类型数量“three”不是整数");
}

// Each refusal names the fault and leaves the template list and the class untouched.
TEST_F(CreatTempSceneTest, BadInputSavesNothing) {
    scenetest::WriteText(work / "txtTemp.work", kList);
    CreatTempScene* s = Open("Hero");
    // "3x" begins with a valid number, so this catches a parser that stops at the first odd
    // character and accepts 3.
    Type(s->ui, s->typeNum.Get(), "3x");
    Click(s->ui, s->creatBtn.Get());
    EXPECT_EQ(s->toast->Text(), "类型数量“3x”不是整数；未保存");
    EXPECT_EQ(s->messageLabel->Text(), s->toast->Text()) << "the refusal stays after the toast";
    // The valid count is put back so that the next refusal can come from the name alone.
    Type(s->ui, s->typeNum.Get(), "3");
    // Hero is being edited, but Item already belongs to the second template in the list, so
    // renaming to it would give two templates the same name.
    Type(s->ui, s->tempName.Get(), "Item");
    Click(s->ui, s->creatBtn.Get());
    EXPECT_EQ(s->toast->Text(), (work / "txtTemp.work").string() + "：已有名为“Item”的模板；未保存");
    // A name that is no C# identifier is refused where the class is generated.
    Type(s->ui, s->tempName.Get(), "Hero Two");
    // The stored template has isCreatCode 0, so one click turns it on. The assert guards that,
    // since the refusal of "Hero Two" depends on a class being generated.
    Click(s->ui, s->isCreatCode.Get());
    ASSERT_TRUE(s->isCreatCode->Value());
    Click(s->ui, s->creatBtn.Get());
    EXPECT_EQ(s->toast->Text(), "模板未保存：模板名“Hero Two”不是合法的 C# 标识符");
    Click(s->ui, s->newBtn.Get());
    // The field takes the number of a type, not its name. The word "int" is refused here, and so
    // is 6 below, one past the last type, 5. Either way the panel stays open and no fifth column
    // appears.
    Type(s->ui, s->newPanelType.Get(), "int");
    Click(s->ui, s->newPanelOkBtn.Get());
    EXPECT_TRUE(s->newPanel->ActiveSelf());
    EXPECT_EQ(s->xmlTempVO.titleList.size(), 4u);
    Type(s->ui, s->newPanelType.Get(), "6");
    Click(s->ui, s->newPanelOkBtn.Get());
    EXPECT_EQ(s->toast->Text(), "列类型 6 不在 0 int, 1 string, 2 int[], 3 int[][], 4 float, 5 bool 之中");
    EXPECT_TRUE(s->newPanel->ActiveSelf());
    EXPECT_EQ(s->xmlTempVO.titleList.size(), 4u);
    EXPECT_EQ(scenetest::ReadText(work / "txtTemp.work"), kList);
    EXPECT_FALSE(std::filesystem::exists(work / "code" / "Hero.cs"));
    // The mask comes up after a successful save, as the first test shows; being off here, it
    // agrees with the untouched files.
    EXPECT_FALSE(s->mask->ActiveSelf());
}

TEST_F(CreatTempSceneTest, ABrokenTemplateFileOrAnUnwritableFolderSavesNothing) {
    // The cut at 200 bytes falls inside the first template, so the JSON ends in the middle of an
    // object although its len still promises two.
    const std::string broken = std::string(kList).substr(0, 200);
    scenetest::WriteText(work / "txtTemp.work", broken);
    {
        CreatTempScene* s = Open("");
        Type(s->ui, s->tempName.Get(), "Fresh");
        Type(s->ui, s->showName.Get(), "新表");
        Click(s->ui, s->creatBtn.Get());
        // A save writes the whole list. With part of the file unreadable, it would replace the
        // remaining templates with the few that were read, so it is refused and the file is left
        // for repair.
        EXPECT_EQ(s->toast->Text(), "模板未保存：" + (work / "txtTemp.work").string() +
                                        "：只读到一部分，不会覆盖它；请先修复文件");
        EXPECT_EQ(scenetest::ReadText(work / "txtTemp.work"), broken);
        // The scene is destroyed before the next Open, so that two editors never stand on the same
        // screen together.
        engine::Object::DestroyImmediate(s->ui.root);
    }
    // The work folder is a file, or a chosen folder that is gone.
    std::filesystem::remove_all(work);
    scenetest::WriteText(work, "not a folder");
    // A stored work_url marks the folder as chosen by the user. Such a folder is refused when it
    // is unusable, whereas the default one is made on the first save.
    engine::Prefs::SetString("work_url", work.string());
    {
        CreatTempScene* s = Open("");
        Type(s->ui, s->tempName.Get(), "Fresh");
        Type(s->ui, s->showName.Get(), "新表");
        Click(s->ui, s->creatBtn.Get());
        EXPECT_EQ(s->toast->Text(), work.string() + "：不是文件夹；未保存（请在启动界面选择工作目录）");
        // The refused template must not stay behind in the static list either, where it would
        // appear as one that no file holds.
        EXPECT_TRUE(TxtMain::TEMPJSONLIST.empty());
        EXPECT_EQ(scenetest::ReadText(work), "not a folder");
        engine::Object::DestroyImmediate(s->ui.root);
    }
    std::filesystem::remove(work);
    CreatTempScene* s = Open("");
    Type(s->ui, s->tempName.Get(), "Fresh");
    Type(s->ui, s->showName.Get(), "新表");
    Click(s->ui, s->creatBtn.Get());
    EXPECT_EQ(s->toast->Text(), work.string() + "：不存在；未保存（请在启动界面选择工作目录）");
    // The missing folder is reported and not quietly made, since a chosen path that is gone may be
    // a mistake.
    EXPECT_FALSE(std::filesystem::exists(work));
}

// No work_url is stored in this test, so the default folder applies. It does not exist yet, and
// saving creates it together with txtTemp.work, where the test above expects a missing chosen
// folder to be refused.
TEST_F(CreatTempSceneTest, TheFirstSaveMakesTheDefaultFolder) {
    CreatTempScene* s = Open("");
    Type(s->ui, s->tempName.Get(), "Fresh");
    Type(s->ui, s->showName.Get(), "新表");
    Click(s->ui, s->creatBtn.Get());
    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(std::filesystem::exists(work / "txtTemp.work"));
}

} // namespace
