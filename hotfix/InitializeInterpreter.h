// The registrations made right after the hot-fix assembly is loaded and before its
// entry runs, in their fixed order: adaptors, delegate signatures, converters, value
// types, the component redirections and the call bindings.
#pragma once

#include <string>
#include <vector>

namespace engine::mono {
class Domain;
}

class InitializeInterpreter {
public:
    static void Run(engine::mono::Domain& domain);
    // What the last Run registered, in order ("adaptor BehaviourAdaptor",
    // "function () => Kestrel.IMessage", "converter 2", ...).
    static const std::vector<std::string>& Steps();
};
