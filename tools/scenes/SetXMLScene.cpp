#include "tools/scenes/SetXMLScene.h"

#include "tools/CreatTemp.h"
#include "tools/TableDataError.h"
#include "tools/scenes/SceneChange.h"
#include "tools/scenes/SetXMLSceneTitObj.h"
#include "tools/scenes/ToolsPassword.h"

#include "map/editor/MapEditorArt.h"

#include "engine/core/Engine.h"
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
const Color kPanelColor{0.13f, 0.15f, 0.2f, 1};
const Color kButtonColor{0.78f, 0.84f, 0.95f, 1};
const Color kRowColor{0.86f, 0.89f, 0.95f, 1};
const Color kMessageColor{1, 0.62f, 0.5f, 1};
constexpr int kListWidth = 380;
constexpr int kFieldHeight = 44;
constexpr int kMultiFieldHeight = 84;

GameObject* Child(GameObject* parent, const std::string& name, Vector3 pos = {}) {
    GameObject* go = GameObject::Create(name, parent->transform());
    go->SetLayer(parent->Layer());
    go->transform()->SetLocalPosition(pos);
    return go;
}

UISprite* AddSprite(GameObject* go, const char* sprite, int w, int h, Color color, int depth,
                    Vector2 pivot = UIWidget::Center) {
    auto* s = go->AddComponent<UISprite>();
    s->SetAtlas(Map::MapEditorArt::Atlas());
    s->SetSpriteName(sprite);
    if (std::string(sprite) == Map::MapEditorArt::Frame)
        s->SetType(UISprite::Type::Sliced);
    s->SetPivot(pivot);
    s->SetDimensions(w, h);
    s->SetColor(color);
    s->SetDepth(depth);
    return s;
}

UILabel* AddLabel(GameObject* go, const std::string& text, int size, int w, int h, Color color, int depth,
                  Vector2 pivot = UIWidget::Left) {
    auto* l = go->AddComponent<UILabel>();
    l->SetPivot(pivot);
    l->SetDimensions(w, h);
    l->SetFontSize(size);
    l->SetColor(color);
    l->SetDepth(depth);
    l->SetVerticalAlignment(UILabel::VerticalAlignment::Middle);
    l->SetText(text);
    return l;
}

UIButton* AddButton(GameObject* parent, const std::string& name, Vector3 pos, const std::string& text,
                    int w = 130, int h = 36) {
    GameObject* go = Child(parent, name, pos);
    AddSprite(go, Map::MapEditorArt::Frame, w, h, kButtonColor, 5);
    auto* button = go->AddComponent<UIButton>();
    UILabel* l = AddLabel(Child(go, "Label"), text, 20, w - 8, h, Color::Black(), 6, UIWidget::Center);
    l->SetAlignment(UILabel::Alignment::Center);
    return button;
}

UIInput* AddInput(GameObject* parent, const std::string& name, Vector3 pos, int w) {
    GameObject* go = Child(parent, name, pos);
    AddSprite(go, Map::MapEditorArt::Frame, w, 36, Color::White(), 5);
    auto* input = go->AddComponent<UIInput>();
    UILabel* label =
        AddLabel(Child(go, "Label", {-w / 2.0f + 8, 0, 0}), "", 18, w - 16, 36, Color::Black(), 6);
    label->SetOverflow(UILabel::Overflow::ClampContent);
    input->SetLabel(label);
    return input;
}

UIPopupList* AddPopup(GameObject* parent, const std::string& name, Vector3 pos, int w) {
    GameObject* go = Child(parent, name, pos);
    AddSprite(go, Map::MapEditorArt::Frame, w, 36, kButtonColor, 5);
    auto* popup = go->AddComponent<UIPopupList>();
    popup->fontSize = 18;
    popup->itemHeight = 30;
    UILabel* label =
        AddLabel(Child(go, "Label", {-w / 2.0f + 8, 0, 0}), "", 18, w - 16, 36, Color::Black(), 6);
    label->SetOverflow(UILabel::Overflow::ClampContent);
    popup->SetLabel(label);
    return popup;
}

void Show(const Ref<UIButton>& button, bool shown) {
    if (button)
        button->gameObject()->SetActive(shown);
}

// A clipped scrolling area whose top-left corner is at `at`.
UIScrollView* ScrollArea(GameObject* parent, const std::string& name, Vector3 at, int w, int h, int depth) {
    GameObject* go = Child(parent, name, at);
    auto* panel = go->AddComponent<UIPanel>();
    panel->SetDepth(depth);
    panel->SetClipping(UIPanel::Clipping::SoftClip);
    panel->SetClipSoftness({0, 0});
    panel->SetBaseClipRegion({w / 2.0f, -h / 2.0f, static_cast<float>(w), static_cast<float>(h)});
    auto* sv = go->AddComponent<UIScrollView>();
    sv->movement = UIScrollView::Movement::Vertical;
    AddSprite(Child(parent, name + "Back", at), Map::MapEditorArt::Square, w, h, {0.08f, 0.09f, 0.12f, 1}, 0,
              UIWidget::TopLeft);
    return sv;
}

// How far the content of sv is scrolled down, in UI units.
float ScrolledBy(UIScrollView* sv) {
    return -sv->Panel()->ClipOffset().y;
}

float ViewHeight(UIScrollView* sv) {
    return sv->Panel()->FinalClipRegion().w;
}

} // namespace

SetXMLScene::Built SetXMLScene::Create(int screenWidth, int screenHeight) {
    Built built;
    built.ui = UIRoot::Create("SetXMLRoot");
    built.ui.uiRoot->manualWidth = 1;
    built.ui.uiRoot->manualHeight = screenHeight;
    built.ui.uiRoot->UpdateScale();
    built.ui.camera->clearFlags = CameraClearFlags::SolidColor;
    built.ui.camera->backgroundColor = Color(0.09f, 0.1f, 0.13f, 1);
    GameObject* root = built.ui.root;

    const float left = -screenWidth / 2.0f, right = screenWidth / 2.0f;
    const float top = screenHeight / 2.0f, bottom = -screenHeight / 2.0f;
    // The scene's component starts once its references are set.
    GameObject* sceneGo = Child(root, "SetXML");
    sceneGo->SetActive(false);
    auto* scene = sceneGo->AddComponent<SetXMLScene>();
    built.scene = scene;

    scene->titleLabel = AddLabel(Child(sceneGo, "titleLabel", {left + 20, top - 30, 0}), "", 22,
                                 screenWidth - 700, 40, Color::White(), 2);
    scene->titleLabel->SetOverflow(UILabel::Overflow::ShrinkContent);
    scene->changeBtn = AddButton(sceneGo, "changeBtn", {right - 495, top - 30, 0}, "修改模板");
    scene->deleteBtn = AddButton(sceneGo, "deleteBtn", {right - 355, top - 30, 0}, "删除模板");
    scene->backBtn = AddButton(sceneGo, "backBtn", {right - 215, top - 30, 0}, "返回");
    scene->closeBtn = AddButton(sceneGo, "closeBtn", {right - 75, top - 30, 0}, "关闭");

    scene->typeListObj = AddPopup(sceneGo, "typeListObj", {left + 105, top - 80, 0}, 185);
    scene->childTypeListObj = AddPopup(sceneGo, "childTypeListObj", {left + 300, top - 80, 0}, 185);

    // The row list: a few row buttons the wrap content moves along as the list scrolls.
    const int listHeight = std::max(RowHeight * 3, screenHeight - 230);
    UIScrollView* list =
        ScrollArea(sceneGo, "itemTable", {left + 10, top - 110, 0}, kListWidth, listHeight, 1);
    scene->itemTable = list;
    auto* span =
        AddSprite(Child(list->gameObject(), "itemSpan", {kListWidth / 2.0f, 0, 0}), Map::MapEditorArt::Square,
                  kListWidth, RowHeight, Color::Clear(), 0, UIWidget::Top);
    span->SetRaycastTarget(true);
    span->gameObject()->AddComponent<UIDragScrollView>()->SetScrollView(list);
    scene->itemSpan = span;
    GameObject* wrapGo = Child(list->gameObject(), "itemWrap", {kListWidth / 2.0f, -RowHeight / 2.0f, 0});
    auto* wrap = wrapGo->AddComponent<UIWrapContent>();
    wrap->itemSize = RowHeight;
    wrap->cullContent = false;
    scene->itemWrap = wrap;
    const int pool = listHeight / RowHeight + 3;
    for (int i = 0; i < pool; ++i) {
        GameObject* row =
            Child(wrapGo, fmt::format("itemObj{}", i), {0, -static_cast<float>(i * RowHeight), 0});
        auto* btn = row->AddComponent<BtnClass>();
        btn->ban = AddSprite(row, Map::MapEditorArt::Frame, kListWidth - 8, RowHeight - 4, kRowColor, 3);
        btn->label = AddLabel(Child(row, "label", {-kListWidth / 2.0f + 14, 0, 0}), "", 18, kListWidth - 28,
                              RowHeight, Color::Black(), 4);
        btn->label->SetOverflow(UILabel::Overflow::ClampContent);
        row->AddComponent<UIButton>();
        row->AddComponent<UIDragScrollView>()->SetScrollView(list);
        row->SetActive(false);
    }
    scene->addBtn = AddButton(sceneGo, "addBtn", {left + 80, bottom + 70, 0}, "添加");
    scene->deleteItembtn = AddButton(sceneGo, "deleteItembtn", {left + 225, bottom + 70, 0}, "删除");

    // The field list.
    const float fieldsLeft = left + kListWidth + 30;
    const int fieldsWidth = static_cast<int>(right - fieldsLeft) - 20;
    UIScrollView* fields =
        ScrollArea(sceneGo, "msgTable", {fieldsLeft, top - 110, 0}, fieldsWidth, listHeight, 2);
    scene->msgTable = fields;
    auto* fieldSpan = AddSprite(Child(fields->gameObject(), "msgSpan", {fieldsWidth / 2.0f, 0, 0}),
                                Map::MapEditorArt::Square, fieldsWidth, 4, Color::Clear(), 0, UIWidget::Top);
    fieldSpan->gameObject()->AddComponent<UIDragScrollView>()->SetScrollView(fields);
    scene->msgContent = Child(fields->gameObject(), "msgContent");
    scene->saveBtn = AddButton(sceneGo, "saveBtn", {fieldsLeft + 75, bottom + 70, 0}, "保存");
    scene->copyBtn = AddButton(sceneGo, "copyBtn", {fieldsLeft + 220, bottom + 70, 0}, "复制");

    scene->messageLabel = AddLabel(Child(sceneGo, "messageLabel", {left + 20, bottom + 25, 0}), "", 18,
                                   screenWidth - 40, 30, kMessageColor, 2);
    scene->messageLabel->SetOverflow(UILabel::Overflow::ShrinkContent);

    // The password panel and the busy mask, above everything else.
    GameObject* popRoot = Child(sceneGo, "PopRoot");
    popRoot->AddComponent<UIPanel>()->SetDepth(10);
    GameObject* pw = Child(popRoot, "passWordPanel");
    auto* pwBack = AddSprite(pw, Map::MapEditorArt::Frame, 440, 220, kPanelColor, 1);
    pwBack->SetRaycastTarget(true);
    AddLabel(Child(pw, "title", {0, 70, 0}), "请输入密码", 24, 300, 40, Color::White(), 2, UIWidget::Center)
        ->SetAlignment(UILabel::Alignment::Center);
    scene->inputTxt = AddInput(pw, "inputTxt", {0, 10, 0}, 260);
    scene->okBtn = AddButton(pw, "okBtn", {-90, -65, 0}, "确定");
    scene->closePWBtn = AddButton(pw, "closePWBtn", {90, -65, 0}, "取消");
    scene->passWordPanel = pw;

    GameObject* maskRoot = Child(sceneGo, "MaskRoot");
    maskRoot->AddComponent<UIPanel>()->SetDepth(20);
    GameObject* maskGo = Child(maskRoot, "mask");
    AddSprite(maskGo, Map::MapEditorArt::Square, screenWidth, screenHeight, {0, 0, 0, 0.45f}, 1)
        ->SetRaycastTarget(true);
    scene->mask = maskGo;

    wrap->SortBasedOnScrollMovement();
    sceneGo->SetActive(true);
    return built;
}

UICamera* SetXMLScene::Build(int screenWidth, int screenHeight) {
    return Create(screenWidth, screenHeight).ui.uiCamera;
}

void SetXMLScene::Start() {
    backBtn->onClick = [] { SceneChange::Request("TxtMain"); };
    closeBtn->onClick = [] {
        if (Engine* engine = Engine::Current())
            engine->Quit();
    };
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
    titleLabel->SetText(vo.tempName.empty() ? fmt::format("没有模板 {}", SetXML::TEMPNAME)
                                            : fmt::format("{}  {}", vo.showName, where));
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
    btn->label->SetText(table.itemDicList[static_cast<size_t>(btn->id)].get(table.showKey, kNone));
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
        const auto inner = table.xmlTempVO.childTypeDic.find(table.typeKey);
        if (inner != table.xmlTempVO.childTypeDic.end())
            for (const auto& [value, name] : inner->second)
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
        const auto inner = table.xmlTempVO.childTypeDic.find(table.typeKey);
        if (inner != table.xmlTempVO.childTypeDic.end())
            for (const auto& [value, name] : inner->second)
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

void SetXMLScene::showTitObjList() {
    for (const auto& old : titObjs)
        if (old)
            Object::DestroyImmediate(old->gameObject());
    titObjs.clear();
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
                  : table.itemDicList[static_cast<size_t>(table.chooseId)].get(tit.titName, tit.mrValue);
        const bool multi = !tit.biaoName.empty() && tit.isMore == 1;
        const int h = multi ? kMultiFieldHeight : kFieldHeight;
        GameObject* go = Child(msgContent.Get(), "tit_" + tit.titName, {0, y - kFieldHeight / 2.0f, 0});
        y -= static_cast<float>(h);
        UILabel* k =
            AddLabel(Child(go, "k", {10, 0, 0}), tit.showTitName.empty() ? tit.titName : tit.showTitName, 18,
                     170, 36, Color::White(), 2);
        k->SetOverflow(UILabel::Overflow::ShrinkContent);
        UILabel* msg = AddLabel(Child(go, "msg", {580, 0, 0}), tit.msg, 16, std::max(60, width - 590), 36,
                                {0.7f, 0.75f, 0.85f, 1}, 2);
        msg->SetOverflow(UILabel::Overflow::ShrinkContent);
        if (tit.biaoName.empty()) {
            auto* ed = go->AddComponent<Tit1ObjClass>();
            ed->k = k;
            ed->msg = msg;
            ed->v = AddInput(go, "v", {370, 0, 0}, 360);
            ed->v->SetValueWithoutNotify(value);
            titObjs.emplace_back(ed);
            continue;
        }
        Tit2ObjClass* ed = multi ? go->AddComponent<Tit3ObjClass>() : go->AddComponent<Tit2ObjClass>();
        ed->k = k;
        ed->msg = msg;
        ed->v = AddPopup(go, "v", {310, 0, 0}, 240);
        ed->v_type = AddPopup(go, "v_type", {497, 0, 0}, 125);
        if (multi) {
            auto* more = static_cast<Tit3ObjClass*>(ed);
            more->v_txt = AddLabel(Child(go, "v_txt", {190, -40, 0}), "", 16, 300, 32, Color::White(), 2);
            more->v_txt->SetOverflow(UILabel::Overflow::ShrinkContent);
            more->addBtn = AddButton(go, "addBtn", {535, -40, 0}, "添加", 80, 32);
            more->clearBtn = AddButton(go, "clearBtn", {625, -40, 0}, "清空", 80, 32);
        }
        const auto rows = table.glDic.find(tit.biaoName);
        const auto types = table.glTypeDic.find(tit.biaoName);
        ed->setList(rows == table.glDic.end() ? kNoRows : rows->second,
                    types == table.glTypeDic.end() ? kNoTypes : types->second, fresh ? "" : value);
        titObjs.emplace_back(ed);
    }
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
        return;
    }
    for (const auto& old : titObjs)
        if (old)
            Object::DestroyImmediate(old->gameObject());
    titObjs.clear();
    Show(saveBtn, false);
    Show(copyBtn, false);
    showList();
    reloadLater(false);
}

void SetXMLScene::openPassword(int type) {
    pwType = type;
    inputTxt->SetValue("");
    passWordPanel->SetActive(true);
}

void SetXMLScene::closePassword() {
    inputTxt->SetValue("");
    passWordPanel->SetActive(false);
}

void SetXMLScene::okBtnHandler() {
    std::string whyNot;
    if (!ToolsPassword::Matches(inputTxt->Value(), whyNot)) {
        if (!whyNot.empty())
            showMessage(whyNot);
        return;
    }
    if (pwType == 1) {
        CreatTemp::TEMPNAME = table.xmlTempVO.tempName;
        SceneChange::Request("CreatTemp");
        return;
    }
    if (!table.deleteTemplate()) {
        showMessage(table.lastError);
        return;
    }
    passWordPanel->SetActive(false);
    mask->SetActive(true);
    StartTask(deleteLater(), "SetXML delete template");
}

void SetXMLScene::showMessage(const std::string& text) {
    messageLabel->SetText(text);
}

void SetXMLScene::reloadLater(bool showCopy) {
    StartTask(reInit(showCopy), "SetXML reInit");
}

Task SetXMLScene::reInit(bool showCopy) {
    co_await WaitSeconds(1);
    const std::string shown = messageLabel->Text();
    init();
    if (table.lastError.empty() && !shown.empty())
        showMessage(shown);
    Show(copyBtn, showCopy);
    mask->SetActive(false);
}

Task SetXMLScene::deleteLater() {
    co_await WaitSeconds(1);
    isDelete = true;
}

} // namespace CoolFramework
