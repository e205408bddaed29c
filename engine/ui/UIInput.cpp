/*
 * Edits a text value from the events the UI camera sends and mirrors it into a label. Typing and
 * editing keys decode the UTF-8 value to code points, edit that copy at the caret and hand it to
 * Change, which stores it, redraws the label and runs onChange if the text differs. UpdateLabel
 * rebuilds the label from the value, selection, caret and composition, so it has to follow a
 * change to any of them. Keys and text are ignored until OnSelect has marked the field selected.
 */
#include "engine/ui/UIInput.h"

#include "engine/core/Clipboard.h"
#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/Utf8.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Set only while onChange or onSubmit runs, so a handler shared by several fields can ask
// Current() which one called.
UIInput* g_current = nullptr;

// Judges one character against the value built so far. In a Float field holding "1.5" a second '.'
// is refused because one is already there; a '-' passes only with the caret at 0 and no '-' yet.
bool Accepts(UIInput::Validation v, const std::u32string& current, int caret, char32_t c) {
    switch (v) {
    case UIInput::Validation::None:
        return true;
    case UIInput::Validation::Integer:
        return (c >= U'0' && c <= U'9') ||
               (c == U'-' && caret == 0 && current.find(U'-') == std::u32string::npos);
    case UIInput::Validation::Float:
        return (c >= U'0' && c <= U'9') ||
               (c == U'-' && caret == 0 && current.find(U'-') == std::u32string::npos) ||
               (c == U'.' && current.find(U'.') == std::u32string::npos);
    }
    return true;
}
} // namespace

UIInput* UIInput::Current() {
    return g_current;
}

UILabel* UIInput::Label() const {
    if (UILabel* l = m_label.Get())
        return l;
    return gameObject() ? gameObject()->GetComponentInChildren<UILabel>(true) : nullptr;
}

void UIInput::SetLabel(UILabel* label) {
    m_label = label;
    m_colorKnown = false;
    UpdateLabel();
}

void UIInput::Start() {
    UpdateLabel();
}

void UIInput::SetValue(const std::string& v) {
    if (v == m_value)
        return;
    SetValueWithoutNotify(v);
    Notify();
}

// Takes the text as it is: validation and characterLimit filter only what comes through
// OnTextInput.
void UIInput::SetValueWithoutNotify(const std::string& v) {
    m_value = v;
    m_allSelected = false;
    m_caret = static_cast<int>(utf8::Decode(m_value).size());
    UpdateLabel();
}

void UIInput::SetCaret(int caret) {
    m_caret = std::clamp(caret, 0, static_cast<int>(utf8::Decode(m_value).size()));
    UpdateLabel();
}

// Goes through UICamera so that its selected object and this field agree; OnSelect is called
// directly only when deselecting a field the camera does not hold as selected.
void UIInput::SetSelected(bool selected) {
    if (selected)
        UICamera::SetSelectedObject(gameObject());
    else if (UICamera::SelectedObject() == gameObject())
        UICamera::SetSelectedObject(nullptr);
    else
        OnSelect(false);
}

void UIInput::OnSelect(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_allSelected = false;
    m_composition.clear();
    if (selected) {
        m_caret = static_cast<int>(utf8::Decode(m_value).size());
        TellInputMethodWhere();
    }
    UpdateLabel();
    // The state and label are settled before the handlers run, so an onSubmit handler sees the
    // field already deselected.
    if (!selected) {
        UIInput* previous = g_current;
        g_current = this;
        onSubmit();
        g_current = previous;
    }
}

void UIInput::OnTextComposition(const std::string& text) {
    if (!m_selected || text == m_composition)
        return;
    m_composition = text;
    UpdateLabel();
}

void UIInput::TellInputMethodWhere() {
    UICamera* ui = UICamera::Current();
    Camera* cam = ui ? ui->GetCamera() : nullptr;
    auto* widget = gameObject() ? gameObject()->GetComponent<UIWidget>() : nullptr;
    if (!widget) {
        UILabel* label = Label();
        widget = label;
    }
    if (!cam || !widget)
        return;
    const auto corners = widget->WorldCorners();
    const Vector3 a = cam->WorldToScreenPoint(corners[0]), b = cam->WorldToScreenPoint(corners[2]);
    UICamera::SetTextInputArea(
        {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
}

void UIInput::OnTextInput(const std::string& text) {
    if (!m_selected)
        return;
    // Committed text replaces what the input method was composing.
    m_composition.clear();
    std::u32string value = m_allSelected ? std::u32string() : utf8::Decode(m_value);
    int caret = std::clamp(m_caret, 0, static_cast<int>(value.size()));
    for (char32_t c : utf8::Decode(text)) {
        if ((c == U'\n' || c == U'\r') && !multiLine)
            continue;
        if (c < 0x20 && c != U'\n')
            continue;
        // The limit is tested before each insertion, so a paste is cut short, not refused: with
        // limit 3, "12" and the caret at the end, typing "345" inserts '3' and stops at "123".
        if (characterLimit > 0 && static_cast<int>(value.size()) >= characterLimit)
            break;
        if (!Accepts(validation, value, caret, c))
            continue;
        value.insert(value.begin() + caret, c);
        ++caret;
    }
    Change(std::move(value), caret);
}

void UIInput::OnKey(KeyCode key) {
    if (!m_selected)
        return;
    std::u32string value = utf8::Decode(m_value);
    int caret = std::clamp(m_caret, 0, static_cast<int>(value.size()));
    const bool all = m_allSelected;
    switch (key) {
    case KeyCode::Copy:
        if (!m_value.empty())
            Clipboard::SetText(m_value);
        return;
    case KeyCode::SelectAll:
        m_allSelected = !m_value.empty();
        m_caret = static_cast<int>(value.size());
        UpdateLabel();
        return;
    case KeyCode::Cut:
        // One-line fields: the whole value, selected or not, as Copy takes it.
        if (m_value.empty())
            return;
        Clipboard::SetText(m_value);
        value.clear();
        caret = 0;
        break;
    case KeyCode::Backspace:
    case KeyCode::Delete:
        if (all) {
            value.clear();
            caret = 0;
            break;
        }
        if (key == KeyCode::Delete) {
            if (caret < static_cast<int>(value.size()))
                value.erase(static_cast<size_t>(caret), 1);
            break;
        }
        if (caret > 0) {
            value.erase(static_cast<size_t>(caret - 1), 1);
            --caret;
        }
        break;
    // Caret moves leave the value as it is and still go through Change, which ends the select-all
    // and redraws the caret without running onChange.
    case KeyCode::Left:
        caret = std::max(caret - 1, 0);
        break;
    case KeyCode::Right:
        caret = std::min(caret + 1, static_cast<int>(value.size()));
        break;
    case KeyCode::Home:
        caret = 0;
        break;
    case KeyCode::End:
        caret = static_cast<int>(value.size());
        break;
    case KeyCode::Return:
        if (multiLine) {
            // The break takes the path of typed text, so it obeys validation and characterLimit.
            OnTextInput("\n");
            return;
        }
        {
            UIInput* previous = g_current;
            g_current = this;
            onSubmit();
            g_current = previous;
        }
        return;
    default:
        return;
    }
    Change(std::move(value), caret);
}

void UIInput::Change(std::u32string value, int caret) {
    m_allSelected = false;
    const std::string text = utf8::Encode(value);
    const bool changed = text != m_value;
    // Stored before Notify, so a handler that calls SetValue has the last word on both text and
    // caret.
    m_value = text;
    m_caret = caret;
    UpdateLabel();
    if (changed)
        Notify();
}

// Saving and restoring the previous field keeps Current() right when a handler changes another
// field, whose own Notify runs inside this one.
void UIInput::Notify() {
    UIInput* previous = g_current;
    g_current = this;
    onChange();
    g_current = previous;
}

void UIInput::UpdateLabel() {
    UILabel* label = Label();
    if (!label)
        return;
    // The label's own colour is read once, before the first tint; reading it later would take the
    // grey or the selection colour for the normal one.
    if (!m_colorKnown) {
        m_activeColor = label->GetColor();
        m_colorKnown = true;
    }
    if (m_value.empty() && !m_selected && !defaultText.empty()) {
        label->SetText(defaultText);
        Color grey = m_activeColor * 0.6f;
        grey.a = m_activeColor.a;
        label->SetColor(grey);
        return;
    }
    label->SetColor(m_selected && m_allSelected ? selectionColor : m_activeColor);
    if (!m_selected) {
        label->SetText(m_value);
        return;
    }
    std::u32string shown = utf8::Decode(m_value);
    std::u32string atCaret = utf8::Decode(m_composition);
    atCaret.push_back(U'|');
    // The composition sits before the bar, so value "ab" with caret 1 and composition "x" shows
    // "ax|b"; m_value is untouched.
    shown.insert(shown.begin() + std::clamp(m_caret, 0, static_cast<int>(shown.size())), atCaret.begin(),
                 atCaret.end());
    label->SetText(utf8::Encode(shown));
}

void UIInput::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    // Reading writes m_value directly, with no label update or onChange; Start shows the loaded
    // text.
    a.Field("value", m_value);
    a.Field("defaultText", defaultText);
    a.Field("characterLimit", characterLimit);
    a.Field("multiLine", multiLine);
    a.Field("validation", validation);
}

} // namespace engine
