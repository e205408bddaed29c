// Component types known by name to scene documents and prefabs. Each module registers
// its types once at start-up (RegisterCoreComponents() for the ones here).
//
//   engine::ComponentRegistry::Register<Mover>("Mover");
#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T> static void Register(const std::string& name) {
        Register(name, typeid(T), [] { return std::make_unique<T>(); });
    }
    static void Register(const std::string& name, std::type_index type, Factory factory);

    // nullptr for an unknown name.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool IsRegistered(std::string_view name);
    // The registered name of the component's type ("" if it has none).
    static std::string NameOf(const Component& component);
};

// BoxCollider2D and the other types of engine/core.
void RegisterCoreComponents();

} // namespace engine
