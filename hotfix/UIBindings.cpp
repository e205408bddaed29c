// Internal calls behind the widget toolkit's types in the host API assembly. Hot-fix
// handlers reach the listeners through the converters, so a handler of another
// signature fails where it is assigned.
#include "hotfix/UIBindings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/InternalCalls.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UITweener.h"
#include "engine/ui/UIWrapContent.h"
#include "hotfix/Converters.h"

namespace {

using engine::mono::ManagedBool;
using engine::mono::ManagedObject;

ManagedObject* Listener_Get(int go) {
    auto* object = dynamic_cast<engine::GameObject*>(engine::Object::FindByInstanceId(go));
    // An id that is not a GameObject gives null, and no listener is asked for. Otherwise managed
    // code receives the listener's wrapper, whose id it then passes to Listener_SetHandler.
    return object ? engine::mono::Wrap(engine::UIEventListener::Get(object)) : nullptr;
}

ManagedBool Listener_SetHandler(int id, int which, ManagedObject* handler) {
    auto* l = dynamic_cast<engine::UIEventListener*>(engine::Object::FindByInstanceId(id));
    // A listener that is gone counts as success: false is reserved for a handler with the wrong
    // signature.
    if (!l)
        return true;
    try {
        switch (which) {
        case 0:
            // A null handler clears the slot. The conversion runs before the assignment, so when
            // it throws InvalidCastError the earlier handler stays in place. Cases 0, 1, 5 and 7
            // take an object alone, 2 to 4 add a bool, and 6 adds a vector.
            l->onClick = handler ? Converters::ToClickEvent(handler) : nullptr;
            break;
        case 1:
            l->onDoubleClick = handler ? Converters::ToClickEvent(handler) : nullptr;
            break;
        case 2:
            l->onPress = handler ? Converters::ToClickBoolEvent(handler) : nullptr;
            break;
        case 3:
            l->onHover = handler ? Converters::ToClickBoolEvent(handler) : nullptr;
            break;
        case 4:
            l->onSelect = handler ? Converters::ToClickBoolEvent(handler) : nullptr;
            break;
        case 5:
            l->onDragStart = handler ? Converters::ToClickEvent(handler) : nullptr;
            break;
        case 6:
            l->onDrag = handler ? Converters::ToClickVectorEvent(handler) : nullptr;
            break;
        case 7:
            l->onDragEnd = handler ? Converters::ToClickEvent(handler) : nullptr;
            break;
        default:
            break;
        }
    } catch (const InvalidCastError& e) {
        // Caught here so that the exception does not cross the runtime; the false result is what
        // tells the managed side that the assignment was refused.
        engine::Log::Error(fmt::format("UIEventListener: {}", e.what()));
        return false;
    }
    return true;
}

template <class T> T* Find(int id) {
    return dynamic_cast<T*>(engine::Object::FindByInstanceId(id));
}

// Kestrel.WidgetHandlers: which 0 button click, 1 UI camera move (static), 2 wrap-content
// item initialiser, 3 tween completion.
ManagedBool Widget_SetHandler(int id, int which, ManagedObject* handler) {
    try {
        switch (which) {
        case 0:
            // The converter runs only when the widget is found, so a handler of the wrong
            // signature for a widget that is gone is not reported. Cases 2 and 3 work the same
            // way.
            if (auto* button = Find<engine::UIButton>(id))
                button->onClick = handler ? Converters::ToUIAction(handler) : nullptr;
            break;
        case 1:
            // This handler is static and id is not used: setting it replaces the one handler
            // shared by all UI cameras, and null removes it.
            engine::UICamera::onMouseMove = handler ? Converters::ToCameraMoveEvent(handler) : nullptr;
            break;
        case 2:
            if (auto* wrap = Find<engine::UIWrapContent>(id))
                wrap->onInitializeItem = handler ? Converters::ToWrapContentInitializer(handler) : nullptr;
            break;
        case 3:
            if (auto* tween = Find<engine::UITweener>(id))
                tween->onFinished = handler ? Converters::ToTweenCallback(handler) : nullptr;
            break;
        default:
            break;
        }
    } catch (const InvalidCastError& e) {
        engine::Log::Error(fmt::format("widget handler: {}", e.what()));
        return false;
    }
    return true;
}

} // namespace

void RegisterUIBindings() {
    // Managed code must pass the same slot numbers as the two switches above, because the table
    // checks names and not meanings.
    engine::mono::RegisterInternalCalls({
        {"Kestrel.UIEventListener::Internal_Get", &Listener_Get},
        {"Kestrel.UIEventListener::Internal_SetHandler", &Listener_SetHandler},
        {"Kestrel.WidgetHandlers::Internal_Set", &Widget_SetHandler},
    });
}
