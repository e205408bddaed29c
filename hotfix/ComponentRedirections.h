// The add- and get-component handlers behind GameObject.AddComponent<T>() and
// GetComponent<T>() as hot-fix code calls them. A host type T behaves exactly as the
// engine does; a hot-fix class T lives on the object through a BehaviourAdaptor.
#pragma once

#include "engine/mono/Types.h"

namespace engine {
class GameObject;
}
namespace engine::mono {
class Domain;
}

namespace ComponentRedirections {

// Install the handlers for every generic AddComponent / GetComponent with exactly one
// type argument of the host API's scene-object class; return how many were found.
int SetupAddComponentRedirection(engine::mono::Domain& domain);
int SetupGetComponentRedirection(engine::mono::Domain& domain);

// Returns a ComponentStatus; *result is the component, the hot-fix instance or null.
int AddComponentHandler(engine::GameObject* go, engine::mono::ManagedType* type,
                        engine::mono::ManagedObject** result);
int GetComponentHandler(engine::GameObject* go, engine::mono::ManagedType* type,
                        engine::mono::ManagedObject** result);

} // namespace ComponentRedirections
