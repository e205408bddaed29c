// HostFailure: how a failure inside a host call reaches the hot-fix code that made it.
// Raising a managed exception from a native frame is not safe in the embedded runtime,
// so an internal call runs its body through Guard, which keeps the failure's kind and
// message; the managed side asks for it right after the call (Kestrel.HostFailure.Check)
// and throws it there, message unchanged:
//
//   ManagedObject* Loader_Load(...) {
//       return HostFailure::Guard([&] { return engine::mono::Wrap(loader->Load(...)); });
//   }
//
// A resource loader's failure arrives as CoolFramework.ResLoadException, a callback of
// another signature as System.InvalidCastException, anything else as
// System.InvalidOperationException.
#pragma once

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

class HostFailure {
public:
    enum Kind : int { None = 0, ResLoad = 1, InvalidCast = 2, Other = 3 };

    // Runs fn; a thrown std::exception becomes the pending failure and fn's result type
    // is value-initialised. Any earlier failure nobody asked for is dropped first.
    template <class Fn> static auto Guard(Fn&& fn) -> decltype(fn()) {
        Clear();
        try {
            return fn();
        } catch (...) {
            Set(std::current_exception());
        }
        if constexpr (!std::is_void_v<decltype(fn())>)
            return decltype(fn())();
    }

    static void Set(Kind kind, std::string message);
    static void Clear();
    // The pending failure, taken (None when there is none).
    static Kind Take(std::string& message);

    static void RegisterBindings();

private:
    static void Set(std::exception_ptr error);
};
