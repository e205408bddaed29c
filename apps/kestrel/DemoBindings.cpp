/*
 * Lets managed code set the text of a label, found by its object's instance id, through one
 * internal call.
 */
#include "apps/kestrel/DemoBindings.h"

#include "engine/core/GameObject.h"
#include "engine/mono/InternalCalls.h"
#include "engine/mono/Strings.h"
#include "engine/ui/UILabel.h"

namespace {

engine::mono::ManagedBool DemoLabel_SetText(int gameObject, engine::mono::ManagedString* text) {
    auto* go = dynamic_cast<engine::GameObject*>(engine::Object::FindByInstanceId(gameObject));
    auto* label = go ? go->GetComponent<engine::UILabel>() : nullptr;
    // No game object for the id and no label on it both give false.
    if (!label)
        return false;
    label->SetText(engine::mono::ToUtf8(text));
    return true;
}

} // namespace

void RegisterDemoBindings() {
    engine::mono::RegisterInternalCalls({{"HotFix_Kestrel.DemoLabel::Internal_SetText", &DemoLabel_SetText}});
}
