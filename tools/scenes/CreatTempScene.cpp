/*
 * Builds and runs the editor for one table template. Build makes the widgets, then Start wires the
 * buttons, reads the template list and calls load, which copies the template named by
 * CreatTemp::TEMPNAME into xmlTempVO or starts an empty one. Column edits change xmlTempVO at once
 * and redraw the rows, and the value maps change it when the type panel is confirmed, while the
 * form's own fields are merged in on saving. creatBtnHandler then passes the result to
 * CreatTemp::saveTemplate, and Update leaves for the TxtMain scene once the delayed isCreat flag
 * is set and the list file exists.
 */
#include "tools/scenes/CreatTempScene.h"

#include "tools/CreatTemp.h"
#include "tools/EditorMain.h"
#include "tools/TxtMain.h"
#include "tools/dialogs/FileDialogs.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SceneKit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIDragScrollView.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPopupList.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIToggle.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

using namespace engine;

namespace CoolFramework {
namespace {

constexpr float kRowHeight = 46;
constexpr int kListWidth = 1020, kListHeight = 560;
// The column type codes as the generated C# names them.
constexpr const char* kColumnTypeNames = "0 int, 1 string, 2 int[], 3 int[][], 4 float, 5 bool";

// Drops spaces, but not tabs, at both ends and then demands that from_chars uses up all the rest.
// " 12 " gives 12 and "-3" gives -3, while "", "12a", "+5" and 3000000000, which is beyond 32
// bits, give nullopt.
std::optional<int32_t> wholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

// The result has at least one part: "" gives one empty part, "2,3" gives 2 and 3, and "2," gives 2
// and an empty part, which wholeNumber then refuses.
std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

// A caption left of a form field.
void caption(GameObject* parent, const std::string& text, float x, float y, int w = 120) {
    SceneKit::Label(parent, "caption", {x, y, 0}, text, 18, w, 32, SceneKit::DimTextColor);
}

// A clipping scroll view whose top-left corner is at pos, with a grid of one column of
// rows starting under that corner.
std::pair<UIScrollView*, GameObject*> scrollList(GameObject* parent, const std::string& name, Vector3 pos,
                                                 int w, int h, float rowHeight, int depth) {
    UIScrollView* scroll = SceneKit::ScrollArea(parent, name, pos, w, h, depth);
    // Rows are centred on their own y, so the grid starts half a row down: with a height of 46 the
    // first centre lies 23 below the corner and the row's top edge meets it.
    GameObject* gridGo = SceneKit::Child(scroll->gameObject(), "grid", {0, -rowHeight / 2, 0});
    auto* grid = gridGo->AddComponent<UIGrid>();
    grid->cellWidth = static_cast<float>(w);
    grid->cellHeight = rowHeight;
    grid->maxPerLine = 1;
    return {scroll, gridGo};
}

} // namespace

// Sets the widget references that Start and the handlers dereference without a check, so a new
// widget has to be made here before Start can wire it. The three overlays are hidden in Start, not
// here.
CreatTempScene* CreatTempScene::Build(int screenWidth, int screenHeight) {
    UIRoot::Setup ui = SceneKit::Root("CreatTempRoot", screenWidth, screenHeight);
    GameObject* root = ui.root;
    auto* s = SceneKit::Child(root, "CreatTemp")->AddComponent<CreatTempScene>();
    s->ui = ui;
    s->m_screenWidth = screenWidth;
    s->m_screenHeight = screenHeight;
    GameObject* go = s->gameObject();

    SceneKit::Label(go, "title", {0, 400, 0}, "模板编辑", 30, 600, 44, SceneKit::TextColor, UIWidget::Center);

    // The form, left.
    GameObject* form = SceneKit::Child(go, "form", {-530, 30, 0});
    WidgetKit::Sprite(form, 500, 700, SceneKit::PanelColor, 0);
    constexpr float cx = -235, ix = 70;
    caption(form, "表名", cx, 300);
    s->tempName = SceneKit::Input(form, "tempName", {ix, 300, 0}, 300, 34, "英文名，如 Hero");
    caption(form, "显示名", cx, 255);
    s->showName = SceneKit::Input(form, "showName", {ix, 255, 0}, 300, 34, "如 英雄表");
    s->isCreatCode = SceneKit::Toggle(form, "isCreatCode", {cx + 12, 205, 0}, "保存时生成 C# 模型类", 300);
    s->isCreatType = SceneKit::Toggle(form, "isCreatType", {cx + 12, 145, 0}, "类型列", 200);
    caption(form, "类型列名", cx, 100);
    s->typeName = SceneKit::Input(form, "typeName", {ix, 100, 0}, 300);
    caption(form, "类型数量", cx, 55);
    s->typeNum = SceneKit::Input(form, "typeNum", {-50, 55, 0}, 130);
    s->typeBtn = SceneKit::Button(form, "typeBtn", {135, 55, 0}, "编辑类型", 150, 34, 18);
    s->isCreatChildType = SceneKit::Toggle(form, "isCreatChildType", {cx + 12, -5, 0}, "子类型列", 200);
    caption(form, "子类型列名", cx, -50);
    s->childTypeName = SceneKit::Input(form, "childTypeName", {ix, -50, 0}, 300);
    caption(form, "子类型数量", cx, -95);
    s->childTypeNum = SceneKit::Input(form, "childTypeNum", {-50, -95, 0}, 130, 34, "如 2,3");
    s->childTypeBtn = SceneKit::Button(form, "childTypeBtn", {135, -95, 0}, "编辑子类型", 150, 34, 18);
    SceneKit::Label(form, "hint", {cx, -150, 0}, "子类型数量：每个类型一个数，用逗号分隔", 15, 460, 26,
                    SceneKit::DimTextColor);
    s->creatBtn = SceneKit::Button(form, "creatBtn", {-150, -300, 0}, "保存模板", 140, 44);
    s->backBtn = SceneKit::Button(form, "backBtn", {0, -300, 0}, "返回", 140, 44);
    s->closeBtn = SceneKit::Button(form, "closeBtn", {150, -300, 0}, "关闭", 140, 44);

    // The column list, right.
    GameObject* list = SceneKit::Child(go, "columns", {-240, 380, 0});
    WidgetKit::Sprite(SceneKit::Child(list, "back", {kListWidth / 2.0f, -350, 0}), kListWidth + 20, 700,
                      SceneKit::PanelColor, 0);
    SceneKit::Label(list, "caption", {10, -22, 0}, "列", 22, 200, 32);
    s->newBtn = SceneKit::Button(list, "newBtn", {kListWidth - 70.0f, -22, 0}, "新建列", 130, 34, 18);
    SceneKit::Label(list, "hName", {10, -62, 0}, "列名", 16, 190, 26, SceneKit::DimTextColor);
    SceneKit::Label(list, "hShow", {210, -62, 0}, "显示名", 16, 190, 26, SceneKit::DimTextColor);
    SceneKit::Label(list, "hMsg", {410, -62, 0}, "说明", 16, 330, 26, SceneKit::DimTextColor);
    auto [scroll, gridGo] = scrollList(list, "gridView", {0, -80, 0}, kListWidth, kListHeight, kRowHeight, 1);
    s->gridView = scroll;
    s->grid = gridGo;

    // The column panel.
    GameObject* np =
        SceneKit::ModalPanel(root, "newPanel", 640, 560, "列", SceneKit::Extent(screenWidth, screenHeight));
    s->newPanel = np;
    constexpr float px = -280, pix = 60;
    // These three arrays run in parallel: entry i of each describes one field, so a field added to
    // one needs an entry in the others and a larger loop bound.
    const char* captions[] = {"列名", "显示名", "类型", "说明", "默认值"};
    Ref<UIInput>* inputs[] = {&s->newPanelTitName, &s->newPanelShowName, &s->newPanelType, &s->newPanelMsg,
                              &s->newPanelMRValue};
    const char* names[] = {"newPanelTitName", "newPanelShowName", "newPanelType", "newPanelMsg",
                           "newPanelMRValue"};
    for (int i = 0; i < 5; ++i) {
        // The five fields lie 46 apart, from 190 down to 6. The table popup below continues the
        // step at -40, so a sixth field would land on it.
        const float y = 190 - 46.0f * static_cast<float>(i);
        caption(np, captions[i], px, y);
        *inputs[i] = SceneKit::Input(np, names[i], {pix, y, 0}, 400);
    }
    s->newPanelType->defaultText = "0 int，1 string，2 int[]，3 int[][]";
    caption(np, "引用表", px, -40);
    s->newPanelBiaoName = SceneKit::Popup(np, "newPanelBiaoName", {pix, -40, 0}, 400);
    s->newPanelIsMust = SceneKit::Toggle(np, "newPanelIsMust", {-260, -95, 0}, "显示列", 100);
    s->newPanelIsKey = SceneKit::Toggle(np, "newPanelIsKey", {-90, -95, 0}, "主键", 100);
    s->newPanelIsMore = SceneKit::Toggle(np, "newPanelIsMore", {80, -95, 0}, "多个引用", 120);
    s->newPanelOkBtn = SceneKit::Button(np, "newPanelOkBtn", {-90, -220, 0}, "确定", 140, 40);
    s->newPanelCloseBtn = SceneKit::Button(np, "newPanelCloseBtn", {90, -220, 0}, "取消", 140, 40);

    // The value-list panel.
    GameObject* tp = SceneKit::ModalPanel(root, "typePanel", 760, 640, "类型",
                                          SceneKit::Extent(screenWidth, screenHeight));
    s->typePanel = tp;
    // Relies on the panel having a child called Title that carries a label; openTypePanel changes
    // its text for each kind of list.
    s->typePanelTitle = tp->FindChild("Title")->GetComponent<UILabel>();
    auto [typeScroll, typeGrid] = scrollList(tp, "typePanelView", {-350, 240, 0}, 700, 440, 44, 21);
    s->typePanelView = typeScroll;
    s->typePanelGrid = typeGrid;
    s->typePanelOkBtn = SceneKit::Button(tp, "typePanelOkBtn", {-90, -265, 0}, "确定", 140, 40);
    s->typePanelCloseBtn = SceneKit::Button(tp, "typePanelCloseBtn", {90, -265, 0}, "取消", 140, 40);

    s->mask = SceneKit::Mask(root, SceneKit::Extent(screenWidth, screenHeight), "正在保存…");
    s->toast = SceneKit::Toast(root, SceneKit::Extent(screenWidth, screenHeight));
    s->messageLabel =
        SceneKit::Label(go, "messageLabel", {-780, -390, 0}, "", 18, 1560, 30, SceneKit::ErrorColor);
    s->messageLabel->SetOverflow(UILabel::Overflow::ShrinkContent);
    return s;
}

void CreatTempScene::Start() {
    typeBtn->onClick = [this] { openTypePanel(0); };
    childTypeBtn->onClick = [this] { openTypePanel(1); };
    newBtn->onClick = [this] { openNewPanel(); };
    creatBtn->onClick = [this] { creatBtnHandler(); };
    backBtn->onClick = [this] { backBtnHandler(); };
    closeBtn->onClick = [] { SceneKit::Quit(); };
    newPanelOkBtn->onClick = [this] { newPanelOk(); };
    newPanelCloseBtn->onClick = [this] { clearNewPanel(); };
    typePanelOkBtn->onClick = [this] { typePanelOk(); };
    typePanelCloseBtn->onClick = [this] { closeTypePanel(); };
    // From here on a change of the popup, also one made by code, can reach onTableChosen. Code
    // that only displays a value therefore sets m_showingTable around it.
    newPanelBiaoName->onChange = [this] { onTableChosen(); };
    newPanel->SetActive(false);
    typePanel->SetActive(false);
    mask->SetActive(false);
    // The list as the file has it: saving writes the whole list, so it must hold every
    // template of the file, also when this scene is the first to run.
    TxtMain::TEMPJSONLIST.clear();
    TxtMain::readFile();
    // The empty first entry lets the user choose no table. The others are display names, which
    // onTableChosen turns back into table names.
    newPanelBiaoName->items = {""};
    for (const XMLTempVO& vo : TxtMain::TEMPJSONLIST)
        newPanelBiaoName->items.push_back(vo.showName);
    // Has to follow readFile, because load looks for the template in that list.
    load();
}

// The text goes to the toast and to messageLabel, where it stands until another refusal replaces
// it.
void CreatTempScene::refuse(const std::string& text) {
    messageLabel->SetText(text);
    toast->Show(text);
}

// Waits in two stages after a save: first for isCreat, which the delayed call in creatBtnHandler
// sets, then for the list file to be there. While either is missing, the next Update tries again.
void CreatTempScene::Update() {
    if (!isCreat)
        return;
    // With an error code, exists does not throw on a file system error; the file then counts as
    // not there yet.
    std::error_code ec;
    if (!std::filesystem::exists(TxtMain::filePath(), ec))
        return;
    // Reset before the request, so that a further Update does not ask for the same scene change
    // again.
    isCreat = false;
    // An empty name makes a later load start a new template instead of opening this one again.
    CreatTemp::TEMPNAME = "";
    SceneChange::Request("TxtMain");
}

// Resets the edited template and decides isChange, which tells the later steps whether the
// template is already in the list. It controls the question before column changes, the test for
// duplicate names and the way saveTemplate is called.
void CreatTempScene::load() {
    xmlTempVO = XMLTempVO{};
    isChange = false;
    if (!CreatTemp::TEMPNAME.empty()) {
        const auto& list = TxtMain::TEMPJSONLIST;
        const auto it = std::find_if(list.begin(), list.end(),
                                     [](const XMLTempVO& t) { return t.tempName == CreatTemp::TEMPNAME; });
        if (it != list.end()) {
            xmlTempVO = *it;
            isChange = true;
        } else {
            // The empty template and isChange false stay as set above, so a save from here adds a
            // template, and creatBtnHandler does not use the name that was not found.
            refuse(fmt::format("{}：没有名为“{}”的模板，正在新建模板", TxtMain::filePath(),
                               CreatTemp::TEMPNAME));
        }
    }
    showForm();
    showTitList();
}

// Fills the form only. The columns and both value maps have no field here and stay in xmlTempVO
// until a panel or a row button changes them.
void CreatTempScene::showForm() {
    tempName->SetValue(xmlTempVO.tempName);
    showName->SetValue(xmlTempVO.showName);
    typeName->SetValue(xmlTempVO.typeName);
    typeNum->SetValue(std::to_string(xmlTempVO.typeNum));
    childTypeName->SetValue(xmlTempVO.childTypeName);
    childTypeNum->SetValue(xmlTempVO.childTypeNum);
    isCreatCode->Set(xmlTempVO.isCreatCode == 1);
    isCreatType->Set(xmlTempVO.isCreatType == 1);
    isCreatChildType->Set(xmlTempVO.isCreatChildType == 1);
}

// Rebuilds all rows from titleList instead of moving single ones: each button holds the index of
// its row, and a swap or an erase would leave those indices pointing at other columns.
void CreatTempScene::showTitList() {
    // The old rows have to be gone before the new ones are added under the same grid, or
    // Reposition would lay out both sets.
    for (auto& row : titRows)
        if (row)
            Object::DestroyImmediate(row->gameObject());
    titRows.clear();
    for (size_t i = 0; i < xmlTempVO.titleList.size(); ++i) {
        const TitleVO& tit = xmlTempVO.titleList[i];
        GameObject* row = SceneKit::Child(grid.Get(), fmt::format("titObj{}", i));
        // The row's origin is its left end, at the grid's origin.
        GameObject* body = SceneKit::Child(row, "body");
        // The background measures 1016 by 40, which leaves a gap of 6 between rows 46 apart; odd
        // and even rows differ in shade.
        WidgetKit::Sprite(body, kListWidth - 4, static_cast<int>(kRowHeight) - 6,
                          i % 2 ? Color(0.2f, 0.22f, 0.28f, 1) : Color(0.23f, 0.26f, 0.33f, 1), 1,
                          UIWidget::Left);
        // Lets the user scroll the list by dragging on a row, not only beside it.
        body->AddComponent<UIDragScrollView>();
        auto* obj = row->AddComponent<TitObjClass>();
        obj->titName = SceneKit::Label(body, "titName", {10, 0, 0}, tit.titName, 18, 190);
        obj->titShowName = SceneKit::Label(body, "titShowName", {210, 0, 0}, tit.showTitName, 18, 190);
        obj->titMsg =
            SceneKit::Label(body, "titMsg", {410, 0, 0}, tit.msg, 16, 330, 32, SceneKit::DimTextColor);
        for (auto* l : {obj->titName.Get(), obj->titShowName.Get(), obj->titMsg.Get()})
            l->SetOverflow(UILabel::Overflow::ShrinkContent);
        // Captured by value, so every button keeps the number its row had when it was built.
        const int index = static_cast<int>(i);
        obj->upBtn = SceneKit::Button(body, "upBtn", {770, 0, 0}, "上移", 62, 32, 16);
        obj->downBtn = SceneKit::Button(body, "downBtn", {836, 0, 0}, "下移", 62, 32, 16);
        obj->changeBtn = SceneKit::Button(body, "changeBtn", {902, 0, 0}, "修改", 62, 32, 16);
        obj->deleteBtn = SceneKit::Button(body, "deleteBtn", {968, 0, 0}, "删除", 62, 32, 16);
        obj->upBtn->onClick = [this, index] { upTit(index); };
        obj->downBtn->onClick = [this, index] { downTit(index); };
        obj->changeBtn->onClick = [this, index] { changeTit(index); };
        obj->deleteBtn->onClick = [this, index] { deleteTit(index); };
        titRows.push_back(obj);
    }
    auto* layout = grid->GetComponent<UIGrid>();
    // Places the rows at once, so that the bounds check below works with their final positions.
    layout->Reposition();
    layout->repositionNow = true;
    // A shorter list must not stay scrolled past its end.
    gridView->RestrictWithinBounds();
}

// The order matters beyond the display, since mustTitName and keyTitName take the last flagged
// column. Row 0 has nothing above it and is left alone.
void CreatTempScene::upTit(int index) {
    auto& list = xmlTempVO.titleList;
    if (index <= 0 || index >= static_cast<int>(list.size()))
        return;
    std::swap(list[index], list[index - 1]);
    showTitList();
}

void CreatTempScene::downTit(int index) {
    auto& list = xmlTempVO.titleList;
    // The last row has nothing below it: with three columns, index 2 gives 3 >= 3 and returns.
    if (index < 0 || index + 1 >= static_cast<int>(list.size()))
        return;
    std::swap(list[index], list[index + 1]);
    showTitList();
}

// Asks before a change that loses or changes values the table file holds; true to go on.
bool CreatTempScene::confirmColumnChange(const TitleVO& old, const TitleVO* changed) {
    // A new template is not in the list yet, so there is no question to ask about its columns.
    if (!isChange)
        return true;
    const std::string question = CreatTemp::columnChangeQuestion(CreatTemp::TEMPNAME, old, changed);
    // An empty question means that there is nothing to ask, and no dialog opens then. Otherwise
    // only an explicit yes lets the change go on, so a dialog that could not be shown stops it. A
    // null changed stands for deleting the column.
    return question.empty() || FileDialogs::Current().Confirm(changed ? "修改列" : "删除列", question);
}

void CreatTempScene::deleteTit(int index) {
    auto& list = xmlTempVO.titleList;
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    // Asked while the column is still in the list, because the question is made from its old
    // description.
    if (!confirmColumnChange(list[static_cast<size_t>(index)], nullptr))
        return;
    list.erase(list.begin() + index);
    showTitList();
}

// clearNewPanel also hides the panel, so the panel is shown last. With titIndex -1 newPanelOk
// appends a column instead of replacing one.
void CreatTempScene::openNewPanel() {
    clearNewPanel();
    isChangeTit = false;
    titIndex = -1;
    newPanel->SetActive(true);
}

void CreatTempScene::changeTit(int index) {
    if (index < 0 || index >= static_cast<int>(xmlTempVO.titleList.size()))
        return;
    // Has to run before the index is stored, as it resets isChangeTit and titIndex as well as the
    // fields.
    clearNewPanel();
    const TitleVO& tit = xmlTempVO.titleList[index];
    isChangeTit = true;
    titIndex = index;
    newPanelTitName->SetValue(tit.titName);
    newPanelShowName->SetValue(tit.showTitName);
    newPanelType->SetValue(std::to_string(tit.type));
    newPanelMsg->SetValue(tit.msg);
    newPanelMRValue->SetValue(tit.mrValue);
    newPanelIsMust->Set(tit.isMust == 1);
    newPanelIsMore->Set(tit.isMore == 1);
    newPanelIsKey->Set(tit.isKey == 1);
    // The popup works with display names while the column stores a table name. shown stays empty
    // when no template has that table name.
    std::string shown;
    for (const XMLTempVO& vo : TxtMain::TEMPJSONLIST)
        if (vo.tempName == tit.biaoName) {
            shown = vo.showName;
            break;
        }
    // Setting the popup may call onTableChosen, which would replace the reference by a lookup
    // through the display name; the flag makes it return early.
    m_showingTable = true;
    newPanelBiaoName->SetValue(shown);
    m_showingTable = false;
    // The reference itself, also when another table shares its display name or no
    // template has that name any more.
    biaoNameStr = tit.biaoName;
    newPanel->SetActive(true);
}

// Turns the chosen display name into the table name that newPanelOk stores.
void CreatTempScene::onTableChosen() {
    if (m_showingTable)
        return;
    const std::string& item = newPanelBiaoName->Value();
    // Cleared first, so the empty entry and a name without a match leave no reference. The loop
    // has no break: when templates share a display name, the last of them is taken.
    biaoNameStr.clear();
    if (!item.empty())
        for (const XMLTempVO& vo : TxtMain::TEMPJSONLIST)
            if (vo.showName == item)
                biaoNameStr = vo.tempName;
    Log::Info("Selection: " + item);
}

// Returns true only when the column was stored. A bad type code or a declined question leaves
// titleList unchanged and the panel open.
bool CreatTempScene::newPanelOk() {
    const std::optional<int32_t> parsed = wholeNumber(newPanelType->Value());
    if (!parsed) {
        refuse(fmt::format("列类型“{}”不是整数（{}）", newPanelType->Value(), kColumnTypeNames));
        return false;
    }
    // Any other code generates a field without a type, which does not compile.
    if (!IsColumnType(*parsed)) {
        refuse(fmt::format("列类型 {} 不在 {} 之中", *parsed, kColumnTypeNames));
        return false;
    }
    TitleVO tit;
    tit.titName = newPanelTitName->Value();
    tit.showTitName = newPanelShowName->Value();
    tit.type = *parsed;
    tit.msg = newPanelMsg->Value();
    tit.mrValue = newPanelMRValue->Value();
    tit.isMust = newPanelIsMust->Value() ? 1 : 0;
    tit.isMore = newPanelIsMore->Value() ? 1 : 0;
    tit.isKey = newPanelIsKey->Value() ? 1 : 0;
    // Taken from biaoNameStr and not from the popup, which holds only a display name. This way an
    // untouched reference survives an edit, even if its template is gone.
    tit.biaoName = biaoNameStr;
    auto& list = xmlTempVO.titleList;
    // The index must still fit the list; if it does not, the column is appended instead of
    // replacing another one.
    const bool changing = isChangeTit && titIndex >= 0 && titIndex < static_cast<int>(list.size());
    // A refused change keeps the panel open with what was typed.
    if (changing && !confirmColumnChange(list[static_cast<size_t>(titIndex)], &tit))
        return false;
    if (changing)
        list[titIndex] = std::move(tit);
    else
        list.push_back(std::move(tit));
    // The file is not written here: the change stays in xmlTempVO until the template is saved.
    showTitList();
    clearNewPanel();
    return true;
}

// Serves three cases: cancelling, tidying up after a stored column, and resetting the panel before
// it opens. It hides the panel, so the openers call it first and show the panel afterwards.
void CreatTempScene::clearNewPanel() {
    for (UIInput* input : {newPanelTitName.Get(), newPanelShowName.Get(), newPanelType.Get(),
                           newPanelMsg.Get(), newPanelMRValue.Get()})
        input->SetValue("");
    for (UIToggle* toggle : {newPanelIsMust.Get(), newPanelIsMore.Get(), newPanelIsKey.Get()})
        toggle->Set(false);
    // Guarded as in changeTit, so that emptying the popup is not treated as a choice of the user.
    m_showingTable = true;
    newPanelBiaoName->SetValue("");
    m_showingTable = false;
    biaoNameStr = "";
    isChangeTit = false;
    titIndex = -1;
    newPanel->SetActive(false);
}

// The member type decides which kind of row is made, so it has to be set before the call. For type
// 0 the argument pk is not used.
GameObject* CreatTempScene::addTypeRow(const std::string& pk, const std::string& k, const std::string& v) {
    // The panel shows one kind at a time, and clearTypeRows empties both lists before it is
    // filled, so the sum is the number of rows added so far. It gives the row its name and its
    // shade.
    const size_t n = typeRows.size() + childTypeRows.size();
    GameObject* row = SceneKit::Child(typePanelGrid.Get(), fmt::format("typeObj{}", n));
    GameObject* body = SceneKit::Child(row, "body");
    WidgetKit::Sprite(body, 696, 40, n % 2 ? Color(0.2f, 0.22f, 0.28f, 1) : Color(0.23f, 0.26f, 0.33f, 1), 1,
                      UIWidget::Left);
    body->AddComponent<UIDragScrollView>();
    if (type == 0) {
        auto* obj = row->AddComponent<TypeObjClass>();
        obj->k = SceneKit::Input(body, "k", {160, 0, 0}, 260);
        obj->v = SceneKit::Input(body, "v", {480, 0, 0}, 360);
        obj->k->SetValue(k);
        obj->v->SetValue(v);
        typeRows.push_back(obj);
    } else {
        auto* obj = row->AddComponent<ChildTypeObjClass>();
        obj->pk = SceneKit::Input(body, "pk", {110, 0, 0}, 200);
        obj->k = SceneKit::Input(body, "k", {330, 0, 0}, 200);
        obj->v = SceneKit::Input(body, "v", {560, 0, 0}, 240);
        obj->pk->SetValue(pk);
        obj->k->SetValue(k);
        obj->v->SetValue(v);
        childTypeRows.push_back(obj);
    }
    return row;
}

// Does all checks before it touches the rows, so a refused call changes neither the panel nor
// type. which 0 edits the type values, 1 the child values.
bool CreatTempScene::openTypePanel(int which) {
    UIToggle* toggle = which == 0 ? isCreatType.Get() : isCreatChildType.Get();
    if (!toggle->Value()) {
        refuse(which == 0 ? "先勾选“类型列”" : "先勾选“子类型列”");
        return false;
    }
    // Read from the form and not from xmlTempVO, so a number just typed works before saving. The
    // child list needs it too, as the number of types that must each have a child count.
    const std::optional<int32_t> count = wholeNumber(typeNum->Value());
    if (!count) {
        refuse(fmt::format("类型数量“{}”不是整数", typeNum->Value()));
        return false;
    }
    std::vector<int32_t> childCounts;
    // 64 bits wide because child counts are added up: two counts of 2000000000 make 4000000000,
    // which an int32_t cannot hold.
    int64_t rows = std::max(*count, 0);
    if (which == 1) {
        const std::vector<std::string> parts = splitCommas(childTypeNum->Value());
        rows = 0;
        for (int32_t t = 0; t < *count; ++t) {
            // Each type needs its own number. With a type count of 3 and "2,3" the third has no
            // part, so the text names number 3 of 3. Numbers beyond the type count are ignored.
            const std::optional<int32_t> n =
                t < static_cast<int32_t>(parts.size()) ? wholeNumber(parts[t]) : std::nullopt;
            if (!n) {
                refuse(fmt::format("子类型数量“{}”：第 {} 个（共 {} 个）不是整数", childTypeNum->Value(),
                                   t + 1, *count));
                return false;
            }
            // A negative number counts as 0, so it cannot lower the sum and hide a list that is
            // too long. With two types, "2,3" gives 5 rows and "-4,3" gives 3.
            childCounts.push_back(std::max(*n, 0));
            rows += childCounts.back();
        }
    }
    // Tested before any row is created, so a mistyped large number does not build a huge list.
    if (rows > MaxValueRows) {
        refuse(fmt::format("要求 {} 行，值列表最多 {} 行", rows, MaxValueRows));
        return false;
    }
    clearTypeRows();
    // Set before the rows are added, since addTypeRow and later typePanelOk choose the kind of row
    // by it.
    type = which;
    if (which == 0) {
        typePanelTitle->SetText("类型（值 — 显示名）");
        // Rows are filled in the order of the map, and rows beyond its entries stay blank. Entries
        // beyond the count get no row, and typePanelOk keeps only what the rows hold: with three
        // entries and a count of 2, OK drops the third.
        auto entry = xmlTempVO.typeDic.begin();
        for (int32_t t = 0; t < *count; ++t) {
            if (entry != xmlTempVO.typeDic.end()) {
                addTypeRow("", entry->first, entry->second);
                ++entry;
            } else {
                addTypeRow("", "", "");
            }
        }
    } else {
        typePanelTitle->SetText("子类型（类型值 — 子类型值 — 显示名）");
        for (int32_t t = 0; t < *count; ++t) {
            // The parent is found by position: group t belongs to entry t of childTypeDic. The
            // size is compared first because begin() + t must not go past the end.
            const auto parent = static_cast<size_t>(t) < xmlTempVO.childTypeDic.size()
                                    ? xmlTempVO.childTypeDic.begin() + t
                                    : xmlTempVO.childTypeDic.end();
            for (int32_t i = 0; i < childCounts[t]; ++i) {
                if (parent == xmlTempVO.childTypeDic.end()) {
                    addTypeRow("", "", "");
                    continue;
                }
                const TypeDic& inner = parent->second;
                if (static_cast<size_t>(i) < inner.size()) {
                    const auto& child = *(inner.begin() + i);
                    addTypeRow(parent->first, child.first, child.second);
                } else {
                    // There are more rows than stored children here; the type value is filled in
                    // already, so the user adds only the child value and its display name.
                    addTypeRow(parent->first, "", "");
                }
            }
        }
    }
    // The rows are placed and the panel is shown before the view is reset, so that it starts at
    // the top of the new rows.
    typePanelGrid->GetComponent<UIGrid>()->Reposition();
    typePanel->SetActive(true);
    typePanelView->ResetPosition();
    return true;
}

void CreatTempScene::typePanelOk() {
    // A row left empty adds nothing: the panel offers more rows than are filled.
    if (type == 0) {
        TypeDic dic;
        // The map is built anew from the rows, so a row emptied by the user removes its entry. A
        // row with only one field filled is kept.
        for (const auto& row : typeRows)
            if (!row->k->Value().empty() || !row->v->Value().empty())
                dic[row->k->Value()] = row->v->Value();
        xmlTempVO.typeDic = std::move(dic);
    } else {
        ChildTypeDic dic;
        // Rows are grouped by the text in pk, so changing that text moves the child value to
        // another type value.
        for (const auto& row : childTypeRows)
            if (!row->pk->Value().empty() || !row->k->Value().empty() || !row->v->Value().empty())
                dic[row->pk->Value()][row->k->Value()] = row->v->Value();
        xmlTempVO.childTypeDic = std::move(dic);
    }
    // Destroys the input rows, so it comes only after their values have been read.
    closeTypePanel();
}

// Clears both lists, because the rows left over may belong to the other kind than the one about to
// open. References whose object is already gone are skipped.
void CreatTempScene::clearTypeRows() {
    for (auto& row : typeRows)
        if (row)
            Object::DestroyImmediate(row->gameObject());
    for (auto& row : childTypeRows)
        if (row)
            Object::DestroyImmediate(row->gameObject());
    typeRows.clear();
    childTypeRows.clear();
}

// On cancel this is all that happens: xmlTempVO keeps the maps it had before the panel opened.
void CreatTempScene::closeTypePanel() {
    clearTypeRows();
    typePanel->SetActive(false);
}

// Returns true only when the template was saved. The steps run from cheap to final: read the
// count, merge the form, check the folder, check the name, then save.
bool CreatTempScene::creatBtnHandler() {
    const std::optional<int32_t> count = wholeNumber(typeNum->Value());
    if (!count) {
        refuse(fmt::format("类型数量“{}”不是整数；未保存", typeNum->Value()));
        return false;
    }
    // The copy brings along the columns and the value maps, and the form fields go over it.
    // Working on a copy keeps xmlTempVO as it was when the save is refused.
    XMLTempVO vo = xmlTempVO;
    vo.tempName = tempName->Value();
    vo.showName = showName->Value();
    vo.typeName = typeName->Value();
    vo.typeNum = *count;
    vo.childTypeName = childTypeName->Value();
    vo.childTypeNum = childTypeNum->Value();
    vo.isCreatCode = isCreatCode->Value() ? 1 : 0;
    vo.isCreatType = isCreatType->Value() ? 1 : 0;
    vo.isCreatChildType = isCreatChildType->Value() ? 1 : 0;
    // A chosen folder that is gone (an unplugged drive) is not made again here; only the
    // default folder, never chosen, is made by the first save.
    const std::string problem = EditorMain::workFolderProblem(EditorMain::WORKURL);
    // Depends on the exact wording that workFolderProblem returns, so changing that text there
    // would block the first save.
    const bool firstUse = problem == "does not exist" && !Prefs::HasKey("work_url");
    if (!problem.empty() && !firstUse) {
        refuse(fmt::format("{}：{}；未保存（请在启动界面选择工作目录）", EditorMain::WORKURL,
                           EditorMain::problemInChinese(problem)));
        return false;
    }
    // Two templates of one name would share one table file and one class.
    const std::string editing = isChange ? CreatTemp::TEMPNAME : std::string();
    for (const XMLTempVO& other : TxtMain::TEMPJSONLIST)
        if (other.tempName == vo.tempName && other.tempName != editing) {
            refuse(fmt::format("{}：已有名为“{}”的模板；未保存", TxtMain::filePath(), vo.tempName));
            return false;
        }
    // Created before saveTemplate runs, because its lines are read after a failed save.
    SceneKit::ErrorLines errors;
    const bool saved = CreatTemp::saveTemplate(vo, isChange);
    // Looked up by comparing all fields and not taken from saved, since a save can fail after the
    // list has already received the template.
    const bool listed = std::find(TxtMain::TEMPJSONLIST.begin(), TxtMain::TEMPJSONLIST.end(), vo) !=
                        TxtMain::TEMPJSONLIST.end();
    if (listed) {
        // The list holds it now: saving again changes this entry instead of adding one.
        xmlTempVO = vo;
        isChange = true;
        CreatTemp::TEMPNAME = vo.tempName;
    }
    if (!saved) {
        const std::string lines = errors.Text("");
        // The most exact reason wins: the refusal text of saveTemplate, then the collected error
        // lines, then a plain "not saved".
        refuse(!CreatTemp::lastRefusal.empty() ? CreatTemp::lastRefusal
               : lines.empty()                 ? "未保存"
                                               : lines + "；未保存");
        return false;
    }
    mask->SetActive(true);
    // Only sets the flag after the delay; the scene change itself is left to Update, which also
    // waits for the file.
    Invoke(
        "creat", [this] { isCreat = true; }, 3);
    return true;
}

// Unsaved edits exist only in the form and in xmlTempVO, so leaving here drops them without a
// question.
void CreatTempScene::backBtnHandler() {
    CreatTemp::TEMPNAME = "";
    SceneChange::Request("TxtMain");
}

} // namespace CoolFramework
