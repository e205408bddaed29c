// The embedded IL runtime. Started once per process (the runtime cannot be started
// twice); hot-fix code runs in Domains created on top of it (see Domain.h).
//
//   engine::mono::Runtime::Initialize({.hostAssemblyPath = ".../KestrelHost.dll"});
//   auto domain = engine::mono::Domain::Create("hotfix");
//   domain->LoadAssembly(dllBytes, pdbBytes, "HotFix_Kestrel.dll");
//   engine::mono::Runtime::CallStatic("HotFix_Kestrel.HotFix_Main", "GetUid", {});
#pragma once

#include "engine/mono/Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::mono {

class Domain;

struct RuntimeSettings {
    // The host API assembly hot-fix code compiles against; loaded into every domain.
    // Empty: KESTREL_HOST_ASSEMBLY, else <executable dir>/../managed/KestrelHost.dll.
    std::string hostAssemblyPath;
    // Listen for a debugger. Off unless a setting asks (also KESTREL_MONO_DEBUGGER=1).
    bool debuggerAgent = false;
    // Loopback only: the agent must never be reachable from outside the device.
    int debuggerPort = 56000;
};

class Runtime {
public:
    // Starts the runtime on the calling (main) thread. Later calls do nothing and
    // return false; the first call's settings stay in force.
    static bool Initialize(const RuntimeSettings& settings = {});
    static bool IsInitialized();
    static const RuntimeSettings& Settings();
    // The host API assembly path actually used.
    static const std::string& HostAssemblyPath();

    // Native functions bound to `extern` methods of managed code, by
    // "Namespace.Type::Method". Register before the managed method first runs. Binding
    // files list theirs for RegisterInternalCalls (InternalCalls.h).
    static void AddInternalCall(const std::string& name, const void* function);

    // The domain hot-fix code currently runs in (the newest live one), or nullptr.
    static Domain* CurrentDomain();

    // Calls a static method of the current domain by type, method name and argument
    // count. A missing domain, type or method does nothing and gives an empty Value;
    // exceptions are logged and give an empty Value too.
    static Value CallStatic(std::string_view typeName, std::string_view method,
                            const std::vector<Value>& args);

    // True while a debugger client is attached to the agent.
    static bool DebuggerAttached();

private:
    friend class Domain;
    static void SetCurrentDomain(Domain* domain);
};

} // namespace engine::mono
