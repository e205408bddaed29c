#include "apps/kestrel/DemoBindings.h"

#include "engine/core/GameObject.h"
#include "engine/mono/Runtime.h"
#include "engine/ui/UILabel.h"

#include <mono/metadata/object.h>

namespace {

MonoBoolean DemoLabel_SetText(int gameObject, MonoString* text) {
    auto* go = dynamic_cast<engine::GameObject*>(engine::Object::FindByInstanceId(gameObject));
    auto* label = go ? go->GetComponent<engine::UILabel>() : nullptr;
    if (!label)
        return false;
    char* utf8 = text ? mono_string_to_utf8(text) : nullptr;
    label->SetText(utf8 ? utf8 : "");
    mono_free(utf8);
    return true;
}

} // namespace

void RegisterDemoBindings() {
    static bool done = false;
    if (done)
        return;
    done = true;
    engine::mono::Runtime::AddInternalCall("HotFix_Kestrel.DemoLabel::Internal_SetText",
                                           reinterpret_cast<const void*>(&DemoLabel_SetText));
}
