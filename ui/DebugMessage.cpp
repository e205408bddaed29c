/*
 * Keeps the debug console's panel, buttons and text working, and tracks which console Instance()
 * hands out. Awake claims that shared slot, Start connects the two buttons to OnShowLog and
 * OnClear, and OnDestroy gives the slot up. Scene references may be unset, and each use checks for
 * that first.
 */
#include "ui/DebugMessage.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

namespace CoolFramework {
namespace {
// The console that woke last; none once it is destroyed, even if an earlier one is left.
engine::Ref<DebugMessage> g_last;
} // namespace

DebugMessage* DebugMessage::Instance() {
    return g_last.Get();
}

void DebugMessage::Awake() {
    _stringBuilder.clear();
    g_last = this;
}

void DebugMessage::Start() {
    // The click handlers capture this reference rather than a raw pointer, so a click arriving
    // after the console is destroyed does nothing.
    engine::Ref<DebugMessage> self = this;
    if (engine::GameObject* btn = logBtn.Get())
        engine::UIEventListener::Get(btn)->onClick.Add([self](engine::GameObject* go) {
            if (self)
                self->OnShowLog(go);
        });
    if (engine::GameObject* btn = clearBtn.Get())
        engine::UIEventListener::Get(btn)->onClick.Add([self](engine::GameObject* go) {
            if (self)
                self->OnClear(go);
        });
}

void DebugMessage::OnDestroy() {
    // Only the current holder empties the slot: if A wakes, then B, destroying A leaves B in
    // place.
    if (g_last.Get() == this)
        g_last.Reset();
}

void DebugMessage::Print(const std::string&) {}

void DebugMessage::Error(const std::string&) {}

void DebugMessage::SetColor(engine::Color c) {
    engine::GameObject* btn = logBtn.Get();
    if (!btn)
        return;
    if (auto* sprite = btn->GetComponent<engine::UISprite>())
        sprite->SetColor(c);
}

void DebugMessage::OnShowLog(engine::GameObject*) {
    // Flips the panel's own active flag, so two calls restore the state it began with.
    if (engine::GameObject* panel = showLogGO.Get())
        panel->SetActive(!panel->ActiveSelf());
}

void DebugMessage::OnClear(engine::GameObject*) {
    _stringBuilder.clear();
    if (engine::UILabel* label = showLogLabel.Get())
        label->SetText("");
}

// Start reads the button references once, so they must be filled in before it runs; a button
// assigned later gets no click handler.
void DebugMessage::Fields(engine::FieldArchive& a) {
    engine::Behaviour::Fields(a);
    a.Reference("showLogLabel", showLogLabel);
    a.Reference("showLogGO", showLogGO);
    a.Reference("logBtn", logBtn);
    a.Reference("clearBtn", clearBtn);
}

} // namespace CoolFramework
