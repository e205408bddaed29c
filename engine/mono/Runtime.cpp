/*
 * Starts the Mono runtime once and keeps its process-wide state in one RuntimeGlobals: the
 * settings in force, the host assembly path, the current domain and the internal calls waiting for
 * start-up. Calls registered early are queued and handed over once Initialize has started the
 * runtime; later ones go straight through. Static managed calls are forwarded to the current
 * domain.
 */
#include "engine/mono/Runtime.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/mono/Domain.h"

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>

#include <cstdlib>
#include <filesystem>

namespace engine::mono {
namespace {

struct RuntimeGlobals {
    bool initialized = false;
    RuntimeSettings settings;
    std::string hostAssemblyPath;
    // A plain pointer that nothing here deletes; Domain, as a friend of Runtime, can set it.
    Domain* current = nullptr;
    // Internal calls registered before start-up; the runtime's table exists only after.
    std::vector<std::pair<std::string, const void*>> pendingCalls;
};

RuntimeGlobals& Globals() {
    // Built on first use, so a static initialiser in another file can already register calls.
    static RuntimeGlobals g;
    return g;
}

std::string ResolveHostAssemblyPath(const std::string& configured) {
    if (!configured.empty())
        return configured;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("KESTREL_HOST_ASSEMBLY"); env && *env)
        return env;
    // With the executable in /opt/game/bin this gives /opt/game/managed/KestrelHost.dll; the .. is
    // resolved as text, without touching the disk.
    return (std::filesystem::path(Paths::ExecutableDir()) / ".." / "managed" / "KestrelHost.dll")
        .lexically_normal()
        .string();
}

// Only the exact text 1 switches a flag on; true or yes does not.
bool EnvFlag(const char* name) {
    const char* v = std::getenv(name);
    return v && std::string_view(v) == "1";
}

} // namespace

bool Runtime::Initialize(const RuntimeSettings& settings) {
    auto& g = Globals();
    if (g.initialized)
        return false;
    g.settings = settings;
    g.settings.debuggerAgent = settings.debuggerAgent || EnvFlag("KESTREL_MONO_DEBUGGER");
    g.hostAssemblyPath = ResolveHostAssemblyPath(settings.hostAssemblyPath);

    // The runtime takes its options and debug format into account while it starts, so these steps
    // must come before mono_jit_init_version.
    if (g.settings.debuggerAgent) {
        // server=y: the IDE connects to us; suspend=n: the game does not wait for it.
        static std::string option =
            fmt::format("--debugger-agent=transport=dt_socket,address=127.0.0.1:{},server=y,suspend=n",
                        g.settings.debuggerPort);
        char* argv[] = {option.data()};
        mono_jit_parse_options(1, argv);
    }
    // Line numbers in stack traces and symbols loaded from memory need this.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    mono_config_parse(nullptr);
    mono_jit_init_version("kestrel", "v4.0.30319");
    g.initialized = true;
    for (const auto& [name, fn] : g.pendingCalls)
        mono_add_internal_call(name.c_str(), fn);
    g.pendingCalls.clear();
    if (g.settings.debuggerAgent)
        Log::Info(fmt::format("IL debugger agent listening on 127.0.0.1:{}", g.settings.debuggerPort));
    return true;
}

bool Runtime::IsInitialized() {
    return Globals().initialized;
}
const RuntimeSettings& Runtime::Settings() {
    return Globals().settings;
}
const std::string& Runtime::HostAssemblyPath() {
    return Globals().hostAssemblyPath;
}

void Runtime::AddInternalCall(const std::string& name, const void* function) {
    if (!Globals().initialized) {
        Globals().pendingCalls.emplace_back(name, function);
        return;
    }
    mono_add_internal_call(name.c_str(), function);
}

Domain* Runtime::CurrentDomain() {
    return Globals().current;
}
void Runtime::SetCurrentDomain(Domain* domain) {
    Globals().current = domain;
}

Value Runtime::CallStatic(std::string_view typeName, std::string_view method,
                          const std::vector<Value>& args) {
    Domain* d = CurrentDomain();
    if (!d)
        return {};
    return d->CallStatic(typeName, method, args);
}

bool Runtime::DebuggerAttached() {
    // The first test keeps the runtime from being asked before it has started.
    return IsInitialized() && mono_is_debugger_attached();
}

} // namespace engine::mono
