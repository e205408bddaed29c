// Engine: the frame loop and everything that lives for one run of it — the clock and
// frame time, the scenes, the behaviours receiving per-frame calls, the tasks, the
// deferred destroys and the queue through which other threads reach the main thread.
//
// A frame: input hooks and posted work -> fixed steps (FixedUpdate, 2D contacts) ->
// Start of new behaviours -> Update -> tasks -> LateUpdate -> render hooks -> end of
// frame (end-of-frame tasks, deferred destroys, end-of-frame hooks).
//
//   auto clock = std::make_shared<engine::ManualClock>();
//   engine::Engine engine({.clock = clock});
//   clock->Advance(1.0 / 60); engine.Step();
#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/core/Task.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class Behaviour;
class Object;
class Physics2D;

enum class FramePhase { Input, Render, EndOfFrame };

struct EngineConfig {
    std::shared_ptr<Clock> clock; // SystemClock when empty
    int screenWidth = 720;
    int screenHeight = 1280;
    float fixedDeltaTime = 0.02f;
    float maxDeltaTime = 1.0f / 3.0f; // not applied to manual clocks
    std::string startSceneName = "Main";
};

struct RunOptions {
    int64_t frames = -1;         // < 0: until Quit
    double targetFps = 60;       // <= 0: as fast as possible
    std::function<bool()> until; // stops when it returns true
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of the running frame loop (one per process at a time).
    static Engine* Current();

    // One frame.
    void Step();
    // Frames until the count, the predicate or Quit; sleeps to the target rate on a
    // system clock. Returns the number of frames run.
    int64_t Run(const RunOptions& options);
    // With a manual clock: advance by 1/fps and step, n times.
    void StepFrames(int frames, double fps = 60);
    // With a manual clock: step at fps until this much time has passed.
    void StepFor(double seconds, double fps = 60);

    // Thread-safe: runs fn on the main thread at the start of the next frame.
    void Post(std::function<void()> fn);
    int AddFrameHook(FramePhase phase, std::function<void()> fn);
    void RemoveFrameHook(int id);

    // Application state.
    void Quit() { m_quitRequested = true; }
    bool QuitRequested() const { return m_quitRequested; }
    // Delivers OnApplicationQuit to every live behaviour once.
    void NotifyQuit();
    void SetPaused(bool paused);
    bool Paused() const { return m_paused; }

    // Time (see Time.h for the static view game code uses).
    Clock& GetClock() const { return *m_clock; }
    double GameTime() const { return m_time; }
    float DeltaTime() const { return m_deltaTime; }
    double UnscaledTime() const { return m_unscaledTime; }
    float UnscaledDeltaTime() const { return m_unscaledDeltaTime; }
    double RealtimeSinceStartup() const { return m_clock->Now() - m_startTime; }
    int64_t FrameCount() const { return m_frameCount; }
    float TimeScale() const { return m_timeScale; }
    void SetTimeScale(float s) { m_timeScale = s < 0 ? 0 : s; }
    float FixedDeltaTime() const { return m_config.fixedDeltaTime; }
    bool InFixedStep() const { return m_inFixedStep; }

    SceneManager& Scenes() { return *m_scenes; }
    TaskScheduler& Tasks() { return *m_tasks; }
    Physics2D& Physics() { return *m_physics; }

    // Used by Behaviour and Object.
    void RegisterBehaviour(Behaviour* b);
    void UnregisterBehaviour(Behaviour* b);
    void QueueStart(Behaviour* b);
    void QueueDestroy(Object* object, float delaySeconds);
    size_t BehaviourCount() const { return m_behaviours.size() - m_freeSlots; }

private:
    void UpdateTime();
    void RunFixedSteps();
    void RunStarts();
    template <class Fn> void ForEachBehaviour(Fn&& fn);
    void CompactBehaviours();
    void RunHooks(FramePhase phase);
    void DrainPosted();
    void RunDestroys();

    EngineConfig m_config;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<SceneManager> m_scenes;
    std::unique_ptr<TaskScheduler> m_tasks;
    std::unique_ptr<Physics2D> m_physics;

    double m_startTime = 0;
    double m_lastFrameReal = -1;
    double m_time = 0, m_unscaledTime = 0, m_fixedAccumulator = 0;
    float m_deltaTime = 0, m_unscaledDeltaTime = 0, m_timeScale = 1;
    int64_t m_frameCount = 0;
    bool m_inFixedStep = false;
    bool m_quitRequested = false, m_quitNotified = false, m_paused = false;

    std::vector<Behaviour*> m_behaviours; // slots; nullptr = free
    size_t m_freeSlots = 0;
    std::vector<Ref<Behaviour>> m_pendingStarts;

    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> m_hooks;
    int m_nextHookId = 1;

    std::mutex m_postMutex;
    std::vector<std::function<void()>> m_posted;
    // Set with the first post after a drain, so a frame with nothing posted takes no lock.
    std::atomic<bool> m_hasPosted{false};
    std::vector<std::function<void()>> m_draining; // the last batch, emptied, kept for its capacity

    struct PendingDestroy {
        std::shared_ptr<ObjectLife> life;
        double at;
    };
    std::vector<PendingDestroy> m_destroys;
};

} // namespace engine
