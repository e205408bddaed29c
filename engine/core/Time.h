// Static view of the running engine's time, as game code reads it.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

struct Time {
    static double GameTime() { return Engine::Current() ? Engine::Current()->GameTime() : 0; }
    static float DeltaTime() { return Engine::Current() ? Engine::Current()->DeltaTime() : 0; }
    static double UnscaledTime() { return Engine::Current() ? Engine::Current()->UnscaledTime() : 0; }
    static double RealtimeSinceStartup() {
        return Engine::Current() ? Engine::Current()->RealtimeSinceStartup() : 0;
    }
    static int64_t FrameCount() { return Engine::Current() ? Engine::Current()->FrameCount() : 0; }
    static float TimeScale() { return Engine::Current() ? Engine::Current()->TimeScale() : 1; }
    static void SetTimeScale(float s) {
        if (Engine::Current())
            Engine::Current()->SetTimeScale(s);
    }
    static float FixedDeltaTime() { return Engine::Current() ? Engine::Current()->FixedDeltaTime() : 0.02f; }
    // Milliseconds since 1970 from the engine's clock (the system clock without an engine).
    static int64_t UnixTimeMs();
};

} // namespace engine
