// The client's command line: every refusal names the flag.
#include "apps/kestrel/ClientOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// args is taken by value, so the program name can go in front without touching the caller's list.
// ParseClientOptions then sees the argc and argv shape that main gets, with index 0 filled; an
// empty list still gives an argc of 1.
std::optional<ClientOptions> Parse(std::vector<const char*> args, std::string& error) {
    args.insert(args.begin(), "kestrel");
    return ParseClientOptions(static_cast<int>(args.size()), args.data(), error);
}

TEST(ClientOptions, ReadsEveryFlag) {
    std::string error;
    // Each flag gets a value that no other flag has, so a value stored in the wrong field fails
    // its own expectation below.
    const auto o = Parse({"--settings",
                          "s.json",
                          "--data",
                          "d",
                          "--packaged",
                          "p",
                          "--headless",
                          "--frames",
                          "600",
                          "--fps",
                          "30",
                          "--screen",
                          "1080x1920",
                          "--screenshot",
                          "shot.png",
                          "--frame-dump",
                          "f.txt",
                          "--quit-on-log",
                          "HotFix_Main.init",
                          "--memory-report",
                          "m.txt"},
                         error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->settingsFile, "s.json");
    EXPECT_EQ(o->persistentData, "d");
    EXPECT_EQ(o->packagedDir, "p");
    EXPECT_EQ(o->display, ClientOptions::Display::Headless);
    EXPECT_EQ(o->frames, 600);
    EXPECT_EQ(o->fps, 30);
    EXPECT_EQ(o->width, 1080);
    EXPECT_EQ(o->height, 1920);
    EXPECT_EQ(o->screenshot, "shot.png");
    EXPECT_EQ(o->frameDump, "f.txt");
    EXPECT_EQ(o->quitOnLog, "HotFix_Main.init");
    EXPECT_EQ(o->memoryReport, "m.txt");

    const auto defaults = Parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->display, ClientOptions::Display::Auto);
    // A negative count marks that --frames was not given. It cannot collide with a given count,
    // because the parser refuses zero and takes positive numbers only.
    EXPECT_LT(defaults->frames, 0);
    EXPECT_EQ(Parse({"--window"}, error)->display, ClientOptions::Display::Window);
}

TEST(ClientOptions, RefusesBadValuesNamingTheFlag) {
    // A flag that ends the command line and a flag followed by an empty string are separate cases,
    // with "needs a value" against "needs a non-empty value".
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames takes a positive whole number, not \"0\""},
        {{"--frames", "1.5"}, "--frames takes a positive whole number, not \"1.5\""},
        {{"--fps", "fast"}, "--fps takes a positive number, not \"fast\""},
        {{"--screen", "720"}, "--screen takes WIDTHxHEIGHT, not \"720\""},
        {{"--screen", "720x1280x3"}, "--screen takes WIDTHxHEIGHT, not \"720x1280x3\""},
        {{"--settings", ""}, "--settings needs a non-empty value"},
        {{"--fullscreen"}, "unknown option --fullscreen"},
    };
    for (const auto& [args, message] : cases) {
        // A new string for each case keeps the message of an earlier refusal from satisfying this
        // comparison.
        std::string error;
        EXPECT_FALSE(Parse(args, error)) << message;
        EXPECT_EQ(error, message);
    }
}

} // namespace
