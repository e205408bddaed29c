// The client in a window on the test's display (CI runs it under Xvfb): the same start
// as a player's, drawn into a real SDL window, read back for the screenshot.
#include "ClientFixture.h"

#include "engine/gfx/ImageCodec.h"

#include <gmock/gmock.h>

#include <set>

namespace kestrel::e2e {
namespace {

using ::testing::HasSubstr;

TEST_F(ClientTest, TheWindowShowsTheGameAndTheClientStopsAfterItsFrames) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
#if KESTREL_E2E_HOTFIX
    const std::string entered = "HotFix_Main.recMsgHandler #1: hello from HotFix_Kestrel 1.0.2";
#else
    const std::string entered = "资源加载完成，进入游戏！";
#endif
    const fs::path shot = dir / "window.png";
    std::vector<std::string> args = {"--settings", Settings(PatchHost(), GameHost()).string(),
                                     "--data",     (dir / "data").string(),
                                     "--window",   "--frames",
                                     "3000",       "--quit-on-log",
                                     entered,      "--screenshot",
                                     shot.string()};
    const ClientRun run = RunKestrel(args, dir / "client.log");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("kestrel: window 720x1280"));
    EXPECT_THAT(run.log, HasSubstr("(line logged)"));
    const std::string bytes = ReadText(shot);
    const auto image = engine::image::Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_TRUE(image.error.empty()) << image.error;
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        colours.insert(image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 16u) << "the window's picture is blank";
}

} // namespace
} // namespace kestrel::e2e
