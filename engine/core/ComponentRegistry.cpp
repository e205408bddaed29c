/*
 * Maps names to component factories and C++ types back to names, so that documents can create a
 * component from text and write its name again. Both maps sit behind one mutex.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Physics2D.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

struct RegistryData {
    std::mutex mutex;
    std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
    std::unordered_map<std::type_index, std::string> names;
};

// Built on the first call, so registration works even during static initialisation.
RegistryData& Data() {
    static RegistryData data;
    return data;
}

} // namespace

void ComponentRegistry::Register(const std::string& name, std::type_index type, Factory factory) {
    RegistryData& d = Data();
    std::lock_guard lock(d.mutex);
    d.factories[name] = std::move(factory);
    // A type registered under two names can be created by either, but NameOf returns the later
    // one.
    d.names[type] = name;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    Factory factory;
    {
        RegistryData& d = Data();
        std::lock_guard lock(d.mutex);
        auto it = d.factories.find(name);
        if (it == d.factories.end())
            return nullptr;
        // Copied so the factory runs after the lock is released; a component constructor may then
        // use the registry without deadlock.
        factory = it->second;
    }
    return factory();
}

bool ComponentRegistry::IsRegistered(std::string_view name) {
    RegistryData& d = Data();
    std::lock_guard lock(d.mutex);
    return d.factories.find(name) != d.factories.end();
}

std::string ComponentRegistry::NameOf(const Component& component) {
    RegistryData& d = Data();
    std::lock_guard lock(d.mutex);
    auto it = d.names.find(std::type_index(typeid(component)));
    return it == d.names.end() ? std::string() : it->second;
}

void RegisterCoreComponents() {
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
}

} // namespace engine
