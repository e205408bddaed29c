// Runs a piece of a test on a thread whose stack is only `bytes` long, so a walk that
// recurses once per level of its input overflows there at a depth the main thread's
// 8 MiB would still hold. The thread is joined before this returns; an exception
// thrown by fn is rethrown here.
//
//   kestrel::test::RunOnStackOf(256 * 1024, [&] { loader.LoadSync<AssetBundle>("chain/0"); });
#pragma once

#include <pthread.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace kestrel::test {

inline void RunOnStackOf(size_t bytes, std::function<void()> fn) {
    struct Job {
        std::function<void()> fn;
        std::exception_ptr error;
    } job{std::move(fn), nullptr};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attr,
        [](void* context) -> void* {
            auto* j = static_cast<Job*>(context);
            try {
                j->fn();
            } catch (...) {
                j->error = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (started != 0)
        throw std::runtime_error("cannot start a thread of " + std::to_string(bytes) + " bytes of stack");
    pthread_join(thread, nullptr);
    if (job.error)
        std::rethrow_exception(job.error);
}

} // namespace kestrel::test
