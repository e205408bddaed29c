// Singleton<T>: one process-wide instance of a plain class, made on first use.
//
//   class ResMgr : public CoolFramework::Singleton<ResMgr> {
//       friend class CoolFramework::Singleton<ResMgr>;
//       ResMgr() = default;                 // only non-public constructors
//   };
//   ResMgr::Instance().LoadedResList ...
//
// A T with a public constructor fails on first use with "<T> has at least Constructors".
// Creation is the one lock of the host: two threads asking at once get one instance.
#pragma once

#include "engine/core/TypeName.h"

#include <fmt/format.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <type_traits>

namespace CoolFramework {

class InvalidOperationException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

template <class T> class Singleton {
public:
    static T& Instance() {
        if (T* existing = mInstance.load(std::memory_order_acquire))
            return *existing;
        std::lock_guard lock(syslock);
        if (T* existing = mInstance.load(std::memory_order_relaxed))
            return *existing;
        if constexpr (std::is_default_constructible_v<T> || std::is_copy_constructible_v<T>) {
            throw InvalidOperationException(
                fmt::format("{0} has at least Constructors", engine::SimpleTypeName<T>()));
        } else {
            T* created = new T();
            mInstance.store(created, std::memory_order_release);
            return *created;
        }
    }

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    // Never destroyed: singletons live for the process.
    static inline std::atomic<T*> mInstance{nullptr};
    static inline std::mutex syslock;
};

} // namespace CoolFramework
