// Frame-stepped tasks: C++20 coroutines resumed by the frame loop.
//
//   engine::Task Blink(GameObject* go) {
//       for (;;) {
//           go->SetActive(!go->ActiveSelf());
//           co_await engine::WaitSeconds(0.5f);     // game time
//       }
//   }
//   component->StartTask(Blink(go), "blink");
//
// A task runs at once up to its first wait. Waits: NextFrame, WaitSeconds (game time),
// WaitRealSeconds, WaitUntil(predicate), WaitEndOfFrame, WaitFor(async operation), and
// `co_await` of another Task (started under the same owner, waited for) or TaskHandle.
// A task stops when its owner is destroyed or leaves the active hierarchy; a task that
// throws ends, and its error is logged with the task's name.
#pragma once

#include "engine/core/AsyncOperation.h"
#include "engine/core/Object.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Component;

enum class TaskWait { None, NextFrame, GameTime, RealTime, Until, EndOfFrame, Child };

struct TaskState {
    std::coroutine_handle<> handle;
    std::string name;
    Ref<Component> owner;
    bool hasOwner = false;
    TaskWait wait = TaskWait::None;
    int64_t waitFrame = 0;
    double waitUntil = 0;
    std::function<bool()> predicate;
    std::shared_ptr<TaskState> child;
    bool running = false;
    bool done = false;
    bool stopRequested = false;
};

class Task {
public:
    struct promise_type {
        TaskState* state = nullptr;
        std::exception_ptr exception;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : m_handle(h) {}
    Task(Task&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (m_handle)
                m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Task() {
        if (m_handle)
            m_handle.destroy();
    }
    Handle Release() { return std::exchange(m_handle, {}); }
    bool Valid() const { return static_cast<bool>(m_handle); }

    // Awaiting a Task starts it under the awaiting task's owner and waits for its end.
    bool await_ready() const noexcept { return !m_handle; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    Handle m_handle;
};

// A started task.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> state) : m_state(std::move(state)) {}
    bool IsDone() const { return !m_state || m_state->done; }
    bool Valid() const { return static_cast<bool>(m_state); }
    void Stop();

    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}

private:
    std::shared_ptr<TaskState> m_state;
};

// Runs the tasks of one Engine.
class TaskScheduler {
public:
    TaskScheduler() = default;
    ~TaskScheduler();
    TaskHandle Start(Task task, Component* owner, std::string name);
    void ResumeWaiting();    // after Update
    void ResumeEndOfFrame(); // at the end of the frame
    void StopAll();
    size_t Count() const { return m_tasks.size(); }

private:
    void Resume(const std::shared_ptr<TaskState>& state);
    bool Ready(TaskState& state) const;
    void Finish(TaskState& state);
    void Compact();
    std::vector<std::shared_ptr<TaskState>> m_tasks;
    bool m_resuming = false;
};

// Stops a task: immediately when suspended, after its current step when running.
void StopTask(TaskState& state);

// Awaitables ----------------------------------------------------------------

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    float seconds;
    explicit WaitRealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits until the operation reports done.
inline WaitUntil WaitFor(std::shared_ptr<AsyncOperation> op) {
    return WaitUntil([op = std::move(op)] { return !op || op->IsDone(); });
}

} // namespace engine
