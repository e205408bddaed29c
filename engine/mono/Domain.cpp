#include "engine/mono/Domain.h"

#include "engine/core/Log.h"
#include "engine/mono/Exceptions.h"
#include "engine/mono/Methods.h"
#include "engine/mono/Runtime.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <cstring>
#include <utility>

namespace engine::mono {

// GcHandle ---------------------------------------------------------------------

GcHandle::GcHandle(MonoObject* object, std::shared_ptr<DomainState> state) : m_state(std::move(state)) {
    // The false asks for an unpinned handle: it keeps the object alive but lets the collector move
    // it, so callers should ask Get for the address again rather than store it. Handle 0 stands
    // for empty.
    if (object && m_state && m_state->alive)
        m_handle = mono_gchandle_new(object, false);
}

// Zeroing the source's handle leaves its destructor nothing to free, so the handle is released
// once.
GcHandle::GcHandle(GcHandle&& o) noexcept
    : m_handle(std::exchange(o.m_handle, 0)), m_state(std::move(o.m_state)) {}

GcHandle& GcHandle::operator=(GcHandle&& o) noexcept {
    if (this != &o) {
        // The old handle is freed before the new one is taken. The self-assignment check above
        // keeps this from freeing the handle about to be kept.
        Reset();
        m_handle = std::exchange(o.m_handle, 0);
        m_state = std::move(o.m_state);
    }
    return *this;
}

GcHandle::~GcHandle() {
    Reset();
}

void GcHandle::Reset() {
    // Handles of an unloaded domain went with it.
    if (m_handle && m_state && m_state->alive)
        mono_gchandle_free(m_handle);
    m_handle = 0;
    m_state.reset();
}

// Gives null once the domain is unloaded, even though m_handle still holds its old number.
MonoObject* GcHandle::Get() const {
    if (!m_handle || !m_state || !m_state->alive)
        return nullptr;
    return mono_gchandle_get_target(m_handle);
}

// Method ------------------------------------------------------------------------

MonoObject* Method::InvokeRaw(MonoObject* target, void** args, bool* failed, std::string_view where) const {
    if (failed)
        *failed = false;
    if (!*this)
        return nullptr;
    MonoObject* exception = nullptr;
    // Passing &exception makes Mono hand a managed exception back here instead of treating it as
    // unhandled.
    MonoObject* result = mono_runtime_invoke(m_method, target, args, &exception);
    if (exception) {
        std::string name = where.empty()
                               ? ClassFullName(mono_method_get_class(m_method)) + "." + MethodName(m_method)
                               : std::string(where);
        LogException(exception, name);
        if (failed)
            *failed = true;
        return nullptr;
    }
    return result;
}

namespace {

// Converts by the method's declared return type, not the object's own class, so an int returned as
// object stays a boxed object. A null result becomes an empty Value, whatever the type.
Value FromResult(MonoMethod* method, MonoObject* result) {
    MonoType* type = mono_signature_get_return_type(mono_method_signature(method));
    if (!result)
        return {};
    switch (mono_type_get_type(type)) {
    case MONO_TYPE_VOID:
        return {};
    case MONO_TYPE_BOOLEAN:
        return Value(*static_cast<uint8_t*>(mono_object_unbox(result)) != 0);
    case MONO_TYPE_I4:
        return Value(*static_cast<int32_t*>(mono_object_unbox(result)));
    case MONO_TYPE_I8:
        return Value(*static_cast<int64_t*>(mono_object_unbox(result)));
    case MONO_TYPE_R4:
        return Value(*static_cast<float*>(mono_object_unbox(result)));
    case MONO_TYPE_R8:
        return Value(*static_cast<double*>(mono_object_unbox(result)));
    case MONO_TYPE_STRING:
        return Value(ToUtf8(result));
    // A byte[] is copied into host memory; arrays of other element types stay managed objects.
    case MONO_TYPE_SZARRAY:
        if (mono_class_get_element_class(mono_object_get_class(result)) == mono_get_byte_class())
            return Value(ToBytes(result));
        return Value(result);
    // Types without a case of their own, such as short or enums, are handed back boxed.
    default:
        return Value(result);
    }
}

} // namespace

// Arguments are passed by the type held in each Value, with no conversion to the parameter's type:
// a long parameter needs an int64_t. There must be as many as the method declares, since the
// runtime takes the count from its signature.
Value Method::Invoke(MonoObject* target, const std::vector<Value>& args, bool* failed) const {
    if (failed)
        *failed = false;
    if (!*this)
        return {};
    union Slot {
        uint8_t b;
        int32_t i;
        int64_t l;
        float f;
        double d;
    };
    // raw will point into slots, so slots gets its full size now; growing it later would move the
    // numbers and leave those pointers dangling.
    std::vector<Slot> slots(args.size());
    std::vector<void*> raw(args.size());
    MonoDomain* domain = m_state->domain;
    for (size_t n = 0; n < args.size(); ++n) {
        const auto& v = args[n].v;
        // Mono wants the address of the data for a value type, but the object pointer itself for a
        // reference type. Hence numbers go through a slot, while strings, byte arrays and objects
        // go straight into raw.
        if (auto* b = std::get_if<bool>(&v)) {
            slots[n].b = *b ? 1 : 0;
            raw[n] = &slots[n];
        } else if (auto* i = std::get_if<int32_t>(&v)) {
            slots[n].i = *i;
            raw[n] = &slots[n];
        } else if (auto* l = std::get_if<int64_t>(&v)) {
            slots[n].l = *l;
            raw[n] = &slots[n];
        } else if (auto* f = std::get_if<float>(&v)) {
            slots[n].f = *f;
            raw[n] = &slots[n];
        } else if (auto* d = std::get_if<double>(&v)) {
            slots[n].d = *d;
            raw[n] = &slots[n];
        } else if (auto* s = std::get_if<std::string>(&v)) {
            raw[n] = mono::NewString(*s, domain);
        } else if (auto* bytes = std::get_if<Bytes>(&v)) {
            raw[n] = NewByteArray(*bytes, domain);
        } else if (auto* o = std::get_if<MonoObject*>(&v)) {
            raw[n] = *o;
        } else {
            // An empty Value is passed as a null reference.
            raw[n] = nullptr;
        }
    }
    bool threw = false;
    MonoObject* result = InvokeRaw(target, raw.empty() ? nullptr : raw.data(), &threw);
    if (failed)
        *failed = threw;
    return threw ? Value{} : FromResult(m_method, result);
}

// Domain ------------------------------------------------------------------------

std::shared_ptr<Domain> Domain::Create(const std::string& name) {
    if (!Runtime::IsInitialized())
        Runtime::Initialize();
    std::shared_ptr<Domain> d(new Domain());
    d->m_name = name;
    MonoDomain* raw = mono_domain_create_appdomain(const_cast<char*>(name.c_str()), nullptr);
    if (!raw)
        throw LoadError(fmt::format("cannot create the IL domain {}", name));
    // Enter reads m_state, so the state must exist before that call.
    d->m_state = std::make_shared<DomainState>(DomainState{raw, true});
    // If a later step throws, d is destroyed and its destructor unloads the half-built domain.
    d->Enter();
    const std::string& hostPath = Runtime::HostAssemblyPath();
    MonoAssembly* host = mono_domain_assembly_open(raw, hostPath.c_str());
    if (!host)
        throw LoadError(fmt::format("cannot load the host API assembly {}", hostPath));
    d->m_hostImage = mono_assembly_get_image(host);
    d->m_objectClass = mono_class_from_name(d->m_hostImage, "Kestrel", "Object");
    if (!d->m_objectClass)
        throw LoadError(fmt::format("the host API assembly {} has no Kestrel.Object", hostPath));
    d->m_idField = mono_class_get_field_from_name(d->m_objectClass, "m_id");
    return d;
}

// Two records are kept in step: Mono's current domain, which belongs to the calling thread, and
// the Domain object that Runtime reports as current.
void Domain::Enter() {
    mono_domain_set(m_state->domain, false);
    Runtime::SetCurrentDomain(this);
}

Domain::~Domain() {
    if (Runtime::CurrentDomain() == this)
        Runtime::SetCurrentDomain(nullptr);
    // Cleared before the unload, so that a GcHandle released afterwards skips mono_gchandle_free
    // and Get returns null.
    m_state->alive = false;
    MonoDomain* root = mono_get_root_domain();
    // The calling thread moves to the root domain first, so it is not left in the one being
    // unloaded.
    if (mono_domain_get() == m_state->domain)
        mono_domain_set(root, false);
    // The public unload switches the thread into the runtime's GC mode itself; the
    // try-variant expects the caller to have done that.
    mono_domain_unload(m_state->domain);
    m_state->domain = nullptr;
}

namespace {

constexpr uint64_t kMdbMagic = 0x45e82623fd7fa614ULL;

// Mono's text form of a module id, as mono_image_get_guid gives it.
std::string GuidText(const uint8_t* g) {
    // The first three groups are stored little-endian, so their bytes are printed in reverse: 01
    // 02 03 04 gives "04030201". The last eight bytes keep their order. Digits are upper case
    // because CheckSymbols compares the texts exactly.
    return fmt::format("{:02X}{:02X}{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}{:02X}{:"
                       "02X}{:02X}{:02X}",
                       g[3], g[2], g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13],
                       g[14], g[15]);
}

void CheckSymbols(MonoImage* image, std::span<const uint8_t> symbols, const std::string& name) {
    if (symbols.size() >= 4 && std::memcmp(symbols.data(), "BSJB", 4) == 0)
        return; // portable symbols; the runtime's reader checks them itself
    uint64_t magic = 0;
    // The size test comes first and short-circuits, so the magic is copied only when 32 bytes are
    // there. That also covers the module id read below from bytes 16 to 31.
    if (symbols.size() < 32 || (std::memcpy(&magic, symbols.data(), 8), magic != kMdbMagic))
        throw LoadError(fmt::format("symbols of {} are not a symbol file ({} bytes)", name, symbols.size()));
    const char* mvid = mono_image_get_guid(image);
    const std::string expected = mvid ? mvid : "";
    const std::string found = GuidText(symbols.data() + 16);
    if (expected != found)
        throw LoadError(fmt::format("symbols of {} belong to another build of it (module {}, symbols {})",
                                    name, expected, found));
}

} // namespace

MonoAssembly* Domain::LoadAssembly(std::span<const uint8_t> image, std::span<const uint8_t> symbols,
                                   const std::string& name) {
    if (image.empty())
        throw LoadError(fmt::format("assembly image {} is empty", name));
    // The assembly is loaded into the thread's current domain, so this one must be current first.
    Enter();
    // The runtime keeps images in one process-wide table by name; a name of its own per
    // load keeps a reload in a new domain from meeting the old domain's image.
    static int loads = 0;
    // The second load in the process, of an assembly named Game, gets "memory/2/Game". The
    // caller's own name is what m_assemblies and the error texts use.
    const std::string imageName = fmt::format("memory/{}/{}", ++loads, name);
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    // The true makes Mono copy the bytes, so the caller may free the image span after the call.
    MonoImage* raw = mono_image_open_from_data_with_name(
        reinterpret_cast<char*>(const_cast<uint8_t*>(image.data())), static_cast<uint32_t>(image.size()),
        true, &status, false, imageName.c_str());
    if (!raw || status != MONO_IMAGE_OK)
        throw LoadError(fmt::format("assembly image {} is not a valid IL assembly ({}, {} bytes)", name,
                                    mono_image_strerror(status), image.size()));
    // Symbols are checked before the assembly is loaded, so a mismatch closes the image and adds
    // nothing to m_assemblies.
    try {
        if (!symbols.empty())
            CheckSymbols(raw, symbols, name);
    } catch (...) {
        mono_image_close(raw);
        throw;
    }
    if (!symbols.empty())
        mono_debug_open_image_from_memory(raw, symbols.data(), static_cast<int>(symbols.size()));
    MonoAssembly* assembly = mono_assembly_load_from_full(raw, imageName.c_str(), &status, false);
    if (!assembly || status != MONO_IMAGE_OK) {
        mono_image_close(raw);
        throw LoadError(fmt::format("assembly {} cannot be loaded ({})", name, mono_image_strerror(status)));
    }
    mono_image_close(raw); // the assembly holds its own reference
    m_assemblies.push_back({name, assembly, mono_assembly_get_image(assembly), !symbols.empty()});
    // Cached lookups may now be out of date: a method that was missing may exist, and a class in
    // the new assembly hides one of the same name in older assemblies.
    m_staticCache.clear();
    return assembly;
}

bool Domain::HasSymbols(const std::string& assemblyName) const {
    for (const auto& a : m_assemblies)
        if (a.name == assemblyName)
            return a.symbols;
    return false;
}

// Splits the name at the slash, then at the last dot before it: "Game.Ui.Panel/Row" gives
// namespace "Game.Ui", class "Panel" and nested class "Row". Returns null when no searched image
// has it.
MonoClass* Domain::FindClass(std::string_view fullName) const {
    std::string full(fullName);
    std::string outer = full, nested;
    if (auto slash = full.find('/'); slash != std::string::npos) {
        outer = full.substr(0, slash);
        nested = full.substr(slash + 1);
    }
    const auto dot = outer.rfind('.');
    const std::string ns = dot == std::string::npos ? "" : outer.substr(0, dot);
    const std::string name = dot == std::string::npos ? outer : outer.substr(dot + 1);
    auto findIn = [&](MonoImage* image) -> MonoClass* {
        MonoClass* k = mono_class_from_name(image, ns.c_str(), name.c_str());
        if (!k || nested.empty())
            return k;
        // Nested classes are not found by namespace and name, so the outer class's own list is
        // searched by simple name.
        void* iter = nullptr;
        while (MonoClass* n = mono_class_get_nested_types(k, &iter))
            if (nested == mono_class_get_name(n))
                return n;
        return nullptr;
    };
    // The newest assembly is searched first, then the host API and last the class library, so a
    // reloaded class wins over its older version.
    for (auto it = m_assemblies.rbegin(); it != m_assemblies.rend(); ++it)
        if (MonoClass* k = findIn(it->image))
            return k;
    if (m_hostImage)
        if (MonoClass* k = findIn(m_hostImage))
            return k;
    return findIn(mono_get_corlib());
}

// Compares images, so classes of the host API and the class library give false, as do those loaded
// by another Domain.
bool Domain::IsHotFixClass(MonoClass* klass) const {
    if (!klass)
        return false;
    MonoImage* image = mono_class_get_image(klass);
    for (const auto& a : m_assemblies)
        if (a.image == image)
            return true;
    return false;
}

// Misses are cached as null too, so asking again for an absent method costs one map lookup until
// LoadAssembly clears the cache. A key looks like "Game.Main::Run/2"; overloads that differ only
// in parameter types share it.
Method Domain::FindStatic(std::string_view typeName, std::string_view method, int argCount) {
    std::string key = fmt::format("{}::{}/{}", typeName, method, argCount);
    auto it = m_staticCache.find(key);
    if (it == m_staticCache.end()) {
        MonoMethod* found = FindMethod(FindClass(typeName), method, argCount);
        // Instance methods count as missing, because CallStatic passes no target object.
        if (!IsStaticMethod(found))
            found = nullptr;
        it = m_staticCache.emplace(std::move(key), found).first;
    }
    return Method(it->second, m_state);
}

// An empty Value can mean a missing method, a void or null result, or an exception that InvokeRaw
// has logged.
Value Domain::CallStatic(std::string_view typeName, std::string_view method, const std::vector<Value>& args) {
    Method m = FindStatic(typeName, method, static_cast<int>(args.size()));
    if (!m)
        return {};
    // The method must run with this domain current, and another may have been entered since.
    Enter();
    return m.Invoke(nullptr, args);
}

MonoString* Domain::NewString(std::string_view utf8) const {
    return mono::NewString(utf8, m_state->domain);
}

MonoObject* Domain::NewBytes(std::span<const uint8_t> bytes) const {
    return AsObject(NewByteArray(bytes, m_state->domain));
}

// Only allocates: fields are zero and no constructor has run. Construct adds that step.
MonoObject* Domain::NewObject(MonoClass* klass) const {
    return klass ? mono_object_new(m_state->domain, klass) : nullptr;
}

MonoObject* Domain::Construct(MonoClass* klass) const {
    MonoObject* object = NewObject(klass);
    MonoMethod* ctor = FindMethod(klass, ".ctor", 0);
    // When no parameterless constructor is found, the object is returned as allocated, with zeroed
    // fields.
    if (!object || !ctor)
        return object;
    bool failed = false;
    Method(ctor, m_state).InvokeRaw(object, nullptr, &failed, ClassFullName(klass) + "..ctor");
    // An object whose constructor threw is withheld, so callers never get a half-built one.
    return failed ? nullptr : object;
}

// A thread started by the host must be attached before it touches managed objects, so that the
// collector knows its stack. Taking the shared state rather than a Domain lets a worker that
// starts after the unload do nothing.
void AttachThread(const std::shared_ptr<DomainState>& state) {
    if (state && state->alive)
        mono_thread_attach(state->domain);
}

} // namespace engine::mono
