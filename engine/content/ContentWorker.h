// The content thread: bundle opening and asset decoding for asynchronous loads run
// here, off the main thread; their completions run on the main thread in a later frame
// (posted to the engine, which polls the job until it has finished). Completion never
// touches the engine from the worker, so an engine that ends with reads in flight is
// safe: their completions are simply dropped with it.
#pragma once

#include <functional>

namespace engine {

class ContentWorker {
public:
    // work runs on the content thread; done runs on the main thread afterwards. Without
    // a running engine both run at once on the calling thread.
    static void Run(std::function<void()> work, std::function<void()> done);
    // Waits until the content thread has nothing left to do (completions may still be
    // pending on the main thread).
    static void WaitIdle();
};

} // namespace engine
