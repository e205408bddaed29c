// UIToggle: an on/off switch. Toggles sharing a non-zero group are exclusive: switching
// one on switches the others off, and (unless optionCanBeNone) clicking the one that is
// on keeps it on. The checkmark widget is shown while on; onChange runs on every change.
//
//   auto* t = row->AddComponent<engine::UIToggle>();
//   t->group = 3; t->SetCheckmark(tick); t->onChange = [t] { Use(t->Value()); };
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/UICallbacks.h"
#include "engine/ui/UIEventHandler.h"

#include <vector>

namespace engine {

class UIWidget;

class UIToggle : public Behaviour, public UIEventHandler {
public:
    UIToggle();
    ~UIToggle() override;

    int group = 0;
    bool optionCanBeNone = false;
    bool startsActive = false;
    UICallbacks<> onChange;

    // The toggle that is on in a group, or nullptr.
    static UIToggle* GetActiveToggle(int group);

    bool Value() const { return m_value; }
    // Sets the state, notifying onChange when it changes.
    void Set(bool state, bool notify = true);
    void SetValue(bool state) { Set(state); }
    UIWidget* Checkmark() const;
    void SetCheckmark(UIWidget* w);

    void Awake() override;
    void OnClick() override;
    void Fields(FieldArchive& archive) override;

private:
    void UpdateCheckmark();
    bool m_value = false;
    Ref<UIWidget> m_checkmark;
};

} // namespace engine
