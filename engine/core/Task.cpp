/*
 * Drives coroutines by polling from the frame loop. Start moves a coroutine handle into a shared
 * TaskState, lists it and runs its first step; an awaitable then records in that state what the
 * task waits for, and the two resume passes test it and call Resume again. Awaitables find the
 * state through the promise, so they work only inside a started task. When a task ends or is
 * stopped its frame is destroyed, and Compact later drops the state from the list.
 */
#include "engine/core/Task.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

namespace {

TaskState& StateOf(Task::Handle h) {
    TaskState* s = h.promise().state;
    if (!s)
        throw std::logic_error("awaited outside a started task");
    return *s;
}

Engine& CurrentEngine() {
    Engine* e = Engine::Current();
    if (!e)
        throw std::logic_error("no engine is running");
    return *e;
}

} // namespace

// Starts the child at once, under the parent's owner and a name such as "blink/child". If the
// child finishes in its first step, false lets the parent run on without suspending; otherwise the
// parent's state is set to wait for it.
bool Task::await_suspend(Handle parent) {
    TaskState& parentState = StateOf(parent);
    Component* owner = parentState.hasOwner ? parentState.owner.Get() : nullptr;
    TaskHandle child = CurrentEngine().Tasks().Start(std::move(*this), owner, parentState.name + "/child");
    if (child.IsDone())
        return false;
    child.await_suspend(parent);
    return true;
}

void TaskHandle::Stop() {
    if (m_state)
        StopTask(*m_state);
}

void TaskHandle::await_suspend(Task::Handle h) const {
    TaskState& s = StateOf(h);
    s.wait = TaskWait::Child;
    // Shared ownership keeps done readable after Compact has dropped the awaited state from the
    // list.
    s.child = m_state;
}

void NextFrame::await_suspend(Task::Handle h) const {
    TaskState& s = StateOf(h);
    s.wait = TaskWait::NextFrame;
    s.waitFrame = CurrentEngine().FrameCount();
}

void WaitSeconds::await_suspend(Task::Handle h) const {
    TaskState& s = StateOf(h);
    s.wait = TaskWait::GameTime;
    s.waitUntil = CurrentEngine().GameTime() + seconds;
    s.waitFrame = CurrentEngine().FrameCount();
}

void WaitRealSeconds::await_suspend(Task::Handle h) const {
    TaskState& s = StateOf(h);
    s.wait = TaskWait::RealTime;
    s.waitUntil = CurrentEngine().RealtimeSinceStartup() + seconds;
    s.waitFrame = CurrentEngine().FrameCount();
}

void WaitUntil::await_suspend(Task::Handle h) {
    TaskState& s = StateOf(h);
    s.wait = TaskWait::Until;
    s.predicate = std::move(predicate);
}

void WaitEndOfFrame::await_suspend(Task::Handle h) const {
    StateOf(h).wait = TaskWait::EndOfFrame;
}

void StopTask(TaskState& state) {
    if (state.done)
        return;
    state.stopRequested = true;
    // Destroying a coroutine that is not suspended is undefined behaviour, so a running task is
    // only flagged here.
    if (state.running)
        return; // the scheduler ends it when the current step returns
    if (state.handle) {
        state.handle.destroy();
        state.handle = {};
    }
    state.done = true;
}

TaskScheduler::~TaskScheduler() {
    StopAll();
}

TaskHandle TaskScheduler::Start(Task task, Component* owner, std::string name) {
    auto state = std::make_shared<TaskState>();
    Task::Handle h = task.Release();
    if (!h) {
        state->done = true;
        return TaskHandle(state);
    }
    h.promise().state = state.get();
    state->handle = h;
    state->name = name.empty() ? "task" : std::move(name);
    if (owner) {
        state->owner = owner;
        state->hasOwner = true;
        owner->m_tasks.push_back(state);
    }
    m_tasks.push_back(state);
    Resume(state);
    return TaskHandle(state);
}

bool TaskScheduler::Ready(TaskState& s) const {
    const Engine& e = *Engine::Current();
    switch (s.wait) {
    case TaskWait::None:
        return true;
    case TaskWait::NextFrame:
        // A task that waited in frame 10 is ready from frame 11, so another pass in frame 10
        // leaves it suspended.
        return e.FrameCount() > s.waitFrame;
    case TaskWait::GameTime:
        return e.GameTime() >= s.waitUntil;
    case TaskWait::RealTime:
        return e.RealtimeSinceStartup() >= s.waitUntil;
    case TaskWait::Until:
        return !s.predicate || s.predicate();
    case TaskWait::EndOfFrame:
        return false;
    case TaskWait::Child:
        return !s.child || s.child->done;
    }
    return true;
}

void TaskScheduler::Resume(const std::shared_ptr<TaskState>& state) {
    TaskState& s = *state;
    if (s.done)
        return;
    if (s.hasOwner) {
        Component* owner = s.owner.Get();
        if (!owner || !owner->gameObject() || !owner->gameObject()->ActiveInHierarchy()) {
            StopTask(s);
            return;
        }
    }
    // Cleared before the step, because the next co_await fills these fields again while resume()
    // is still executing.
    s.wait = TaskWait::None;
    s.predicate = nullptr;
    s.child.reset();
    s.running = true;
    auto h = Task::Handle::from_address(s.handle.address());
    try {
        h.resume();
    } catch (const std::exception& e) {
        // Only exceptions thrown by awaitables reach here; the body's are in the promise.
        h.promise().exception = std::current_exception();
    }
    s.running = false;
    if (h.done() || s.stopRequested) {
        // The exception lives in the promise, so it is logged before Finish destroys the frame. A
        // waiting parent tests done alone and continues after a failed child.
        if (h.done() && h.promise().exception) {
            try {
                std::rethrow_exception(h.promise().exception);
            } catch (const std::exception& e) {
                Log::Error(fmt::format("Task {} failed: {}", s.name, e.what()));
            } catch (...) {
                Log::Error(fmt::format("Task {} failed with an unknown error", s.name));
            }
        }
        Finish(s);
    }
}

void TaskScheduler::Finish(TaskState& s) {
    if (s.handle) {
        s.handle.destroy();
        s.handle = {};
    }
    s.done = true;
}

void TaskScheduler::ResumeWaiting() {
    const size_t count = m_tasks.size();
    // Steps may start tasks and grow the list, so this walks by index up to the old count. With 3
    // tasks listed, one started now lands at index 3 and is left for a later pass.
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<TaskState> state = m_tasks[i];
        if (state->done || state->wait == TaskWait::EndOfFrame)
            continue;
        // Checked even when the wait is not over, so a task whose owner went inactive ends in this
        // pass, not at its wake-up.
        if (state->hasOwner) {
            Component* owner = state->owner.Get();
            if (!owner || !owner->gameObject() || !owner->gameObject()->ActiveInHierarchy()) {
                StopTask(*state);
                continue;
            }
        }
        if (Ready(*state))
            Resume(state);
    }
    Compact();
}

void TaskScheduler::ResumeEndOfFrame() {
    const size_t count = m_tasks.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<TaskState> state = m_tasks[i];
        if (!state->done && state->wait == TaskWait::EndOfFrame)
            Resume(state);
    }
    Compact();
}

void TaskScheduler::Compact() {
    m_tasks.erase(std::remove_if(m_tasks.begin(), m_tasks.end(), [](auto& s) { return s->done; }),
                  m_tasks.end());
}

void TaskScheduler::StopAll() {
    // Moved to a local list first, because destroying a frame runs destructors that could reach
    // the scheduler.
    auto tasks = std::move(m_tasks);
    m_tasks.clear();
    for (auto& s : tasks)
        StopTask(*s);
}

} // namespace engine
