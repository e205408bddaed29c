/*
 * A toggle enters a shared registry when constructed and leaves it when destroyed, and groups are
 * found by scanning that list. Clicks, SetValue and startsActive all go through Set, which
 * switches off the rest of the group before changing its own state, then updates the checkmark
 * and, if asked to notify, runs onChange.
 */
#include "engine/ui/UIToggle.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIWidget.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<UIToggle*>& Registry() {
    static std::vector<UIToggle*> all;
    return all;
}
} // namespace

UIToggle::UIToggle() {
    Registry().push_back(this);
}

UIToggle::~UIToggle() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

UIToggle* UIToggle::GetActiveToggle(int group) {
    for (UIToggle* t : Registry())
        if (t->group == group && t->m_value && t->IsAlive())
            return t;
    return nullptr;
}

UIWidget* UIToggle::Checkmark() const {
    return m_checkmark.Get();
}

void UIToggle::SetCheckmark(UIWidget* w) {
    m_checkmark = w;
    UpdateCheckmark();
}

void UIToggle::Awake() {
    if (startsActive && !m_value)
        Set(true, false);
    // Needed even when Set was skipped, so that a toggle starting off hides its checkmark.
    UpdateCheckmark();
}

void UIToggle::OnClick() {
    if (!IsActiveAndEnabled())
        return;
    if (m_value && group != 0 && !optionCanBeNone)
        return; // the chosen option of a group stays chosen
    Set(!m_value);
}

void UIToggle::Set(bool state, bool notify) {
    if (state == m_value)
        return;
    // The loop walks a copy, since a handler run by other->Set may create a toggle and grow the
    // registry. Those handlers run while this toggle still reads as off.
    if (state && group != 0)
        for (UIToggle* other : std::vector<UIToggle*>(Registry()))
            if (other != this && other->group == group && other->m_value)
                other->Set(false, notify);
    m_value = state;
    UpdateCheckmark();
    if (!notify)
        return;
    onChange();
}

void UIToggle::UpdateCheckmark() {
    if (UIWidget* w = m_checkmark.Get())
        w->SetAlpha(m_value ? 1.0f : 0.0f);
}

void UIToggle::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("group", group);
    a.Field("optionCanBeNone", optionCanBeNone);
    a.Field("startsActive", startsActive);
}

} // namespace engine
