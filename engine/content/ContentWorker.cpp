/*
 * Runs jobs one at a time, in order, on a single background thread and hands each completion back
 * through the engine's posted calls. Run queues the job and posts a Poll, which reposts itself
 * until the worker marks the job finished. The job is shared by both sides, and its finished flag
 * is the handover between them.
 */
#include "engine/content/ContentWorker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {
namespace {

struct Job {
    std::function<void()> work;
    std::function<void()> done;
    // Stored with release and loaded with acquire, so whatever work wrote is visible to done.
    std::atomic<bool> finished{false};
};

// An exception leaving the thread function would end the process; caught here, the job still
// finishes and its completion still runs.
void RunGuarded(const std::function<void()>& fn, const char* what) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("content {}: {}", what, e.what()));
    }
}

class WorkerThread {
public:
    static WorkerThread& Get() {
        static WorkerThread worker;
        return worker;
    }

    void Push(std::shared_ptr<Job> job) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    void WaitIdle() {
        std::unique_lock lock(m_mutex);
        // m_busy covers the job already popped but still running.
        m_idle.wait(lock, [&] { return m_queue.empty() && !m_busy; });
    }

    ~WorkerThread() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    WorkerThread() : m_thread([this] { Loop(); }) {}

    void Loop() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
                // Tested before the queue is used, so jobs still waiting at shutdown are dropped,
                // not run.
                if (m_stop)
                    return;
                job = std::move(m_queue.front());
                m_queue.pop_front();
                m_busy = true;
            }
            RunGuarded(job->work, "read");
            // Releases the captures of work on this thread before the completion can start.
            job->work = nullptr;
            job->finished.store(true, std::memory_order_release);
            {
                std::lock_guard lock(m_mutex);
                m_busy = false;
            }
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    // Declared last so the mutex, conditions and flags exist before Loop starts using them.
    std::thread m_thread;
};

// Posted each frame until the job has finished; then runs its completion.
struct Poll {
    std::shared_ptr<Job> job;
    void operator()() const {
        if (!job->finished.load(std::memory_order_acquire)) {
            if (Engine* engine = Engine::Current())
                engine->Post(Poll{job});
            return;
        }
        // Moved out so the captures of done are freed when this call returns.
        auto done = std::move(job->done);
        RunGuarded(done, "completion");
    }
};

} // namespace

void ContentWorker::Run(std::function<void()> work, std::function<void()> done) {
    Engine* engine = Engine::Current();
    if (!engine) {
        RunGuarded(work, "read");
        RunGuarded(done, "completion");
        return;
    }
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->done = std::move(done);
    WorkerThread::Get().Push(job);
    engine->Post(Poll{job});
}

void ContentWorker::WaitIdle() {
    WorkerThread::Get().WaitIdle();
}

} // namespace engine
