/*
 * Hands out one listener per object: Get reuses an attached listener and returns null without an
 * object.
 */
#include "engine/ui/UIEventListener.h"

#include "engine/core/GameObject.h"

namespace engine {

UIEventListener* UIEventListener::Get(GameObject* go) {
    if (!go)
        return nullptr;
    if (auto* l = go->GetComponent<UIEventListener>())
        return l;
    return go->AddComponent<UIEventListener>();
}

} // namespace engine
