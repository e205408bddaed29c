// kestrel: the game client. Until the launcher is in, it runs the start scene headless
// for a number of frames and reports what the frame loop did.
//
//   kestrel [--frames N] [--fps F] [--screen WxH]
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t g_stop = 0;

class FrameCounter final : public engine::Behaviour {
public:
    int updates = 0;
    void Start() override { engine::Log::Info("start scene running"); }
    void Update() override { ++updates; }
};

int Usage() {
    std::fprintf(stderr, "usage: kestrel [--frames N] [--fps F] [--screen WxH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int64_t frames = 120;
    double fps = 60;
    int width = 720, height = 1280;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--frames") {
            const char* v = value();
            if (!v)
                return Usage();
            frames = std::atoll(v);
        } else if (arg == "--fps") {
            const char* v = value();
            if (!v)
                return Usage();
            fps = std::atof(v);
        } else if (arg == "--screen") {
            const char* v = value();
            if (!v || std::sscanf(v, "%dx%d", &width, &height) != 2)
                return Usage();
        } else {
            return Usage();
        }
    }
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });

    engine::RegisterCoreComponents();
    engine::Engine engine({.screenWidth = width, .screenHeight = height});
    engine::GameObject* root = engine::GameObject::Create("Main");
    auto* counter = root->AddComponent<FrameCounter>();
    const int64_t ran = engine.Run({.frames = frames, .targetFps = fps, .until = [] { return g_stop != 0; }});
    engine.NotifyQuit();
    engine::Log::Info(fmt::format("ran {} frames ({} updates) in {:.2f} s of game time at {}x{}", ran,
                                  counter->updates, engine::Time::GameTime(), width, height));
    return 0;
}
