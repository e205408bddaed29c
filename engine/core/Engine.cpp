/*
 * Drives the program one frame at a time: Step measures the elapsed time, then passes control in a
 * fixed order to posted functions, hooks, behaviours, physics and tasks, and ends with the
 * destroys that are due. Behaviours sit in a slot vector whose indices stay put while a pass walks
 * it; emptied slots are closed up afterwards. Post hands work over under a mutex, while the other
 * state has no lock and belongs to the thread that steps the engine. A std::exception from a
 * behaviour callback, hook or posted function is logged and the frame goes on.
 */
#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Physics2D.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"

#include <algorithm>
#include <thread>

namespace engine {
namespace {
Engine* g_current = nullptr;

template <class Fn> void CallGuarded(Behaviour* b, const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(
            fmt::format("{} of {} on {} failed: {}", what, DemangledName(typeid(*b)), b->Name(), e.what()));
    }
}
} // namespace

Engine* Engine::Current() {
    return g_current;
}

Engine::Engine(EngineConfig config) : m_config(std::move(config)) {
    // Throwing here leaves g_current with the running engine, because a constructor that throws
    // never reaches its destructor.
    if (g_current)
        throw std::logic_error("an engine is already running in this process");
    m_clock = m_config.clock ? m_config.clock : std::make_shared<SystemClock>();
    // Set before the members below are built, so code they run can already reach
    // Engine::Current().
    g_current = this;
    m_startTime = m_clock->Now();
    m_lastFrameReal = m_startTime;
    m_scenes = std::make_unique<SceneManager>();
    m_tasks = std::make_unique<TaskScheduler>();
    m_physics = std::make_unique<Physics2D>();
    Screen::SetSize(m_config.screenWidth, m_config.screenHeight);
}

Engine::~Engine() {
    m_tasks->StopAll();
    m_scenes->Clear();
    // Catches tasks started while the scenes were being cleared.
    m_tasks->StopAll();
    RunDestroys();
    g_current = nullptr;
}

void Engine::Post(std::function<void()> fn) {
    std::lock_guard lock(m_postMutex);
    m_posted.push_back(std::move(fn));
    m_hasPosted.store(true, std::memory_order_release);
}

int Engine::AddFrameHook(FramePhase phase, std::function<void()> fn) {
    const int id = m_nextHookId++;
    m_hooks.push_back({id, phase, std::move(fn)});
    return id;
}

void Engine::RemoveFrameHook(int id) {
    for (auto& h : m_hooks)
        if (h.id == id)
            h.fn = nullptr;
}

void Engine::RunHooks(FramePhase phase) {
    const size_t count = m_hooks.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_hooks[i].phase != phase || !m_hooks[i].fn)
            continue;
        // Runs a copy: the hook may add hooks, which can reallocate m_hooks, or remove itself,
        // which empties the stored function.
        auto fn = m_hooks[i].fn;
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(fmt::format("frame hook failed: {}", e.what()));
        }
    }
    // Removal only empties fn, so indices hold during the loop; the entries themselves go here.
    std::erase_if(m_hooks, [](const Hook& h) { return !h.fn; });
}

void Engine::DrainPosted() {
    if (!m_hasPosted.load(std::memory_order_acquire))
        return;
    // The batch runs in the vector the last drain emptied, and this one's goes back for
    // the next: a drain reached from inside a posted function takes an empty one.
    std::vector<std::function<void()>> batch = std::move(m_draining);
    {
        std::lock_guard lock(m_postMutex);
        batch.swap(m_posted);
        // Cleared under the same lock as the swap, so a later Post sets it again and its work is
        // not missed.
        m_hasPosted.store(false, std::memory_order_relaxed);
    }
    // What the batch posts runs next frame. Whatever leaves the loop, the batch is done.
    struct Done {
        std::vector<std::function<void()>>& batch;
        std::vector<std::function<void()>>& kept;
        ~Done() {
            batch.clear();
            kept = std::move(batch);
        }
    } done{batch, m_draining};
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(fmt::format("posted work failed: {}", e.what()));
        }
    }
}

void Engine::RegisterBehaviour(Behaviour* b) {
    if (b->m_updateSlot >= 0)
        return;
    b->m_updateSlot = static_cast<int>(m_behaviours.size());
    m_behaviours.push_back(b);
}

void Engine::UnregisterBehaviour(Behaviour* b) {
    if (b->m_updateSlot < 0)
        return;
    // The slot is emptied, not erased, so a pass in progress neither skips nor repeats a
    // neighbour.
    m_behaviours[b->m_updateSlot] = nullptr;
    b->m_updateSlot = -1;
    ++m_freeSlots;
}

// Closes gaps in place and keeps the order: slots [A, null, C] become [A, C], and C's m_updateSlot
// goes from 2 to 1.
void Engine::CompactBehaviours() {
    if (m_freeSlots == 0)
        return;
    size_t out = 0;
    for (Behaviour* b : m_behaviours) {
        if (!b)
            continue;
        b->m_updateSlot = static_cast<int>(out);
        m_behaviours[out++] = b;
    }
    m_behaviours.resize(out);
    m_freeSlots = 0;
}

void Engine::QueueStart(Behaviour* b) {
    m_pendingStarts.emplace_back(b);
}

// Queues the object's life record instead of a bare pointer, so RunDestroys can tell if the object
// died earlier. A negative delay counts as 0, which is due at the end of the current frame.
void Engine::QueueDestroy(Object* object, float delaySeconds) {
    m_destroys.push_back({object->Life(), m_time + std::max(0.0f, delaySeconds)});
}

template <class Fn> void Engine::ForEachBehaviour(Fn&& fn) {
    // Behaviours enabled during the pass wait for the next frame (they have not started).
    const size_t count = m_behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        // Read by index each time, since a callback that registers a behaviour may reallocate the
        // vector.
        Behaviour* b = m_behaviours[i];
        if (b && b->m_started)
            fn(b);
    }
    CompactBehaviours();
}

void Engine::UpdateTime() {
    const double now = m_clock->Now();
    double dt = m_lastFrameReal < 0 ? 0 : now - m_lastFrameReal;
    m_lastFrameReal = now;
    // With the default limit of 1/3 s, a 2 s stall counts as about 0.333 s in both scaled and
    // unscaled time.
    if (!m_clock->IsManual())
        dt = std::min<double>(dt, m_config.maxDeltaTime);
    m_unscaledDeltaTime = static_cast<float>(dt);
    m_unscaledTime += dt;
    m_deltaTime = static_cast<float>(dt * m_timeScale);
    m_time += m_deltaTime;
}

// Spends scaled time in equal steps and carries the rest over: with 0.02 s steps, a 0.05 s frame
// runs two and leaves about 0.01 s.
void Engine::RunFixedSteps() {
    m_fixedAccumulator += m_deltaTime;
    // A long stall runs at most this many steps; the rest of the backlog is dropped.
    constexpr int maxSteps = 10;
    int steps = 0;
    m_inFixedStep = true;
    while (m_fixedAccumulator >= m_config.fixedDeltaTime && steps < maxSteps) {
        m_fixedAccumulator -= m_config.fixedDeltaTime;
        ++steps;
        ForEachBehaviour([](Behaviour* b) { CallGuarded(b, "FixedUpdate", [&] { b->FixedUpdate(); }); });
        m_physics->Step();
    }
    // A backlog of 0.333 s uses 0.2 s in ten steps; the remaining 0.133 s is cut to one step of
    // 0.02 s.
    if (steps == maxSteps)
        m_fixedAccumulator = std::min<double>(m_fixedAccumulator, m_config.fixedDeltaTime);
    m_inFixedStep = false;
}

void Engine::RunStarts() {
    // Starts may enable further behaviours; those start in this loop as well.
    for (size_t i = 0; i < m_pendingStarts.size(); ++i) {
        Behaviour* b = m_pendingStarts[i].Get();
        if (!b || b->m_started || !b->IsActiveAndEnabled())
            continue;
        // Set before the call, so a second queue entry for b is skipped and a Start that throws is
        // not tried again.
        b->m_started = true;
        CallGuarded(b, "Start", [&] { b->Start(); });
    }
    // Behaviours that were disabled before starting queue again when re-enabled.
    m_pendingStarts.clear();
}

void Engine::RunDestroys() {
    if (m_destroys.empty())
        return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : m_destroys)
        (d.at <= m_time ? due : later).push_back(d);
    // The list is replaced before anything is destroyed, so destroys queued by OnDestroy land in
    // it and wait for the next call.
    m_destroys = std::move(later);
    for (auto& d : due) {
        // An earlier entry may have taken this object with it, as a parent does its children.
        if (!d.life->alive || !d.life->object)
            continue;
        Object* o = d.life->object;
        o->m_destroyQueued = false;
        Object::DestroyImmediate(o);
    }
}

void Engine::Step() {
    UpdateTime();
    ++m_frameCount;
    DrainPosted();
    RunHooks(FramePhase::Input);
    RunStarts();
    RunFixedSteps();
    // Behaviours enabled during the fixed steps get their Start before this frame's Update.
    RunStarts();
    ForEachBehaviour([](Behaviour* b) { CallGuarded(b, "Update", [&] { b->Update(); }); });
    m_tasks->ResumeWaiting();
    ForEachBehaviour([](Behaviour* b) { CallGuarded(b, "LateUpdate", [&] { b->LateUpdate(); }); });
    RunHooks(FramePhase::Render);
    m_tasks->ResumeEndOfFrame();
    RunHooks(FramePhase::EndOfFrame);
    // Comes last, so objects destroyed during the frame still exist for the render and
    // end-of-frame hooks.
    RunDestroys();
}

int64_t Engine::Run(const RunOptions& options) {
    int64_t frames = 0;
    // Quit is checked between frames, so the frame that requests it still finishes.
    while (!m_quitRequested && (options.frames < 0 || frames < options.frames)) {
        if (options.until && options.until())
            break;
        const double frameStart = m_clock->Now();
        Step();
        ++frames;
        // At 60 fps the budget is about 16.7 ms; a frame that took 5 ms sleeps about 11.7 ms.
        if (options.targetFps > 0 && !m_clock->IsManual()) {
            const double budget = 1.0 / options.targetFps;
            const double spent = m_clock->Now() - frameStart;
            if (spent < budget)
                std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent));
        } else if (m_clock->IsManual() && options.targetFps > 0) {
            // Advances after the step, unlike StepFrames, so the first frame sees only time that
            // had already passed on the clock.
            static_cast<ManualClock&>(*m_clock).Advance(1.0 / options.targetFps);
        }
    }
    return frames;
}

void Engine::StepFrames(int frames, double fps) {
    auto* manual = dynamic_cast<ManualClock*>(m_clock.get());
    for (int i = 0; i < frames; ++i) {
        if (manual)
            manual->Advance(1.0 / fps);
        Step();
    }
}

void Engine::StepFor(double seconds, double fps) {
    auto* manual = dynamic_cast<ManualClock*>(m_clock.get());
    if (!manual)
        throw std::logic_error("StepFor needs a manual clock");
    const double end = manual->Now() + seconds;
    // The last advance is shortened to land on end: 0.04 s at 60 fps gives steps of about 0.0167,
    // 0.0167 and 0.0067 s. The tolerance keeps rounding from adding a tiny extra step.
    while (manual->Now() < end - 1e-9) {
        manual->Advance(std::min(1.0 / fps, end - manual->Now()));
        Step();
    }
}

namespace {
void CollectBehaviours(GameObject* go, std::vector<Ref<Behaviour>>& out) {
    for (auto& c : go->Components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->IsActiveAndEnabled())
            out.emplace_back(b);
    for (auto& child : go->Children())
        CollectBehaviours(child.get(), out);
}

// Gathers references first, because the callbacks made from this list may destroy objects or
// change the hierarchy.
std::vector<Ref<Behaviour>> LiveBehaviours() {
    std::vector<Ref<Behaviour>> out;
    for (Scene* s : SceneManager::LoadedScenes())
        for (GameObject* root : s->RootObjects())
            CollectBehaviours(root, out);
    return out;
}
} // namespace

void Engine::NotifyQuit() {
    if (m_quitNotified)
        return;
    // Set before the callbacks, so one that calls NotifyQuit again does not start a second round.
    m_quitNotified = true;
    for (auto& ref : LiveBehaviours())
        if (Behaviour* b = ref.Get())
            CallGuarded(b, "OnApplicationQuit", [&] { b->OnApplicationQuit(); });
}

void Engine::SetPaused(bool paused) {
    if (m_paused == paused)
        return;
    m_paused = paused;
    for (auto& ref : LiveBehaviours())
        if (Behaviour* b = ref.Get())
            CallGuarded(b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
}

int64_t Time::UnixTimeMs() {
    if (Engine* e = Engine::Current())
        return e->GetClock().UnixTimeMs();
    return SystemClock().UnixTimeMs();
}

} // namespace engine
