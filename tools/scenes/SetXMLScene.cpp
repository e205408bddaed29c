#include "tools/scenes/SetXMLScene.h"

#include "tools/CreatTemp.h"
#include "tools/TableDataError.h"
#include "tools/TxtMain.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SceneKit.h"
#include "tools/scenes/SetXMLSceneTitObj.h"

#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIDragScrollView.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIPopupList.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIWrapContent.h"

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

void Show(const Ref<UIButton>& button, bool shown) {
    if (button)
        button->gameObject()->SetActive(shown);
}

// How far the content of sv is scrolled down, in UI units.
float ScrolledBy(UIScrollView* sv) {
    return -sv->Panel()->ClipOffset().y;
}

float ViewHeight(UIScrollView* sv) {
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

    // The row list: a few row buttons the wrap content moves along as the list scrolls.
    const int listHeight = std::max(RowHeight * 3, height - 230);
    UIScrollView* list = ListArea(sceneGo, "itemTable", {left + 10, top - 110, 0}, kListWidth, listHeight, 1);
    scene->itemTable = list;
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
    wrap->cullContent = false;
    scene->itemWrap = wrap;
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
    scene->addBtn = SceneKit::Button(sceneGo, "addBtn", {left + 85, bottom + 85, 0}, "添加", 140);
    scene->deleteItembtn =
        SceneKit::Button(sceneGo, "deleteItembtn", {left + 235, bottom + 85, 0}, "删除", 140);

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
    closePWBtn->onClick = [this] { closePassword(); };
    for (int i = 0; i < itemWrap->transform()->ChildCount(); ++i) {
        GameObject* row = itemWrap->transform()->GetChild(i)->gameObject();
        Ref<BtnClass> btn = row->GetComponent<BtnClass>();
        row->GetComponent<UIButton>()->onClick = [this, btn] {
            if (btn)
                selectRow(btn->id);
        };
    }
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
    typeListObj->onChange = [this] { YourFunction(); };
    childTypeListObj->onChange = [this] { childYourFunction(); };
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
    OpenRowKey.clear();
}

void SetXMLScene::Update() {
    // Until the program has changed the scene.
    if (isDelete)
        SceneChange::Request("TxtMain");
}

void SetXMLScene::LateUpdate() {
    // The wrap content moves each row button by one turn of the pool a frame; a scroll
    // farther than that (a fast drag, a long wheel step) lays the buttons out anew.
    const float scrolled = ScrolledBy(itemTable.Get());
    const float turn = static_cast<float>(itemWrap->transform()->ChildCount() * RowHeight) / 2;
    if (std::fabs(scrolled - m_scrolled) > turn)
        resetRows();
    m_scrolled = scrolled;
}

void SetXMLScene::init() {
    const bool read = table.init();
    const XMLTempVO& vo = table.xmlTempVO;
    std::string where;
    try {
        where = vo.tempName.empty() ? "" : SetXML::tablePath(vo.tempName);
    } catch (const TableDataError& e) {
        where = e.what();
    }
    m_faultRows = read ? table.checkRows() : std::vector<int>{};
    const std::string faults = m_faultRows.empty() ? "" : fmt::format("  ({} 行有错误)", m_faultRows.size());
    titleLabel->SetText(vo.tempName.empty() ? fmt::format("没有模板 {}", SetXML::TEMPNAME)
                                            : fmt::format("{}  {}{}", vo.showName, where, faults));
    if (!read)
        showMessage(table.lastError);
    showList();
}

void SetXMLScene::showList() {
    m_shown = table.showList();
    const int n = static_cast<int>(m_shown.size());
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
    resetRows();
    if (selected < 0)
        return;
    // Bring the selected row into view.
    const float viewH = ViewHeight(itemTable.Get());
    const float at = static_cast<float>(selected * RowHeight);
    const float scrolled = ScrolledBy(itemTable.Get());
    if (at >= scrolled && at + RowHeight <= scrolled + viewH)
        return;
    const float maxScroll = std::max(0.0f, static_cast<float>(n * RowHeight) - viewH);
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
    if (scrolled > maxScroll || scrolled < 0) {
        const float target = std::clamp(scrolled, 0.0f, maxScroll);
        itemTable->MoveRelative({0, target - scrolled, 0});
        scrolled = target;
    }
    Transform* wrap = itemWrap->transform();
    const int pool = wrap->ChildCount();
    int first = static_cast<int>(std::floor(scrolled / RowHeight)) - 1;
    first = std::max(0, std::min(first, n - pool));
    for (int i = 0; i < pool; ++i) {
        Transform* t = wrap->GetChild(i);
        t->SetLocalPosition({0, -static_cast<float>((first + i) * RowHeight), 0});
        fillRow(t->gameObject(), first + i);
    }
}

void SetXMLScene::refreshRows() {
    Transform* wrap = itemWrap->transform();
    for (int i = 0; i < wrap->ChildCount(); ++i) {
        Transform* t = wrap->GetChild(i);
        fillRow(t->gameObject(), -static_cast<int>(std::lround(t->LocalPosition().y / RowHeight)));
    }
}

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

void SetXMLScene::YourFunction() {
    const std::string item = typeListObj->Value();
    table.childTypeKey = "-1";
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
    itemTable->ResetPosition();
    showList();
}

void SetXMLScene::selectRow(int id) {
    if (id < 0 || id >= static_cast<int>(table.itemDicList.size()))
        return;
    table.isNew = false;
    table.chooseId = id;
    refreshRows();
    showTitObjList();
    Show(saveBtn, true);
    Show(copyBtn, true);
}

void SetXMLScene::clearFields() {
    for (const auto& old : titObjs)
        if (old)
            Object::DestroyImmediate(old->gameObject());
    titObjs.clear();
    fieldsHint->gameObject()->SetActive(true);
}

void SetXMLScene::showTitObjList() {
    clearFields();
    const XMLTempVO& vo = table.xmlTempVO;
    const bool fresh =
        table.isNew || table.chooseId < 0 || table.chooseId >= static_cast<int>(table.itemDicList.size());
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
        ed->setList(table.glDic.Get(tit.biaoName, kNoRows), table.glTypeDic.Get(tit.biaoName, kNoTypes),
                    fresh ? "" : value);
        titObjs.emplace_back(ed);
    }
    fieldsHint->gameObject()->SetActive(titObjs.empty());
    msgTable->ResetPosition();
}

void SetXMLScene::addBtnHandler() {
    showMessage("");
    table.isNew = true;
    refreshRows();
    showTitObjList();
    Show(copyBtn, false);
    Show(saveBtn, true);
}

void SetXMLScene::copyBtnHandler() {
    if (table.isNew)
        return;
    table.isNew = true;
    Show(copyBtn, false);
    Show(saveBtn, true);
    msgTable->ResetPosition();
}

void SetXMLScene::saveBtnHandler() {
    if (!table.isNew && table.chooseId < 0)
        return;
    showMessage("");
    Show(saveBtn, false);
    mask->SetActive(true);
    ItemDic row;
    const auto& columns = table.xmlTempVO.titleList;
    for (size_t i = 0; i < columns.size() && i < titObjs.size(); ++i) {
        Behaviour* ed = titObjs[i].Get();
        if (auto* plain = dynamic_cast<Tit1ObjClass*>(ed))
            row[columns[i].titName] = plain->v->Value();
        else if (auto* ref = dynamic_cast<Tit2ObjClass*>(ed))
            row[columns[i].titName] = ref->key;
    }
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
    mask->SetActive(true);
    if (!table.deleteItem()) {
        showMessage(table.lastError);
        mask->SetActive(false);
        if (table.chooseId < 0) {
            // The row was hidden by the filter: nothing is deleted, nothing stays selected.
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
    showList();
    reloadLater(false);
}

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
        CreatTemp::TEMPNAME = table.xmlTempVO.tempName;
        SceneChange::Request("CreatTemp");
        return;
    }
    if (!table.deleteTemplate()) {
        passWordLine->SetText(table.lastError);
        showMessage(table.lastError);
        return;
    }
    passWordPanel->SetActive(false);
    mask->SetActive(true);
    StartTask(deleteLater(), "SetXML delete template");
}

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
    const std::string shown = messageLabel->Text();
    init();
    if (table.lastError.empty() && !shown.empty())
        showMessage(shown, false);
    Show(copyBtn, showCopy);
    mask->SetActive(false);
}

Task SetXMLScene::deleteLater() {
    co_await WaitSeconds(1);
    isDelete = true;
}

} // namespace CoolFramework
