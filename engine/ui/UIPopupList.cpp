/*
 * Builds the drop-down as a temporary object tree under the popup and tears it down on closing.
 * Show() creates a panel with a background and, for each entry, a highlight sprite, a label and a
 * listener. A click on an entry goes through SetValue(), which updates the label and runs
 * onChange, and then Close(). m_list is the only record of the open state, so the click, deselect
 * and destroy handlers all work through it.
 */
#include "engine/ui/UIPopupList.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"

#include <algorithm>

namespace engine {
UILabel* UIPopupList::Label() const {
    if (UILabel* l = m_label.Get())
        return l;
    return gameObject() ? gameObject()->GetComponentInChildren<UILabel>(true) : nullptr;
}

void UIPopupList::SetLabel(UILabel* l) {
    m_label = l;
    if (l)
        l->SetText(m_value);
}

void UIPopupList::SetValue(const std::string& v) {
    // The label is written before the equality test, so setting the same value again still repairs
    // a label that shows other text.
    if (UILabel* l = Label())
        l->SetText(v);
    if (v == m_value)
        return;
    m_value = v;
    // Runs last, so a handler reading Value() gets the new value.
    onChange();
}

void UIPopupList::Clear() {
    items.clear();
}

std::vector<GameObject*> UIPopupList::ItemObjects() const {
    std::vector<GameObject*> out;
    if (GameObject* list = m_list.Get())
        for (const auto& c : list->Children())
            if (c->Name().rfind("Item ", 0) == 0)
                out.push_back(c.get());
    return out;
}

void UIPopupList::Show() {
    // An empty list never opens, and a second call while open does not build a duplicate.
    if (IsOpen() || items.empty())
        return;
    auto* own = gameObject()->GetComponent<UIWidget>();
    const Rect r = own ? own->LocalRect() : Rect{-100, -18, 200, 36};
    GameObject* list = GameObject::Create("Drop-down List", transform());
    auto* panel = list->AddComponent<UIPanel>();
    panel->SetDepth(100000); // above the rest of the screen
    // The extra 8 is a margin of 4 above and 4 below the rows: three rows of 36 give 116.
    const float height = itemHeight * static_cast<float>(items.size()) + 8;
    list->transform()->SetLocalPosition({r.xMin(), r.yMin(), 0});
    auto* bg = list->AddComponent<UISprite>();
    bg->SetPivot(UIWidget::TopLeft);
    bg->SetDimensions(static_cast<int>(r.width), static_cast<int>(height));
    bg->SetColor(backgroundColor);
    bg->SetRaycastTarget(true);
    Ref<UIPopupList> self = this;
    for (size_t i = 0; i < items.size(); ++i) {
        GameObject* item = GameObject::Create("Item " + std::to_string(i), list->transform());
        // Rows hang downward from the top-left pivot: with a height of 36, row 2 sits at -76.
        item->transform()->SetLocalPosition({0, -4 - itemHeight * static_cast<float>(i), 0});
        auto* hi = item->AddComponent<UISprite>();
        hi->SetPivot(UIWidget::TopLeft);
        hi->SetDimensions(static_cast<int>(r.width), static_cast<int>(itemHeight));
        hi->SetDepth(1);
        hi->SetColor(items[i] == m_value ? highlightColor : Color::Clear());
        GameObject* labelGo = GameObject::Create("Label", item->transform());
        labelGo->transform()->SetLocalPosition({8, -itemHeight * 0.5f, 0});
        auto* label = labelGo->AddComponent<UILabel>();
        label->SetPivot(UIWidget::Left);
        label->SetDimensions(static_cast<int>(r.width) - 16, static_cast<int>(itemHeight));
        label->SetVerticalAlignment(UILabel::VerticalAlignment::Middle);
        label->SetFontSize(fontSize);
        label->SetColor(textColor);
        label->SetDepth(2);
        label->SetText(items[i]);
        auto* l = UIEventListener::Get(item);
        // The handlers capture copies, so changing items while the list is open does not alter
        // what a row selects.
        const std::string value = items[i];
        Ref<UISprite> hiRef = hi;
        const Color highlight = highlightColor;
        const bool chosen = items[i] == m_value;
        // The row that held the value when the list opened stays highlighted after the pointer
        // leaves it.
        l->onHover = [hiRef, highlight, chosen](GameObject*, bool over) {
            if (hiRef)
                hiRef->SetColor(over || chosen ? highlight : Color::Clear());
        };
        l->onClick = [self, value](GameObject*) {
            if (!self)
                return;
            // The value is set before closing because Close() destroys the row whose handler is
            // running.
            self->SetValue(value);
            self->Close();
        };
    }
    // Done after the rows are built, so that they get the popup's layer too.
    list->SetLayerRecursively(gameObject()->Layer());
    m_list = list;
}

void UIPopupList::Close() {
    GameObject* list = m_list.Get();
    // Forgetting the list first makes IsOpen() false before the objects are deactivated and
    // destroyed.
    m_list.Reset();
    if (!list)
        return;
    list->SetActive(false);
    Object::Destroy(list);
}

void UIPopupList::OnClick() {
    if (IsOpen())
        Close();
    else
        Show();
}

void UIPopupList::OnSelect(bool selected) {
    if (selected)
        return;
    // Choosing an item selects the item: that is not leaving the list.
    GameObject* list = m_list.Get();
    // Walks up from the selected object, so a child of a row also counts as inside the list.
    for (GameObject* go = UICamera::SelectedObject(); go && list; go = go->Parent())
        if (go == list)
            return;
    Close();
}

void UIPopupList::OnDestroy() {
    Close();
}

void UIPopupList::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("items", items);
    a.Field("value", m_value);
    a.Field("fontSize", fontSize);
    a.Field("itemHeight", itemHeight);
}

} // namespace engine
