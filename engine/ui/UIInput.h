// UIInput: a one-line (or multi-line) text field. Click it to select; typed text
// (the window's text input, committed IME text included) goes in at the caret; Backspace/Delete,
// Left/Right/Home/End move and erase; Return submits (or breaks the line when
// multiLine); Ctrl+V pastes the clipboard at the caret, Ctrl+C copies the value, Ctrl+X
// cuts it and Ctrl+A selects it all: then typing, pasting or erasing replaces the whole
// value, a caret move ends the selection, and the label shows it in selectionColor. The
// label shows the value — or defaultText in grey while empty and not selected — with a
// caret "|" while selected, and an input method's text still being composed at the
// caret (shown only: it joins the value when committed). onChange runs on every change
// of the value (typed or set by code); onSubmit on Return and when the field loses focus.
//
//   auto* input = go->AddComponent<engine::UIInput>();
//   input->SetLabel(label); input->onChange = [input] { Use(input->Value()); };
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/UICallbacks.h"
#include "engine/ui/UIEventHandler.h"

#include <string>

namespace engine {

class UILabel;

class UIInput : public Behaviour, public UIEventHandler {
public:
    enum class Validation { None, Integer, Float };

    std::string defaultText;
    int characterLimit = 0; // 0 = none; counted in code points
    bool multiLine = false;
    Validation validation = Validation::None;
    Color selectionColor{0.45f, 0.7f, 1, 1}; // the label's colour while the value is all selected
    UICallbacks<> onChange;
    UICallbacks<> onSubmit;

    static UIInput* Current();

    const std::string& Value() const { return m_value; }
    // Notifies onChange when the text differs.
    void SetValue(const std::string& v);
    void SetValueWithoutNotify(const std::string& v);
    // Caret position in code points.
    int Caret() const { return m_caret; }
    void SetCaret(int caret);
    bool IsSelected() const { return m_selected; }
    // Whether the whole value is selected (Ctrl+A) for the next edit to replace.
    bool AllSelected() const { return m_allSelected; }
    void SetSelected(bool selected);

    UILabel* Label() const;
    void SetLabel(UILabel* label);

    void Start() override;
    void OnSelect(bool selected) override;
    void OnTextInput(const std::string& text) override;
    void OnTextComposition(const std::string& text) override;
    // The input method's uncommitted text, "" when none.
    const std::string& Composition() const { return m_composition; }
    void OnKey(KeyCode key) override;
    void Fields(FieldArchive& archive) override;

private:
    void Change(std::u32string value, int caret);
    void Notify();
    void UpdateLabel();
    void TellInputMethodWhere();
    std::string m_value;
    std::string m_composition;
    int m_caret = 0;
    bool m_selected = false;
    bool m_allSelected = false;
    Ref<UILabel> m_label;
    Color m_activeColor{1, 1, 1, 1};
    bool m_colorKnown = false;
};

} // namespace engine
