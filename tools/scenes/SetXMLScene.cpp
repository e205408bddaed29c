/*
 * Builds and runs the editor for the rows of one table: a filtered row list on the left and one
 * editor per column on the right. The data lives in the table member, and the scene passes
 * filters, selection and edited values to it and redraws from it. The list uses a small pool of
 * row buttons, mapped through m_shown from a place in the list to a row's index in
 * table.itemDicList. A save or delete raises the mask, and a task reloads the table a second later
 * and lowers it. Removing or changing the template goes through the password panel first.
 */
#include "tools/scenes/SetXMLScene.h"

#include "tools/CreatTemp.h"
#include "tools/TableDataError.h"
#include "tools/TxtMain.h"
#include "tools/dialogs/FileDialogs.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SceneKit.h"
#include "tools/scenes/SetXMLSceneTitObj.h"

#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/InputEvent.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIDragScrollView.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIPopupList.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIWrapContent.h"
#include "engine/ui/WidgetKit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

using namespace engine;

namespace CoolFramework {
namespace {

constexpr const char* kAll = "all";
const Color kRowColor{0.86f, 0.89f, 0.95f, 1};
const Color kAccentColor{0.35f, 0.62f, 1, 1};
const Color kRowTextColor{0.08f, 0.09f, 0.12f, 1};
const Color kFaultTextColor{0.72f, 0.1f, 0.08f, 1}; // a row the table check finds a fault in
constexpr int kListWidth = 380;
constexpr int kFieldHeight = 44;
constexpr int kMultiFieldHeight = 84;
constexpr int kBarWidth = 12;
constexpr int kWheelRows = 3; // rows one wheel notch scrolls

void Show(const Ref<UIButton>& button, bool shown) {
    if (button)
        button->gameObject()->SetActive(shown);
}

// How far the content of sv is scrolled down, in UI units.
float ScrolledBy(UIScrollView* sv) {
    // The clip offset goes toward negative y as the list moves down, hence the sign: an offset of
    // -120 means scrolled by 120.
    return -sv->Panel()->ClipOffset().y;
}

float ViewHeight(UIScrollView* sv) {
    // The clip region holds the centre in x and y and the size in z and w, so w is the height;
    // showTitObjList reads the width from z.
    return sv->Panel()->FinalClipRegion().w;
}

// A scrolling list over a dark back, its top-left corner at `at`.
UIScrollView* ListArea(GameObject* parent, const std::string& name, Vector3 at, int w, int h, int depth) {
    WidgetKit::Sprite(SceneKit::Child(parent, name + "Back", at), w, h, Color(0.08f, 0.09f, 0.12f, 1), 0,
                      UIWidget::TopLeft);
    return SceneKit::ScrollArea(parent, name, at, w, h, depth);
}

} // namespace

SetXMLScene::Built SetXMLScene::Create(int screenWidth, int screenHeight) {
    Built built;
    built.ui = SceneKit::Root("SetXMLRoot", screenWidth, screenHeight);
    GameObject* root = built.ui.root;
    // Laid out on the screen in UI units: the whole window from 1600 x 900 up, the
    // design scaled down below that.
    const Vector2 extent = SceneKit::Extent(screenWidth, screenHeight);
    const int width = static_cast<int>(extent.x), height = static_cast<int>(extent.y);
    const float left = -extent.x / 2, right = extent.x / 2;
    const float top = extent.y / 2, bottom = -extent.y / 2;
    // The scene's component starts once its references are set.
    GameObject* sceneGo = SceneKit::Child(root, "SetXML");
    sceneGo->SetActive(false);
    auto* scene = sceneGo->AddComponent<SetXMLScene>();
    scene->ui = built.ui;
    built.scene = scene;

    scene->titleLabel =
        SceneKit::Label(sceneGo, "titleLabel", {left + 20, top - 32, 0}, "", 24, width - 700, 40);
    scene->titleLabel->SetOverflow(UILabel::Overflow::ShrinkContent);
    scene->changeBtn = SceneKit::Button(sceneGo, "changeBtn", {right - 530, top - 32, 0}, "修改模板", 140);
    scene->deleteBtn = SceneKit::Button(sceneGo, "deleteBtn", {right - 380, top - 32, 0}, "删除模板", 140);
    scene->backBtn = SceneKit::Button(sceneGo, "backBtn", {right - 230, top - 32, 0}, "返回", 140);
    scene->closeBtn = SceneKit::Button(sceneGo, "closeBtn", {right - 80, top - 32, 0}, "关闭", 140);

    SceneKit::Label(sceneGo, "typeCaption", {left + 20, top - 82, 0}, "类型", 18, 50, 34,
                    SceneKit::DimTextColor);
    scene->typeListObj = SceneKit::Popup(sceneGo, "typeListObj", {left + 165, top - 82, 0}, 180);
    SceneKit::Label(sceneGo, "childTypeCaption", {left + 270, top - 82, 0}, "子类型", 18, 70, 34,
                    SceneKit::DimTextColor);
    scene->childTypeListObj = SceneKit::Popup(sceneGo, "childTypeListObj", {left + 430, top - 82, 0}, 180);
    SceneKit::Label(sceneGo, "searchCaption", {left + 540, top - 82, 0}, "搜索", 18, 50, 34,
                    SceneKit::DimTextColor);
    scene->searchInput = SceneKit::Input(sceneGo, "searchInput", {left + 690, top - 82, 0}, 190);
    scene->searchInput->defaultText = "键或名称";
    scene->jumpInput = SceneKit::Input(sceneGo, "jumpInput", {left + 850, top - 82, 0}, 110);
    scene->jumpInput->defaultText = "键";
    scene->jumpBtn = SceneKit::Button(sceneGo, "jumpBtn", {left + 950, top - 82, 0}, "跳转", 80);
    scene->prevFaultBtn =
        SceneKit::Button(sceneGo, "prevFaultBtn", {left + 1065, top - 82, 0}, "上一个错误", 130);
    scene->nextFaultBtn =
        SceneKit::Button(sceneGo, "nextFaultBtn", {left + 1205, top - 82, 0}, "下一个错误", 130);
    scene->faultLabel = SceneKit::Label(sceneGo, "faultLabel", {left + 1280, top - 82, 0}, "", 16,
                                        std::max(100, width - 1300), 34, SceneKit::ErrorColor);
    scene->faultLabel->SetOverflow(UILabel::Overflow::ShrinkContent);

    // The row list: a few row buttons the wrap content moves along as the list scrolls.
    const int listHeight = std::max(RowHeight * 3, height - 260);
    UIScrollView* list = ListArea(sceneGo, "itemTable", {left + 10, top - 110, 0}, kListWidth, listHeight, 1);
    scene->itemTable = list;
    list->scrollWheelFactor = static_cast<float>(RowHeight * kWheelRows);
    // This invisible sprite stands for the whole list. showList stretches it to the height of all
    // shown rows, so the scroll range covers rows that have no button at the moment, and as a
    // raycast target it takes drags that miss a button.
    UISprite* span =
        WidgetKit::Sprite(SceneKit::Child(list->gameObject(), "itemSpan", {kListWidth / 2.0f, 0, 0}),
                          kListWidth, RowHeight, Color::Clear(), 0, UIWidget::Top);
    span->SetRaycastTarget(true);
    span->gameObject()->AddComponent<UIDragScrollView>()->SetScrollView(list);
    scene->itemSpan = span;
    GameObject* wrapGo =
        SceneKit::Child(list->gameObject(), "itemWrap", {kListWidth / 2.0f, -RowHeight / 2.0f, 0});
    auto* wrap = wrapGo->AddComponent<UIWrapContent>();
    wrap->itemSize = RowHeight;
    // fillRow alone decides whether a row button is active, so the wrap content must not switch
    // buttons on and off as well.
    wrap->cullContent = false;
    scene->itemWrap = wrap;
    // Three buttons more than fit whole: a view exactly ten rows high gets 13. resetRows places
    // one above the first row in view, and the others cover a row cut off at the bottom and a
    // spare.
    const int pool = listHeight / RowHeight + 3;
    for (int i = 0; i < pool; ++i) {
        GameObject* row =
            SceneKit::Child(wrapGo, fmt::format("itemObj{}", i), {0, -static_cast<float>(i * RowHeight), 0});
        auto* btn = row->AddComponent<BtnClass>();
        // The selected row's face is half transparent over an accent, so it shows tinted.
        WidgetKit::Sprite(SceneKit::Child(row, "accent"), kListWidth - 8, RowHeight - 4, kAccentColor, 2);
        btn->ban = WidgetKit::Sprite(row, kListWidth - 8, RowHeight - 4, kRowColor, 3);
        btn->label = SceneKit::Label(row, "label", {-kListWidth / 2.0f + 14, 0, 0}, "", 18, kListWidth - 28,
                                     RowHeight, kRowTextColor, UIWidget::Left, 4);
        btn->label->SetOverflow(UILabel::Overflow::ClampContent);
        row->AddComponent<UIButton>();
        row->AddComponent<UIDragScrollView>()->SetScrollView(list);
        row->SetActive(false);
    }
    // Its scroll bar, above the list's panel.
    GameObject* barGo = SceneKit::Child(sceneGo, "itemBarPanel");
    barGo->AddComponent<UIPanel>()->SetDepth(3);
    const float barHeight = static_cast<float>(listHeight);
    scene->itemBar = WidgetKit::ScrollBar(barGo, "itemBar", {left + 12 + kListWidth, top - 110, 0}, kBarWidth,
                                          listHeight, {.color = Color(0.2f, 0.22f, 0.28f, 1), .depth = 1},
                                          {.color = Color(0.6f, 0.65f, 0.75f, 1), .depth = 2},
                                          {static_cast<float>(kBarWidth), barHeight},
                                          UIProgressBar::FillDirection::TopToBottom, UIWidget::TopLeft);
    list->SetVerticalScrollBar(scene->itemBar.Get());
    scene->countLabel = SceneKit::Label(sceneGo, "countLabel", {left + 14, top - 124 - listHeight, 0}, "", 16,
                                        kListWidth, 26, SceneKit::DimTextColor);
    scene->addBtn = SceneKit::Button(sceneGo, "addBtn", {left + 65, bottom + 85, 0}, "添加", 110);
    scene->deleteItembtn =
        SceneKit::Button(sceneGo, "deleteItembtn", {left + 185, bottom + 85, 0}, "删除", 110);
    scene->undoBtn = SceneKit::Button(sceneGo, "undoBtn", {left + 305, bottom + 85, 0}, "撤销", 110);

    // The field list.
    const float fieldsLeft = left + kListWidth + 30;
    const int fieldsWidth = static_cast<int>(right - fieldsLeft) - 20;
    UIScrollView* fields =
        ListArea(sceneGo, "msgTable", {fieldsLeft, top - 110, 0}, fieldsWidth, listHeight, 2);
    scene->msgTable = fields;
    UISprite* fieldSpan =
        WidgetKit::Sprite(SceneKit::Child(fields->gameObject(), "msgSpan", {fieldsWidth / 2.0f, 0, 0}),
                          fieldsWidth, 4, Color::Clear(), 0, UIWidget::Top);
    fieldSpan->gameObject()->AddComponent<UIDragScrollView>()->SetScrollView(fields);
    scene->msgContent = SceneKit::Child(fields->gameObject(), "msgContent");
    scene->fieldsHint =
        SceneKit::Label(sceneGo, "fieldsHint", {fieldsLeft + fieldsWidth / 2.0f, top - 150, 0},
                        "选择左边的一行来编辑，或点“添加”新建一行", 18, fieldsWidth - 40, 32,
                        SceneKit::DimTextColor, UIWidget::Center, 3);
    scene->saveBtn = SceneKit::Button(sceneGo, "saveBtn", {fieldsLeft + 75, bottom + 85, 0}, "保存", 140);
    scene->copyBtn = SceneKit::Button(sceneGo, "copyBtn", {fieldsLeft + 225, bottom + 85, 0}, "复制", 140);

    scene->messageLabel = SceneKit::Label(sceneGo, "messageLabel", {left + 20, bottom + 35, 0}, "", 18,
                                          width - 40, 30, SceneKit::ErrorColor);
    scene->messageLabel->SetOverflow(UILabel::Overflow::ShrinkContent);

    // The password panel, the busy mask and the toast, above everything else.
    const SceneKit::PasswordPanel password = SceneKit::Password(root, extent);
    scene->passWordPanel = password.panel;
    scene->inputTxt = password.input;
    scene->passWordLine = password.line;
    scene->okBtn = password.ok;
    scene->closePWBtn = password.cancel;
    scene->mask = SceneKit::Mask(root, extent);
    scene->toast = SceneKit::Toast(root, extent);

    wrap->SortBasedOnScrollMovement();
    sceneGo->SetActive(true);
    return built;
}

UICamera* SetXMLScene::Build(int screenWidth, int screenHeight) {
    return Create(screenWidth, screenHeight).ui.uiCamera;
}

// Connects the buttons, reads the templates and the table, then the tables it refers to, and only
// then fills the filters, since the type names come from the template that init() loads. The row
// named by OpenRowKey is selected last, when the list exists.
void SetXMLScene::Start() {
    backBtn->onClick = [] { SceneChange::Request("TxtMain"); };
    closeBtn->onClick = [] { SceneKit::Quit(); };
    addBtn->onClick = [this] { addBtnHandler(); };
    copyBtn->onClick = [this] { copyBtnHandler(); };
    saveBtn->onClick = [this] { saveBtnHandler(); };
    deleteItembtn->onClick = [this] { deleteItembtnHandler(); };
    changeBtn->onClick = [this] { openPassword(1); };
    deleteBtn->onClick = [this] { openPassword(0); };
    okBtn->onClick = [this] { okBtnHandler(); };
    undoBtn->onClick = [this] { undoBtnHandler(); };
    prevFaultBtn->onClick = [this] { stepFault(-1); };
    nextFaultBtn->onClick = [this] { stepFault(1); };
    jumpBtn->onClick = [this] { jumpToKey(jumpInput->Value()); };
    jumpInput->onSubmit = [this] {
        // Leaving the field submits too; only Return jumps.
        if (jumpInput->IsSelected())
            jumpToKey(jumpInput->Value());
    };
    searchInput->onChange = [this] { searchChanged(); };
    closePWBtn->onClick = [this] { closePassword(); };
    for (int i = 0; i < itemWrap->transform()->ChildCount(); ++i) {
        GameObject* row = itemWrap->transform()->GetChild(i)->gameObject();
        Ref<BtnClass> btn = row->GetComponent<BtnClass>();
        // The handler reads the id when clicked rather than capturing it, because a pooled button
        // stands for a different row whenever fillRow reuses it.
        row->GetComponent<UIButton>()->onClick = [this, btn] {
            if (btn)
                selectRow(btn->id);
        };
    }
    // The wrap content counts downward from 0 as the list goes down, so the sign is turned to get
    // a list place: real index -7 is place 7.
    itemWrap->onInitializeItem = [this](GameObject* go, int, int real) { fillRow(go, -real); };
    closePassword();

    // The templates as the file has them, also when this scene is the first to run.
    TxtMain::TEMPJSONLIST.clear();
    TxtMain::readFile();
    init();
    // The referenced tables and the type filter.
    table.setGLDic();
    typeListObj->Clear();
    typeListObj->AddItem(kAll);
    for (const auto& [value, name] : table.xmlTempVO.typeDic)
        typeListObj->AddItem(name);
    typeListObj->SetValue(kAll);
    childTypeListObj->Clear();
    childTypeListObj->AddItem(kAll);
    childTypeListObj->SetValue(kAll);
    // The change handlers are attached after the lists are filled, so setting the first value to
    // "all" does not run the filter code during the set-up.
    typeListObj->onChange = [this] { YourFunction(); };
    childTypeListObj->onChange = [this] { childYourFunction(); };
    // A failure to read the table has already been shown by init(); the reference faults are shown
    // only when there is no such error to overwrite.
    if (table.lastError.empty() && !table.referenceFaults.empty()) {
        std::string text;
        for (const auto& fault : table.referenceFaults)
            text += (text.empty() ? "" : "; ") + fault;
        showMessage(text);
    }
    mask->SetActive(false);
    Show(copyBtn, false);
    Show(saveBtn, false);
    // The row asked for at the start, once.
    static const std::string kNone;
    if (!OpenRowKey.empty() && !table.keyTitName.empty())
        for (size_t i = 0; i < table.itemDicList.size(); ++i)
            if (table.itemDicList[i].Get(table.keyTitName, kNone) == OpenRowKey) {
                selectRow(static_cast<int>(i));
                showList();
                break;
            }
    // Cleared even when no row had the key, so a later visit to the scene does not select a row by
    // a stale request.
    OpenRowKey.clear();
}

void SetXMLScene::Update() {
    // Until the program has changed the scene.
    if (isDelete) {
        SceneChange::Request("TxtMain");
        return;
    }
    // While the mask or the password panel is up, the shortcuts must not change the selection or
    // undo a step under it.
    if (mask->ActiveSelf() || passWordPanel->ActiveSelf())
        return;
    if (UICamera::CtrlKeyPressed(InputKey::Z)) {
        undoBtnHandler();
        return;
    }
    listKeys();
}

// Up/Down, PageUp/PageDown and Home/End move the selection while no text field takes them.
void SetXMLScene::listKeys() {
    if (GameObject* selected = UICamera::SelectedObject(); selected && selected->GetComponent<UIInput>())
        return;
    const int n = static_cast<int>(m_shown.size());
    if (n == 0)
        return;
    // Stays -1 when a new row is being edited or the filters hide the selected one. Every key but
    // End then goes to the first row, since Down computes -1 + 1 = 0.
    int place = -1;
    if (!table.isNew)
        for (int i = 0; i < n; ++i)
            if (m_shown[static_cast<size_t>(i)] == table.chooseId)
                place = i;
    // A page is one row less than fits whole, so one row stays in common between two pages: with
    // 10 rows in view it moves by 9. It is at least 1, so the key still moves in a very low view.
    const int page = std::max(1, static_cast<int>(ViewHeight(itemTable.Get()) / RowHeight) - 1);
    if (UICamera::KeyPressed(InputKey::Home))
        moveSelection(0);
    else if (UICamera::KeyPressed(InputKey::End))
        moveSelection(n - 1);
    else if (UICamera::KeyPressed(InputKey::PageDown))
        moveSelection(place < 0 ? 0 : place + page);
    else if (UICamera::KeyPressed(InputKey::PageUp))
        moveSelection(place < 0 ? 0 : place - page);
    else if (UICamera::KeyPressed(InputKey::Down))
        moveSelection(place + 1);
    else if (UICamera::KeyPressed(InputKey::Up))
        moveSelection(place < 0 ? 0 : place - 1);
}

void SetXMLScene::moveSelection(int place) {
    const int n = static_cast<int>(m_shown.size());
    if (n == 0)
        return;
    // Places past either end stop at the end: in a list of 20, PageDown by 9 from place 18 asks
    // for 27 and gets 19.
    selectRow(m_shown[static_cast<size_t>(std::clamp(place, 0, n - 1))]);
    showList();
}

void SetXMLScene::LateUpdate() {
    // The wrap content moves each row button by one turn of the pool a frame; a scroll
    // farther than that (a fast drag, a long wheel step) lays the buttons out anew.
    const float scrolled = ScrolledBy(itemTable.Get());
    const float turn = static_cast<float>(itemWrap->transform()->ChildCount() * RowHeight) / 2;
    // The limit is half the pool's height, 6.5 rows for 13 buttons. Smaller movements are left to
    // the wrap content, which calls fillRow through onInitializeItem.
    if (std::fabs(scrolled - m_scrolled) > turn)
        resetRows();
    m_scrolled = scrolled;
}

void SetXMLScene::init() {
    const bool read = table.init();
    showTable(read);
    if (!read)
        showMessage(table.lastError);
}

// The title with the fault count and the list, for the rows in memory (checked unless
// the file could not be read).
void SetXMLScene::showTable(bool read) {
    const XMLTempVO& vo = table.xmlTempVO;
    std::string where;
    // tablePath can refuse a template name by throwing; the title then shows the reason in place
    // of the path, and the scene stays usable.
    try {
        where = vo.tempName.empty() ? "" : SetXML::tablePath(vo.tempName);
    } catch (const TableDataError& e) {
        where = e.what();
    }
    // Must be in ascending order, because fillRow and stepFault search it by bisection. It is left
    // empty after a failed read, which also hides the fault buttons below.
    m_faultRows = read ? table.checkRows() : std::vector<int>{};
    const std::string faults = m_faultRows.empty() ? "" : fmt::format("  ({} 行有错误)", m_faultRows.size());
    titleLabel->SetText(vo.tempName.empty() ? fmt::format("没有模板 {}", SetXML::TEMPNAME)
                                            : fmt::format("{}  {}{}", vo.showName, where, faults));
    Show(prevFaultBtn, !m_faultRows.empty());
    Show(nextFaultBtn, !m_faultRows.empty());
    if (m_faultRows.empty())
        faultLabel->SetText("");
    Show(undoBtn, table.undoCount() > 0);
    showList();
}

void SetXMLScene::showList() {
    // m_shown is the map from list place to row index and has to be renewed after any change of
    // rows or filters. Otherwise the buttons would show, and select, the wrong rows.
    m_shown = table.showList();
    const int n = static_cast<int>(m_shown.size());
    countLabel->SetText(n == static_cast<int>(table.itemDicList.size())
                            ? fmt::format("共 {} 行", n)
                            : fmt::format("共 {} 行，显示 {} 行", table.itemDicList.size(), n));
    // An empty list keeps the height of one row, so the span never collapses to nothing.
    itemSpan->SetDimensions(kListWidth, std::max(n, 1) * RowHeight);
    // Rows n - 1 and below are list places -(n - 1) .. 0 of the wrap content; a range
    // of at least two keeps it from wrapping without bounds.
    itemWrap->minIndex = -std::max(n - 1, 1);
    itemWrap->maxIndex = 0;
    int selected = -1;
    if (!table.isNew)
        for (int i = 0; i < n; ++i)
            if (m_shown[static_cast<size_t>(i)] == table.chooseId)
                selected = i;
    // Done before the scroll position is read below, because it also pulls the list back into
    // range when the new list is shorter.
    resetRows();
    if (selected < 0)
        return;
    // Bring the selected row into view.
    const float viewH = ViewHeight(itemTable.Get());
    const float at = static_cast<float>(selected * RowHeight);
    const float scrolled = ScrolledBy(itemTable.Get());
    // A row that is wholly in view leaves the scroll position alone, so clicking through visible
    // rows does not make the list jump.
    if (at >= scrolled && at + RowHeight <= scrolled + viewH)
        return;
    const float maxScroll = std::max(0.0f, static_cast<float>(n * RowHeight) - viewH);
    // Puts the row's top at mid-view unless an end of the list is nearer. With a view of 600 over
    // 3000 units of rows, a row at 2000 gives 1700; a row at 2900 gives 2600, which is cut to the
    // maximum of 2400.
    const float target = std::clamp(at - viewH / 2, 0.0f, maxScroll);
    itemTable->MoveRelative({0, target - scrolled, 0});
    resetRows();
}

// Lays the row buttons over the rows in view, from the first one the list is scrolled
// to, and fills them.
void SetXMLScene::resetRows() {
    const int n = static_cast<int>(m_shown.size());
    const float viewH = ViewHeight(itemTable.Get());
    float scrolled = ScrolledBy(itemTable.Get());
    const float maxScroll = std::max(0.0f, static_cast<float>(n * RowHeight) - viewH);
    // The rows may have become fewer since the last scroll, for instance after a delete or a
    // narrower filter, leaving the view past the end.
    if (scrolled > maxScroll || scrolled < 0) {
        const float target = std::clamp(scrolled, 0.0f, maxScroll);
        itemTable->MoveRelative({0, target - scrolled, 0});
        scrolled = target;
    }
    Transform* wrap = itemWrap->transform();
    const int pool = wrap->ChildCount();
    int first = static_cast<int>(std::floor(scrolled / RowHeight)) - 1;
    // Keeps the pool inside the list: with 100 rows and 13 buttons, first is at most 87, so the
    // last button shows place 99. With fewer rows than buttons it is 0, and fillRow hides the
    // surplus ones.
    first = std::max(0, std::min(first, n - pool));
    for (int i = 0; i < pool; ++i) {
        Transform* t = wrap->GetChild(i);
        t->SetLocalPosition({0, -static_cast<float>((first + i) * RowHeight), 0});
        fillRow(t->gameObject(), first + i);
    }
    itemTable->UpdateScrollbars();
}

// Fills the buttons again where they stand, for changes of selection or mode that leave the rows
// and the scroll position alone. Each place is worked out from the button's height, so a button 7
// rows down is place 7; rounding absorbs small float errors.
void SetXMLScene::refreshRows() {
    Transform* wrap = itemWrap->transform();
    for (int i = 0; i < wrap->ChildCount(); ++i) {
        Transform* t = wrap->GetChild(i);
        fillRow(t->gameObject(), -static_cast<int>(std::lround(t->LocalPosition().y / RowHeight)));
    }
}

// Takes a place in the shown list, not a row index: when the filters leave rows 2, 5 and 9, place
// 1 stores id 5 in the button. Places outside the list hide the button, which is how surplus pool
// buttons disappear.
void SetXMLScene::fillRow(GameObject* go, int place) {
    if (place < 0 || place >= static_cast<int>(m_shown.size())) {
        go->SetActive(false);
        return;
    }
    go->SetActive(true);
    auto* btn = go->GetComponent<BtnClass>();
    btn->id = m_shown[static_cast<size_t>(place)];
    static const std::string kNone;
    const std::string& name = table.itemDicList[static_cast<size_t>(btn->id)].Get(table.showKey, kNone);
    const bool fault = std::binary_search(m_faultRows.begin(), m_faultRows.end(), btn->id);
    btn->label->SetText(fault ? "! " + name : name);
    btn->label->SetColor(fault ? kFaultTextColor : kRowTextColor);
    btn->ban->SetAlpha(!table.isNew && btn->id == table.chooseId ? 0.5f : 1);
}

// Returns the active row buttons from top to bottom. They are sorted by height because the wrap
// content moves buttons around, so their order as children need not match what is on screen.
// Buttons just outside the clipped view are included.
std::vector<BtnClass*> SetXMLScene::rowButtons() const {
    std::vector<BtnClass*> rows;
    Transform* wrap = itemWrap->transform();
    for (int i = 0; i < wrap->ChildCount(); ++i)
        if (GameObject* go = wrap->GetChild(i)->gameObject(); go->ActiveSelf())
            rows.push_back(go->GetComponent<BtnClass>());
    std::sort(rows.begin(), rows.end(), [](BtnClass* a, BtnClass* b) {
        return a->transform()->LocalPosition().y > b->transform()->LocalPosition().y;
    });
    return rows;
}

// Applies a new type filter. The child filter belongs to the type chosen before, so it goes back
// to "-1", the value used for "all", and its popup is refilled with the child types of the new
// one.
void SetXMLScene::YourFunction() {
    const std::string item = typeListObj->Value();
    table.childTypeKey = "-1";
    // Detached while the popup is rebuilt and attached again afterwards, so that setting "all"
    // does not run childYourFunction with the type filter only half changed.
    childTypeListObj->onChange.Clear();
    childTypeListObj->Clear();
    childTypeListObj->AddItem(kAll);
    childTypeListObj->SetValue(kAll);
    if (item == kAll) {
        table.typeKey = "-1";
    } else {
        for (const auto& [value, name] : table.xmlTempVO.typeDic)
            if (name == item) {
                table.typeKey = value;
                break;
            }
        if (const TypeDic* inner = table.xmlTempVO.childTypeDic.Find(table.typeKey))
            for (const auto& [value, name] : *inner)
                childTypeListObj->AddItem(name);
    }
    childTypeListObj->onChange = [this] { childYourFunction(); };
    itemTable->ResetPosition();
    showList();
}

void SetXMLScene::childYourFunction() {
    const std::string item = childTypeListObj->Value();
    if (item == kAll) {
        table.childTypeKey = "-1";
    } else {
        if (const TypeDic* inner = table.xmlTempVO.childTypeDic.Find(table.typeKey))
            for (const auto& [value, name] : *inner)
                if (name == item) {
                    table.childTypeKey = value;
                    break;
                }
    }
    // The old scroll position means nothing for a newly filtered list, so it starts at the top;
    // showList then scrolls again if the selected row is still shown but out of view.
    itemTable->ResetPosition();
    showList();
}

// Takes an index into table.itemDicList and ignores one out of range. It ends the editing of a new
// row, rebuilds the fields from the stored values, and so drops edits that were not saved. It does
// not scroll; callers that need the row in view call showList afterwards.
void SetXMLScene::selectRow(int id) {
    if (id < 0 || id >= static_cast<int>(table.itemDicList.size()))
        return;
    table.isNew = false;
    table.chooseId = id;
    refreshRows();
    showTitObjList();
    Show(saveBtn, true);
    Show(copyBtn, true);
    faultLabel->SetText(faultText(id));
}

// What the table check found in row id, in the editor's words: "第 2 行（键 5）列“job”：…".
std::string SetXMLScene::faultText(int id) const {
    std::string text;
    for (const TableFault& fault : table.rowFaults) {
        // Faults count rows from 1 and ids count from 0, so id 4 collects the faults of row 5.
        if (fault.row != static_cast<size_t>(id) + 1)
            continue;
        std::string where = fmt::format("第 {} 行", fault.row);
        if (!fault.key.empty())
            where += fmt::format("（键 {}）", fault.key);
        if (!fault.column.empty())
            where += fmt::format("{}列“{}”", fault.key.empty() ? " " : "", fault.column);
        // The shown wording is preferred, and the fault's plain text stands in when it is empty;
        // several faults of a row are joined into one line.
        text += (text.empty() ? "" : "；") + where + "：" + (fault.shown.empty() ? fault.what : fault.shown);
    }
    return text;
}

void SetXMLScene::stepFault(int step) {
    const int n = static_cast<int>(m_faultRows.size());
    if (n == 0)
        return;
    // The fault rows are in list order: the first after (or before) the selection.
    int at = step > 0 ? 0 : n - 1;
    if (table.chooseId >= 0 && !table.isNew) {
        // Example with fault rows 2, 5 and 9: from row 5, after is 2 and same is 1, so forward
        // gives index 2 (row 9) and back gives 0 (row 2). From row 6, same is 0 and back gives
        // index 1 (row 5). From row 9, forward wraps to index 0.
        const auto it = std::upper_bound(m_faultRows.begin(), m_faultRows.end(), table.chooseId);
        const int after = static_cast<int>(it - m_faultRows.begin());
        const int same = after > 0 && m_faultRows[static_cast<size_t>(after - 1)] == table.chooseId ? 1 : 0;
        at = step > 0 ? after % n : (after - same - 1 + n) % n;
    }
    const int id = m_faultRows[static_cast<size_t>(at)];
    const std::vector<int> shown = table.showList();
    if (std::find(shown.begin(), shown.end(), id) == shown.end())
        showEveryRow();
    selectRow(id);
    showList();
    // Has to follow selectRow, which writes the same label without the position among the faults.
    faultLabel->SetText(fmt::format("错误 {}/{}：{}", at + 1, n, faultText(id)));
}

// The type filters to "all" and the search emptied.
void SetXMLScene::showEveryRow() {
    if (typeListObj->Value() != kAll)
        typeListObj->SetValue(kAll);
    if (!searchInput->Value().empty())
        searchInput->SetValue("");
    // The filters are also set here directly, so every row is shown whether or not the widgets
    // above had to change and run their handlers.
    table.typeKey = table.childTypeKey = "-1";
    table.search.clear();
}

void SetXMLScene::jumpToKey(const std::string& key) {
    const int id = table.findKey(key);
    if (id < 0) {
        showMessage(key.empty() ? "请输入要跳转的键" : fmt::format("没有键为 {} 的行", key));
        return;
    }
    showMessage("");
    const std::vector<int> shown = table.showList();
    if (std::find(shown.begin(), shown.end(), id) == shown.end())
        showEveryRow();
    selectRow(id);
    showList();
}

void SetXMLScene::searchChanged() {
    table.search = searchInput->Value();
    itemTable->ResetPosition();
    showList();
}

// Destroys the editors at once, so the old ones do not share msgContent with those showTitObjList
// creates right after. The hint comes back here and is hidden again only when fields are made.
void SetXMLScene::clearFields() {
    for (const auto& old : titObjs)
        if (old)
            Object::DestroyImmediate(old->gameObject());
    titObjs.clear();
    fieldsHint->gameObject()->SetActive(true);
}

// Rebuilds one editor per column of the template, in the order of titleList. A column without a
// biaoName gets a plain input, others get popups over the referenced table, and isMore 1 adds a
// second line for several values. saveBtnHandler pairs titObjs with the columns by index, so each
// column must add exactly one entry.
void SetXMLScene::showTitObjList() {
    clearFields();
    const XMLTempVO& vo = table.xmlTempVO;
    // A new row, or a selection that no longer points into the table, starts from the column's
    // mrValue instead of a stored row.
    const bool fresh =
        table.isNew || table.chooseId < 0 || table.chooseId >= static_cast<int>(table.itemDicList.size());
    // Used when a column's biaoName is not among the loaded tables; its popups are then set up
    // from empty lists.
    static const std::vector<GLListVO> kNoRows;
    static const TypeDic kNoTypes;
    const int width = static_cast<int>(msgTable->Panel()->FinalClipRegion().z);
    float y = 0;
    for (const TitleVO& tit : vo.titleList) {
        const std::string value =
            fresh ? tit.mrValue
                  : table.itemDicList[static_cast<size_t>(table.chooseId)].Get(tit.titName, tit.mrValue);
        const bool multi = !tit.biaoName.empty() && tit.isMore == 1;
        const int h = multi ? kMultiFieldHeight : kFieldHeight;
        GameObject* go =
            SceneKit::Child(msgContent.Get(), "tit_" + tit.titName, {0, y - kFieldHeight / 2.0f, 0});
        y -= static_cast<float>(h);
        UILabel* k = SceneKit::Label(go, "k", {10, 0, 0},
                                     tit.showTitName.empty() ? tit.titName : tit.showTitName, 18, 170, 36);
        k->SetOverflow(UILabel::Overflow::ShrinkContent);
        UILabel* msg = SceneKit::Label(go, "msg", {580, 0, 0}, tit.msg, 16, std::max(60, width - 590), 36,
                                       SceneKit::DimTextColor);
        msg->SetOverflow(UILabel::Overflow::ShrinkContent);
        if (tit.biaoName.empty()) {
            auto* ed = go->AddComponent<Tit1ObjClass>();
            ed->k = k;
            ed->msg = msg;
            ed->v = SceneKit::Input(go, "v", {370, 0, 0}, 360);
            ed->v->SetValueWithoutNotify(value);
            titObjs.emplace_back(ed);
            continue;
        }
        Tit2ObjClass* ed = multi ? go->AddComponent<Tit3ObjClass>() : go->AddComponent<Tit2ObjClass>();
        ed->k = k;
        ed->msg = msg;
        ed->v = SceneKit::Popup(go, "v", {310, 0, 0}, 240);
        ed->v_type = SceneKit::Popup(go, "v_type", {497, 0, 0}, 125);
        if (multi) {
            auto* more = static_cast<Tit3ObjClass*>(ed);
            more->v_txt = SceneKit::Label(go, "v_txt", {190, -40, 0}, "", 16, 300, 32);
            more->v_txt->SetOverflow(UILabel::Overflow::ShrinkContent);
            more->addBtn = SceneKit::Button(go, "addBtn", {535, -40, 0}, "添加", 80, 32, 18);
            more->clearBtn = SceneKit::Button(go, "clearBtn", {625, -40, 0}, "清空", 80, 32, 18);
        }
        // Called after the popups, and for a double field the text and buttons, have been
        // assigned, because setList works on the finished editor. A new row passes an empty value
        // here, while a plain input starts with mrValue.
        ed->setList(table.glDic.Get(tit.biaoName, kNoRows), table.glTypeDic.Get(tit.biaoName, kNoTypes),
                    fresh ? "" : value);
        titObjs.emplace_back(ed);
    }
    fieldsHint->gameObject()->SetActive(titObjs.empty());
    msgTable->ResetPosition();
}

void SetXMLScene::addBtnHandler() {
    showMessage("");
    // Set first, since refreshRows and showTitObjList both read it: the former then tints no row
    // and the latter fills in the defaults.
    table.isNew = true;
    refreshRows();
    showTitObjList();
    Show(copyBtn, false);
    Show(saveBtn, true);
}

void SetXMLScene::copyBtnHandler() {
    if (table.isNew)
        return;
    // Copying keeps the fields as they stand and only turns the edit into a new row, so the next
    // save adds their current values, including changes not yet saved to the original.
    table.isNew = true;
    Show(copyBtn, false);
    Show(saveBtn, true);
    msgTable->ResetPosition();
}

void SetXMLScene::saveBtnHandler() {
    if (!table.isNew && table.chooseId < 0)
        return;
    showMessage("");
    // The button is hidden and the mask raised before the write, and on success both stay so until
    // reInit has reloaded the table; a second save cannot start in between.
    Show(saveBtn, false);
    mask->SetActive(true);
    ItemDic row;
    const auto& columns = table.xmlTempVO.titleList;
    for (size_t i = 0; i < columns.size() && i < titObjs.size(); ++i) {
        Behaviour* ed = titObjs[i].Get();
        // Tit3ObjClass derives from Tit2ObjClass, so the second cast covers both kinds of
        // reference field, whose value is the chosen key rather than the text on display.
        if (auto* plain = dynamic_cast<Tit1ObjClass*>(ed))
            row[columns[i].titName] = plain->v->Value();
        else if (auto* ref = dynamic_cast<Tit2ObjClass*>(ed))
            row[columns[i].titName] = ref->key;
    }
    // After a refusal the fields keep what was typed and the save button returns, so the values
    // can be corrected and saved again.
    if (!table.saveItem(row)) {
        showMessage(table.lastError);
        Show(saveBtn, true);
        mask->SetActive(false);
        return;
    }
    showList();
    reloadLater(true);
}

void SetXMLScene::deleteItembtnHandler() {
    if (table.isNew || table.chooseId < 0)
        return;
    showMessage("");
    // A row the filters hide is not asked about: deleteItem refuses it below.
    const std::vector<int> shown = table.showList();
    if (std::find(shown.begin(), shown.end(), table.chooseId) != shown.end()) {
        static const std::string kNone;
        const ItemDic& row = table.itemDicList[static_cast<size_t>(table.chooseId)];
        const std::string key = table.xmlTempVO.keyTitName();
        const std::string question = fmt::format(
            "删除第 {} 行“{}”{}？可用“撤销”恢复。", table.chooseId + 1, row.Get(table.showKey, kNone),
            key.empty() ? "" : fmt::format("（键 {}）", row.Get(key, kNone)));
        // Declining leaves the selection, the fields and the table untouched, as nothing has been
        // masked or cleared yet.
        if (!FileDialogs::Current().Confirm("删除行", question))
            return;
    }
    mask->SetActive(true);
    if (!table.deleteItem()) {
        showMessage(table.lastError);
        mask->SetActive(false);
        // deleteItem can also refuse and keep the selection; in that case the fields and buttons
        // stay as they are.
        if (table.chooseId < 0) {
            // The row was hidden by the filter: nothing is deleted, nothing stays selected.
            faultLabel->SetText("");
            clearFields();
            Show(saveBtn, false);
            Show(copyBtn, false);
            refreshRows();
        }
        return;
    }
    clearFields();
    Show(saveBtn, false);
    Show(copyBtn, false);
    faultLabel->SetText("");
    showList();
    reloadLater(false);
}

void SetXMLScene::undoBtnHandler() {
    if (table.undoCount() == 0)
        return;
    // Fetched before undo(), so the message names the step being taken back and not the one left
    // after it.
    const std::string what = table.undoWhat();
    if (!table.undo()) {
        showMessage(table.lastError);
        return;
    }
    showTable(true);
    // After an undo the table may point at a row, which is then selected and scrolled to. Without
    // one, the fields are cleared, because they would show values of a row that is no longer
    // selected.
    if (table.chooseId >= 0) {
        selectRow(table.chooseId);
        showList();
    } else {
        clearFields();
        Show(saveBtn, false);
        Show(copyBtn, false);
        faultLabel->SetText("");
    }
    showMessage(fmt::format("已撤销：{}", what), false);
}

// Remembers what the password is asked for: 1 opens the template for changing, and okBtnHandler
// takes the other value in use, 0, as deletion.
void SetXMLScene::openPassword(int type) {
    pwType = type;
    SceneKit::ShowPassword(passWordPanel.Get(), inputTxt.Get(), passWordLine.Get(), true);
}

void SetXMLScene::closePassword() {
    SceneKit::ShowPassword(passWordPanel.Get(), inputTxt.Get(), passWordLine.Get(), false);
}

void SetXMLScene::okBtnHandler() {
    if (!SceneKit::PasswordAccepted(inputTxt.Get(), passWordLine.Get()))
        return;
    if (pwType == 1) {
        // The next scene is requested by name only, so the template to change is handed over
        // through this static field before the request.
        CreatTemp::TEMPNAME = table.xmlTempVO.tempName;
        SceneChange::Request("CreatTemp");
        return;
    }
    // The panel stays open after a failure, and the reason goes to its own line as well, since the
    // panel's shade lies over the scene's message line.
    if (!table.deleteTemplate()) {
        passWordLine->SetText(table.lastError);
        showMessage(table.lastError);
        return;
    }
    passWordPanel->SetActive(false);
    // Nothing lowers this mask again: it blocks the scene until deleteLater sets isDelete and
    // Update has asked for the template list scene.
    mask->SetActive(true);
    StartTask(deleteLater(), "SetXML delete template");
}

// Writes the message line and keeps the toast in step: an empty text hides the toast too, and
// toastToo false changes the line without raising a toast. A toast already up then stays for its
// remaining time.
void SetXMLScene::showMessage(const std::string& text, bool toastToo) {
    messageLabel->SetText(text);
    if (text.empty())
        toast->Hide();
    else if (toastToo)
        toast->Show(text);
}

void SetXMLScene::reloadLater(bool showCopy) {
    StartTask(reInit(showCopy), "SetXML reInit");
}

Task SetXMLScene::reInit(bool showCopy) {
    co_await WaitSeconds(1);
    // Kept because init() may replace the line with a read error. When the reload succeeds, the
    // earlier message is written again without a toast; when it fails, the new error stays.
    const std::string shown = messageLabel->Text();
    init();
    if (table.lastError.empty() && !shown.empty())
        showMessage(shown, false);
    // The saved row stays selected with its fields: saving again writes it.
    const bool selected = showCopy && table.chooseId >= 0 && !table.isNew;
    // After a save the row can be edited further, so both buttons return; after a delete showCopy
    // is false and they stay hidden until another row is chosen.
    Show(copyBtn, selected);
    Show(saveBtn, selected);
    if (selected)
        faultLabel->SetText(faultText(table.chooseId));
    // Lowered last, so clicks and shortcuts stay blocked until the reloaded rows and the buttons
    // agree.
    mask->SetActive(false);
}

Task SetXMLScene::deleteLater() {
    co_await WaitSeconds(1);
    // Only raises a flag; Update makes the scene request, and repeats it each frame while this
    // scene still exists.
    isDelete = true;
}

} // namespace CoolFramework
