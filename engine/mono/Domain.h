// Domain: one isolated set of loaded assemblies. Each hot-fix load task creates a new
// one; destroying a Domain unloads it and everything loaded into it. Managed objects
// kept by host code outlive a call only through a GcHandle, which knows whether its
// domain is still there.
//
//   auto domain = Domain::Create("hotfix");
//   domain->LoadAssembly(image, symbols, "HotFix_Kestrel.dll");   // throws LoadError
//   Method init = domain->FindStatic("HotFix_Kestrel.HotFix_Main", "init", 1);
//   if (init) init.Invoke(nullptr, {domain->Wrap(go)});
#pragma once

#include "engine/mono/Arrays.h"
#include "engine/mono/Classes.h"
#include "engine/mono/Strings.h"
#include "engine/mono/Types.h"
#include "engine/mono/Value.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::mono {

// An assembly or symbol image that cannot be loaded; the message names it and the fault.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A managed exception that host code chose to raise as a C++ error (its text is the
// managed type, message and stack).
class ManagedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Shared by a domain and everything that refers into it.
struct DomainState {
    MonoDomain* domain = nullptr;
    bool alive = true;
};

// A strong handle keeping a managed object alive across calls.
class GcHandle {
public:
    GcHandle() = default;
    GcHandle(MonoObject* object, std::shared_ptr<DomainState> state);
    GcHandle(GcHandle&& o) noexcept;
    GcHandle& operator=(GcHandle&& o) noexcept;
    GcHandle(const GcHandle&) = delete;
    GcHandle& operator=(const GcHandle&) = delete;
    ~GcHandle();

    // nullptr once the domain is gone.
    MonoObject* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    bool DomainAlive() const { return m_state && m_state->alive; }
    const std::shared_ptr<DomainState>& State() const { return m_state; }
    void Reset();

private:
    uint32_t m_handle = 0;
    std::shared_ptr<DomainState> m_state;
};

// A resolved managed method. Invoke catches managed exceptions at the boundary and
// logs them with message and stack; `failed` (when given) tells whether one occurred.
class Method {
public:
    Method() = default;
    Method(MonoMethod* method, std::shared_ptr<DomainState> state)
        : m_method(method), m_state(std::move(state)) {}
    explicit operator bool() const { return m_method && m_state && m_state->alive; }
    MonoMethod* Raw() const { return m_method; }

    // Raw form: args are what the runtime expects (pointers to values, objects as is).
    MonoObject* InvokeRaw(MonoObject* target, void** args, bool* failed = nullptr,
                          std::string_view where = {}) const;
    // Marshalled form.
    Value Invoke(MonoObject* target, const std::vector<Value>& args, bool* failed = nullptr) const;

private:
    MonoMethod* m_method = nullptr;
    std::shared_ptr<DomainState> m_state;
};

class Domain {
public:
    // A new domain with the host API assembly loaded; it becomes the current domain.
    static std::shared_ptr<Domain> Create(const std::string& name);
    ~Domain();
    Domain(const Domain&) = delete;
    Domain& operator=(const Domain&) = delete;

    // Loads an assembly image from memory; symbols may be empty. Throws LoadError for
    // an empty or corrupt image, or symbols that do not belong to it.
    MonoAssembly* LoadAssembly(std::span<const uint8_t> image, std::span<const uint8_t> symbols,
                               const std::string& name);
    bool HasSymbols(const std::string& assemblyName) const;

    // A class by full name ("Ns.Outer/Inner" for nested ones), searched in the loaded
    // assemblies, newest first; nullptr when missing.
    MonoClass* FindClass(std::string_view fullName) const;
    // A class of an assembly loaded through LoadAssembly (a hot-fix type), as opposed
    // to a host type (the host API assembly, the class library).
    bool IsHotFixClass(MonoClass* klass) const;
    MonoImage* HostImage() const { return m_hostImage; }
    // Kestrel.Object and its instance-id field in this domain's host API assembly.
    // Cached here, not globally: the assembly goes away with the last domain using it.
    MonoClass* HostObjectClass() const { return m_objectClass; }
    MonoClassField* HostObjectIdField() const { return m_idField; }

    // Static method lookups are remembered, misses included.
    Method FindStatic(std::string_view typeName, std::string_view method, int argCount);
    Value CallStatic(std::string_view typeName, std::string_view method, const std::vector<Value>& args);

    MonoString* NewString(std::string_view utf8) const;
    MonoObject* NewBytes(std::span<const uint8_t> bytes) const;
    // An instance of klass without its constructor run: its fields have their defaults.
    MonoObject* NewObject(MonoClass* klass) const;
    // An instance of klass made by its parameterless constructor (without one, as
    // NewObject makes it). A constructor that throws is logged and gives nullptr.
    MonoObject* Construct(MonoClass* klass) const;

    MonoDomain* Raw() const { return m_state->domain; }
    const std::shared_ptr<DomainState>& State() const { return m_state; }
    const std::string& Name() const { return m_name; }

    // Makes this the domain managed calls run in (Create does it already).
    void Enter();

private:
    Domain() = default;
    struct Loaded {
        std::string name;
        MonoAssembly* assembly;
        MonoImage* image;
        bool symbols;
    };
    std::string m_name;
    std::shared_ptr<DomainState> m_state;
    MonoImage* m_hostImage = nullptr;
    MonoClass* m_objectClass = nullptr;
    MonoClassField* m_idField = nullptr;
    std::vector<Loaded> m_assemblies;
    std::unordered_map<std::string, MonoMethod*> m_staticCache;
};

// Makes the calling thread known to the runtime, in the state's domain: a thread other
// than the main one must be before it runs managed code. Nothing for a domain that is
// gone; a thread known already stays as it is.
void AttachThread(const std::shared_ptr<DomainState>& state);

} // namespace engine::mono
