// The client from a fresh persistent-data folder to the running demo, with its real
// servers: packaged copy, both demo patches downloaded and applied, hand-over to the
// patched hot-fix assembly, a hello echoed by the game server through recMsgHandler, a
// screenshot that shows the scene; then a second start that downloads nothing.
#include "ClientFixture.h"

#include "engine/gfx/ImageCodec.h"

#include <gmock/gmock.h>

#include <cmath>
#include <set>

namespace kestrel::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The run ends on the game server's echo of the demo's hello.
constexpr const char* kEntered = "HotFix_Main.recMsgHandler #1: hello from HotFix_Kestrel 1.0.2";

struct Picture {
    engine::image::Decoded image;
    size_t Colours() const {
        std::set<uint32_t> seen;
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
            seen.insert(image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16);
        return seen.size();
    }
    // Pixels within a few steps of the colour.
    size_t Near(int r, int g, int b) const {
        size_t n = 0;
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
            if (std::abs(image.rgba[i] - r) < 8 && std::abs(image.rgba[i + 1] - g) < 8 &&
                std::abs(image.rgba[i + 2] - b) < 8)
                ++n;
        return n;
    }
};

Picture Load(const fs::path& png) {
    const std::string bytes = ReadText(png);
    return {engine::image::Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})};
}

TEST_F(ClientTest, FreshFolderCopiesAndAppliesBothPatchesEntersAndEchoesThenTheNextStartDownloadsNothing) {
    const fs::path settings = Settings(PatchHost(), GameHost());
    const fs::path shot = dir / "first.png";
    const ClientRun first = Run(settings, kEntered, shot.string());
    ASSERT_EQ(first.exitCode, 0) << first.log;
    const std::string& log = first.log;
    // Copy, then the two patches one after the other, then the hand-over.
    const fs::path root = dir / "data" / "ABResources";
    EXPECT_TRUE(fs::exists(root / "CopyResEndFile.json"));
    EXPECT_TRUE(fs::exists(root / "ABResources"));
    EXPECT_THAT(log, HasSubstr("热更请求地址：http://" + PatchHost() +
                               "/channel/1111/patches?version=1.0.0&apkver=1.0.0"));
    EXPECT_THAT(log, HasSubstr("正在下载补丁1/2"));
    EXPECT_THAT(log, HasSubstr("热更请求地址：http://" + PatchHost() +
                               "/channel/1111/patches?version=1.0.1&apkver=1.0.0"));
    EXPECT_THAT(log, HasSubstr("正在下载补丁2/2"));
    EXPECT_THAT(log, HasSubstr("热更请求地址：http://" + PatchHost() +
                               "/channel/1111/patches?version=1.0.2&apkver=1.0.0"));
    EXPECT_THAT(log, HasSubstr("资源加载完成，进入游戏！"));
    EXPECT_EQ(ReadText(root / "version.json"), "{\"version\":\"1.0.2\"}\n");
    EXPECT_EQ(patches->Reports().size(), 2u);
    EXPECT_TRUE(fs::is_empty(root / "tempPath"));
    // The patched assembly runs, talks to the game server, and the reply reaches it.
    EXPECT_THAT(log, HasSubstr("启动 HotFix_Main"));
    EXPECT_THAT(log, HasSubstr("game server: ws://" + GameHost() + "/dev"));
    EXPECT_THAT(log, HasSubstr("HotFix_Main.init 1.0.2"));
    EXPECT_THAT(log, Not(HasSubstr("HotFix_Main.init 1.0.0")));
    EXPECT_THAT(log, HasSubstr("HotFix_Main.connected"));
    EXPECT_THAT(log, HasSubstr("Bob.Start on Hero"));
    EXPECT_EQ(game->ConnectionCount(), 1u);
    EXPECT_THAT(log, HasSubstr("kestrel: stopping after"));
    EXPECT_THAT(log, HasSubstr("screenshot: " + shot.string()));

    const Picture picture = Load(shot);
    ASSERT_TRUE(picture.image.error.empty()) << picture.image.error;
    EXPECT_EQ(picture.image.width, 720);
    EXPECT_EQ(picture.image.height, 1280);
    EXPECT_GT(picture.Colours(), 16u) << "the screenshot is blank";
    // The character's body in the colour patch 1.0.1 gave it (0.25, 0.55, 0.95).
    EXPECT_GT(picture.Near(64, 140, 242), 5000u);

    // Second start on the same folder: the server lists nothing newer, nothing is
    // fetched, and the code enters at once.
    patches->ClearRequests();
    const ClientRun second = Run(settings, kEntered, {}, 3000, "second.log");
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_EQ(ArchiveRequests(), 0);
    EXPECT_THAT(second.log, HasSubstr("CopyFile_Editor:终止文件存在"));
    EXPECT_THAT(second.log, HasSubstr("热更应答：{\"code\":0,\"desc\":\"\",\"data\":[]}"));
    EXPECT_THAT(second.log, Not(HasSubstr("正在下载补丁")));
    EXPECT_THAT(second.log, HasSubstr("资源加载完成，进入游戏！"));
    EXPECT_THAT(second.log, HasSubstr("HotFix_Main.init 1.0.2"));
    EXPECT_EQ(CountOf(second.log, "HotFix_Main.recMsgHandler #1: hello from HotFix_Kestrel 1.0.2"), 1);
    EXPECT_EQ(patches->Reports().size(), 2u);
}

// What goes wrong outside the client is said once and the client stops cleanly when asked.
TEST_F(ClientTest, BadSettingsStopTheStartAtThePopupAndTheClientStillStopsCleanly) {
    const fs::path settings = dir / "settings.json";
    WriteText(settings, "{\"connectType\": \"Develop\", \"testHost1\": 8080}");
    const ClientRun run = Run(settings, {}, (dir / "shot.png").string(), 20);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_THAT(run.log,
                HasSubstr("settings file " + settings.string() + ": member \"testHost1\" must be a string"));
    EXPECT_THAT(run.log, HasSubstr("kestrel: stopping after 20 frames (frame count)"));
    EXPECT_THAT(run.log, Not(HasSubstr("热更请求地址")));
    EXPECT_TRUE(patches->Requests().empty());
    // The popup carries the text: the picture is not the empty start screen.
    EXPECT_GT(Load(dir / "shot.png").Colours(), 4u);
}

TEST_F(ClientTest, ASignalStopsTheRunningGameThroughTheQuitNotificationWithItsScreenshotAndFrameDump) {
    const fs::path shot = dir / "signal.png";
    const fs::path dump = dir / "frame.txt";
    std::vector<std::string> args = Args(Settings(PatchHost(), GameHost()), {}, shot.string(), 1000000);
    const fs::path memory = dir / "memory.txt";
    args.insert(args.end(), {"--frame-dump", dump.string(), "--memory-report", memory.string()});
    ClientProcess client = StartKestrel(args, dir / "client.log");
    ASSERT_TRUE(client.WaitForLog(kEntered)) << ReadText(client.logFile);
    ASSERT_EQ(::kill(client.process.Pid(), SIGTERM), 0);
    const ClientRun run = client.Wait();
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("(signal)"));
    EXPECT_THAT(run.log, HasSubstr("screenshot: " + shot.string()));
    EXPECT_GT(Load(shot).Colours(), 16u);
    // The render pipeline's record of the last frame: the scene camera, which the demo
    // made its world map's camera, cleared, drew and ran the map's scan.
    const std::string frame = ReadText(dump);
    EXPECT_EQ(frame.rfind("frame ", 0), 0u) << frame;
    EXPECT_THAT(frame, HasSubstr("camera \"obj_mapCamera\" 720x1280"));
    EXPECT_THAT(frame, HasSubstr("[ScanEffect Render Feature]"));
    EXPECT_THAT(frame, HasSubstr("ClearRenderTarget color depth stencil (0.08, 0.1, 0.16, 1)"));
    // The map's lights: recorded into their texture, then laid over the map.
    EXPECT_THAT(run.log, HasSubstr("DemoMap: 5 map lights on"));
    EXPECT_THAT(frame, HasSubstr("[MapAddLightsRenderPass]"));
    EXPECT_THAT(frame, HasSubstr("SetGlobalTexture _MapLightsTexture = MapAddLightsTempRT"));
    EXPECT_THAT(frame, HasSubstr("LightEffectPass"));
    // Where the memory went when the run stopped: the project's code is among the kinds.
    const std::string report = ReadText(memory);
    EXPECT_EQ(report.rfind("resident ", 0), 0u) << report;
    EXPECT_THAT(report, HasSubstr("project code (kestrel, libkestrel_*)"));
    EXPECT_THAT(report, HasSubstr("malloc: "));
}

// The encounter: once the blur behind the popup has cleared, the scene camera is the
// battle camera looking at the battle scene, and the battle's effects draw it.
TEST_F(ClientTest, TheEncounterShowsTheBattleSceneThroughTheBattleCamerasEffects) {
    const fs::path shot = dir / "battle.png";
    const fs::path dump = dir / "battle.txt";
    std::vector<std::string> args =
        Args(Settings(PatchHost(), GameHost()), "DemoMap: the battle camera shows", shot.string(), 3000);
    args.insert(args.end(), {"--frame-dump", dump.string()});
    const ClientRun run = RunKestrel(args, dir / "client.log");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("DemoMap: popup shown over the dual blur"));
    EXPECT_THAT(run.log, Not(HasSubstr("DemoBattle:")));
    const std::string frame = ReadText(dump);
    EXPECT_THAT(frame, HasSubstr("camera \"CombatCamera\" 720x1280"));
    for (const char* pass :
         {"ProjShadowPass", "PlaneReflectionPass", "MeshVolumetricLightPass", "GalaxyPass"})
        EXPECT_THAT(frame, HasSubstr(std::string("\n  ") + pass + "\n")) << pass;
    // The map's effects stop on the battle camera; the blur has cleared.
    for (const char* pass : {"[MapAddLightsRenderPass]", "[ScanEffect Render Feature]", "DualBlur"})
        EXPECT_THAT(frame, Not(HasSubstr(pass))) << pass;
    const Picture picture = Load(shot);
    ASSERT_TRUE(picture.image.error.empty()) << picture.image.error;
    EXPECT_GT(picture.Colours(), 1000u);
    // The hero walks the map, not the battle: its body is nowhere in the picture.
    EXPECT_EQ(picture.Near(64, 140, 242), 0u);

    // Once the popup has closed the battle is gone: the map camera, its lights and the
    // hero are back.
    const fs::path mapShot = dir / "map.png";
    const fs::path mapDump = dir / "map.txt";
    args = Args(Settings(PatchHost(), GameHost()), "DemoMap: popup closed", mapShot.string(), 3000);
    args.insert(args.end(), {"--frame-dump", mapDump.string()});
    const ClientRun back = RunKestrel(args, dir / "back.log");
    ASSERT_EQ(back.exitCode, 0) << back.log;
    const std::string mapFrame = ReadText(mapDump);
    EXPECT_THAT(mapFrame, HasSubstr("camera \"obj_mapCamera\" 720x1280"));
    EXPECT_THAT(mapFrame, HasSubstr("[MapAddLightsRenderPass]"));
    for (const char* pass : {"ProjShadowPass", "PlaneReflectionPass", "MeshVolumetricLightPass"})
        EXPECT_THAT(mapFrame, Not(HasSubstr(pass))) << pass;
    EXPECT_GT(Load(mapShot).Near(64, 140, 242), 5000u);
}

TEST_F(ClientTest, UnreachablePatchServerIsLoggedAndTheClientStopsCleanly) {
    const std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
    const ClientRun run = Run(Settings(closed, GameHost()), "热更请求失败", {}, 3000);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("热更请求失败：Failed to connect to 127.0.0.1 port"));
    EXPECT_THAT(run.log, HasSubstr("kestrel: stopping after"));
    EXPECT_THAT(run.log, Not(HasSubstr("资源加载完成，进入游戏！")));
}

// Two clients on one data folder would unpack into each other's files: the second start
// names the folder and the first client, and stops; once the first is killed outright the
// OS has dropped its lock and the folder starts again.
TEST_F(ClientTest, ASecondClientOnTheSameDataFolderSaysWhoHoldsItAndStops) {
    const fs::path settings = Settings(PatchHost(), GameHost());
    ClientProcess first = StartKestrel(Args(settings, {}, {}, 1000000), dir / "first.log");
    ASSERT_TRUE(first.WaitForLog("persistent data: ")) << ReadText(first.logFile);

    const ClientRun second = RunKestrel(Args(settings, {}, {}, 1000000), dir / "second.log", 60);
    EXPECT_EQ(second.exitCode, 1) << second.log;
    EXPECT_EQ(CountOf(second.log, "kestrel: another client (pid " + std::to_string(first.process.Pid()) +
                                      ") is using the data folder "),
              1)
        << second.log;
    EXPECT_THAT(second.log, HasSubstr((dir / "data").lexically_normal().string() + "; stopping"));
    EXPECT_THAT(second.log, Not(HasSubstr("settings: ")));

    first.process.Kill(SIGKILL);
    EXPECT_EQ(first.Wait().exitCode, 128 + SIGKILL);
    const ClientRun third = Run(settings, {}, {}, 5, "third.log");
    EXPECT_EQ(third.exitCode, 0) << third.log;
    EXPECT_THAT(third.log, Not(HasSubstr("another client")));
    EXPECT_THAT(third.log, HasSubstr("kestrel: stopping after 5 frames"));
}

// The game server drops the connection after the hello: the failure is reported to the
// game server's exception endpoint with the player the hot-fix code names.
TEST_F(ClientTest, ADroppedGameConnectionIsReportedWithTheHotFixUidAndToken) {
    gamed::GameServer dropping({.script = "delay:200,reset"});
    dropping.Start();
    const std::string host = "127.0.0.1:" + std::to_string(dropping.Port());
    ClientProcess client =
        StartKestrel(Args(Settings(PatchHost(), host), {}, {}, 1000000), dir / "client.log");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (dropping.Reports().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.process.Kill(SIGTERM);
    const ClientRun run = client.Wait();
    dropping.Stop();
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(dropping.Reports().size(), 1u) << run.log;
    const std::string report = dropping.Reports()[0];
    EXPECT_THAT(report, HasSubstr("\"uid\":\"10001\""));
    EXPECT_THAT(report, HasSubstr("\"token\":\"demo-10001\""));
    EXPECT_THAT(run.log, HasSubstr("HotFix_Main.connected"));
    EXPECT_THAT(run.log, HasSubstr(" ------ Message："));
}

TEST_F(ClientTest, UnreachableGameServerIsLoggedAndTheGameRunsOn) {
    const std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
    const ClientRun run = Run(Settings(PatchHost(), closed), "InnerException", {}, 3000);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("HotFix_Main.init 1.0.2"));
    EXPECT_THAT(run.log, HasSubstr(" ------ Message："));
    EXPECT_THAT(run.log, Not(HasSubstr("HotFix_Main.connected")));
    EXPECT_THAT(run.log, HasSubstr("kestrel: stopping after"));
}

} // namespace
} // namespace kestrel::e2e
