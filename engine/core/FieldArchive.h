// FieldArchive: the one place a component states its saved fields. The same Fields()
// function reads a scene document, writes one, and copies objects for Instantiate.
//
//   void Mover::Fields(FieldArchive& a) {
//       Behaviour::Fields(a);
//       a.Field("speed", m_speed);
//       a.Reference("target", m_target);      // Ref<GameObject> or Ref<SomeComponent>
//   }
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

// Forward declarations are enough here because the component templates below are checked when they
// are instantiated; a caller of those needs the full definition of its T, which is_base_of also
// requires.
class GameObject;
class Component;

// Errors in documents name the file and the member: "<source>: <member>: <what>".
class DocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Values are passed by mutable reference so that one Fields() function serves both directions: an
// implementation either fills the variable or takes its value. IsReading() is for code that has to
// act differently in one of them.
class FieldArchive {
public:
    virtual ~FieldArchive() = default;
    virtual bool IsReading() const = 0;

    virtual void Field(std::string_view name, bool& v) = 0;
    virtual void Field(std::string_view name, int& v) = 0;
    virtual void Field(std::string_view name, int64_t& v) = 0;
    virtual void Field(std::string_view name, float& v) = 0;
    virtual void Field(std::string_view name, double& v) = 0;
    virtual void Field(std::string_view name, std::string& v) = 0;
    virtual void Field(std::string_view name, Vector2& v) = 0;
    virtual void Field(std::string_view name, Vector3& v) = 0;
    virtual void Field(std::string_view name, Vector4& v) = 0;
    virtual void Field(std::string_view name, Quaternion& v) = 0;
    virtual void Field(std::string_view name, Color& v) = 0;
    virtual void Field(std::string_view name, Rect& v) = 0;
    virtual void Field(std::string_view name, std::vector<int>& v) = 0;
    virtual void Field(std::string_view name, std::vector<float>& v) = 0;
    virtual void Field(std::string_view name, std::vector<std::string>& v) = 0;
    // Anything else, as raw JSON.
    virtual void Field(std::string_view name, nlohmann::ordered_json& v) = 0;

    // An enum cannot bind to int&, so it travels through a local int and is stored as its number;
    // renumbering the enumerators therefore changes what existing documents mean. The int starts
    // with the current value, so an archive that leaves it alone leaves e alone too. A number
    // matching no enumerator is cast without a check.
    template <class E>
    requires std::is_enum_v<E>
    void Field(std::string_view name, E& e) {
        int v = static_cast<int>(e);
        Field(name, v);
        e = static_cast<E>(v);
    }

    virtual void Reference(std::string_view name, Ref<GameObject>& ref) = 0;
    virtual void References(std::string_view name, std::vector<Ref<GameObject>>& refs) = 0;

    template <class T>
    requires std::is_base_of_v<Component, T>
    void Reference(std::string_view name, Ref<T>& ref) {
        // A virtual function cannot be a template, so the typed Ref is hidden behind callbacks on
        // Component. The lambdas capture ref by reference, so a slot must not be kept longer than
        // the Ref it was made for.
        ComponentSlot slot{[](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
                           [&ref](Component* c) { ref = dynamic_cast<T*>(c); },
                           [&ref]() -> Component* { return ref.Get(); }, typeid(T).name()};
        ComponentReference(name, slot);
    }
    template <class T>
    requires std::is_base_of_v<Component, T>
    void References(std::string_view name, std::vector<Ref<T>>& refs) {
        // Null results are kept, so position i here is still position i in refs.
        std::vector<Component*> current;
        for (auto& r : refs)
            current.push_back(r.Get());
        ComponentListSlot slot{[](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
                               [&refs](size_t n) { refs.assign(n, Ref<T>()); },
                               [&refs](size_t i, Component* c) { refs[i] = dynamic_cast<T*>(c); }, current,
                               typeid(T).name()};
        ComponentReferences(name, slot);
    }

    // Callers should ask accepts before set: a component of another type fails the cast in set and
    // leaves the reference null. The type name comes from typeid, whose spelling depends on the
    // compiler, so it suits messages but not saved data.
    struct ComponentSlot {
        bool (*accepts)(Component*);
        std::function<void(Component*)> set;
        std::function<Component*()> get;
        const char* typeName;
    };
    struct ComponentListSlot {
        bool (*accepts)(Component*);
        std::function<void(size_t)> resize;
        std::function<void(size_t, Component*)> set;
        std::vector<Component*> current;
        const char* typeName;
    };
    virtual void ComponentReference(std::string_view name, ComponentSlot& slot) = 0;
    virtual void ComponentReferences(std::string_view name, ComponentListSlot& slot) = 0;
};

} // namespace engine
