// UIPopupList: a button that opens a list of text items under it; clicking an item makes
// it the value (shown by the popup's label) and closes the list. onChange runs when the
// value changes, also when set by code.
//
//   auto* popup = go->AddComponent<engine::UIPopupList>();
//   popup->items = {"普通", "困难"}; popup->SetValue("普通");
//   popup->onChange = [popup] { Use(popup->Value()); };
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/UICallbacks.h"
#include "engine/ui/UIEventHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class UIAtlas;
class UILabel;

class UIPopupList : public Behaviour, public UIEventHandler {
public:
    std::vector<std::string> items;
    int fontSize = 24;
    float itemHeight = 36;
    Color backgroundColor{0.15f, 0.15f, 0.18f, 0.95f};
    Color highlightColor{0.3f, 0.45f, 0.8f, 1};
    Color textColor = Color::White();
    UICallbacks<> onChange;

    const std::string& Value() const { return m_value; }
    void SetValue(const std::string& v);
    void Clear();
    void AddItem(const std::string& item) { items.push_back(item); }
    UILabel* Label() const;
    void SetLabel(UILabel* l);

    bool IsOpen() const { return m_list.Get() != nullptr; }
    void Show();
    void Close();
    // The item objects of the open list (their order is the items').
    std::vector<GameObject*> ItemObjects() const;

    void OnClick() override;
    void OnSelect(bool selected) override;
    void OnDestroy() override;
    void Fields(FieldArchive& archive) override;

private:
    std::string m_value;
    Ref<UILabel> m_label;
    Ref<GameObject> m_list;
};

} // namespace engine
