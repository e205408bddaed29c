// DebugMessage: the on-screen debug console. A panel object with a text label, a log
// button that shows and hides the panel (its sprite carries the button colour) and a
// clear button that empties the text. Writers reach it through Instance(), which is the
// console that woke last, and must check that it exists:
//
//   if (auto* console = CoolFramework::DebugMessage::Instance()) console->Print("连接成功");
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <string>

namespace engine {
class GameObject;
class UILabel;
} // namespace engine

namespace CoolFramework {

class DebugMessage : public engine::Behaviour {
public:
    // Scene references.
    engine::Ref<engine::UILabel> showLogLabel;
    engine::Ref<engine::GameObject> showLogGO;
    engine::Ref<engine::GameObject> logBtn;
    engine::Ref<engine::GameObject> clearBtn;

    // The console that woke last; nullptr when none exists.
    static DebugMessage* Instance();

    // A normal and an error line. They are accepted and not shown: the console's text is
    // not a log view, and callers must not rely on seeing their line there.
    void Print(const std::string& tip);
    void Error(const std::string& tip);
    // Tints the log button's sprite.
    void SetColor(engine::Color c);
    // The two button handlers, also callable directly.
    void OnShowLog(engine::GameObject* btn);
    void OnClear(engine::GameObject* btn);

    const std::string& Text() const { return _stringBuilder; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Fields(engine::FieldArchive& archive) override;

private:
    std::string _stringBuilder;
};

} // namespace CoolFramework
