/*
 * Writes the popup's message and shows or hides its button, whose click destroys the popup's
 * object; a label or button reference that yields null is skipped.
 */
#include "launcher/MainPopUp.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UILabel.h"

namespace CoolFramework {

void MainPopUp::Start() {
    if (auto* btn = popUpBtn.Get())
        engine::UIEventListener::Get(btn)->onClick = [this](engine::GameObject*) {
            engine::Object::Destroy(gameObject());
        };
}

void MainPopUp::InitPopData(const std::string& msg, bool needBtn) {
    if (auto* label = popUpLabel.Get())
        label->SetText(msg);
    if (auto* btn = popUpBtn.Get())
        btn->SetActive(needBtn);
}

} // namespace CoolFramework
