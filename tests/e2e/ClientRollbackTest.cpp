// A version that cannot start is rolled back, with real client processes: the demo at
// 1.0.2, then a signed patch 1.0.3 whose hot-fix init throws (rolled back at once, and
// the same run enters 1.0.2) or kills its process (rolled back by the third start, after
// two starts died in the init). After the rollback the resource root holds exactly what
// 1.0.2 held, the report names the rollback, and 1.0.3 is not fetched again until the
// server lists a newer version. A 1.0.3 a signed delta installed (replacing, adding and
// removing files) is rolled back as exactly.
#include "ClientFixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <map>

namespace kestrel::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kEntered = "HotFix_Main.recMsgHandler #1: hello from HotFix_Kestrel 1.0.2";
// The record that skips the rolled-back version: the one file the rollback leaves.
constexpr const char* kSkipRecord = ".kpatch-skip.json";

class ClientRollbackTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // The demo's two patches, in a folder the test adds the broken one to.
        fs::create_directories(dir / "patches");
        for (const auto& entry : fs::directory_iterator(BinaryDir() + "/content/patches"))
            fs::copy_file(entry.path(), dir / "patches" / entry.path().filename());
        patches->Stop();
        patches = std::make_unique<patchd::PatchServer>(
            patchd::PatchServerOptions{.root = (dir / "patches").string()});
        patches->Start();
        std::string key = ReadText(fs::path(KESTREL_DEMO_KEY_DIR) / "patch.pub");
        while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
            key.pop_back();
        settings = dir / "settings.json";
        WriteText(settings, "{\"connectType\": \"Develop\", \"testHost1\": \"" + PatchHost() +
                                "\", \"gameServerHost\": \"" + GameHost() +
                                "\", \"appVersion\": \"1.0.0\", \"patchPublicKey\": \"" + key + "\"}\n");
    }

    // Patch 1.0.3 with the broken assembly of that kind, a replaced bundle and an added file.
    void AddBrokenPatch(const std::string& kind) {
        const fs::path folder = dir / ("patch-1.0.3-" + kind);
        WriteText(folder / "version.json", "{\"version\":\"1.0.3\"}\n");
        fs::copy_file(fs::path(KESTREL_BROKEN_HOTFIX_DIR) / ("hotfix-" + kind) / "HotFix_Kestrel.dll",
                      folder / "HotFix_Kestrel.dll");
        WriteText(folder / "ui_4" / "loading", "not a bundle 1.0.2 could read");
        WriteText(folder / "added" / "only-in-1.0.3.txt", "1.0.3");
        ASSERT_EQ(kestrel::test::RunProgram({KESTREL_PACK_BIN, "patch", folder.string(),
                                             (dir / "patches" / "patch_1.0.3.zip").string(), "--sign",
                                             (fs::path(KESTREL_DEMO_KEY_DIR) / "patch.key").string()}),
                  0);
    }

    fs::path Root() const { return dir / "data" / "ABResources"; }

    // Every file (with its bytes) and folder of the resource root but the download folder.
    std::map<std::string, std::string> RootContents() const {
        std::map<std::string, std::string> out;
        for (auto it = fs::recursive_directory_iterator(Root()); it != fs::recursive_directory_iterator();
             ++it) {
            const std::string name = fs::relative(it->path(), Root()).string();
            if (name == "tempPath") {
                it.disable_recursion_pending();
                continue;
            }
            out[name] = it->is_directory() ? "folder" : ReadText(it->path());
        }
        return out;
    }

    // The demo at 1.0.2, entered once: what a rollback must give back.
    std::map<std::string, std::string> EnterVersion102() {
        const ClientRun run = Run(settings, kEntered, {}, 3000, "v102.log");
        EXPECT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(ReadText(Root() / "version.json"), "{\"version\":\"1.0.2\"}\n");
        return RootContents();
    }

    std::vector<std::string> RollbackReports() const {
        std::vector<std::string> out;
        for (const auto& r : patches->Reports())
            if (r.find("\"rollback\"") != std::string::npos)
                out.push_back(r);
        return out;
    }

    fs::path settings;
};

TEST_F(ClientRollbackTest, AVersionWhoseInitThrowsIsRolledBackAndTheSameRunEntersThePreviousOne) {
    const auto before = EnterVersion102();
    AddBrokenPatch("THROWS");

    const ClientRun run = Run(settings, kEntered, {}, 3000, "v103.log");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("HotFix_Main.init 1.0.3"));
    EXPECT_THAT(
        run.log,
        HasSubstr("热更回滚：version 1.0.3 was rolled back to 1.0.2: HotFix_Main.init did not complete"));
    EXPECT_THAT(run.log, HasSubstr("patch 1.0.3 skipped: it was rolled back"));
    EXPECT_THAT(run.log, HasSubstr("HotFix_Main.init 1.0.2"));
    auto after = RootContents();
    EXPECT_EQ(after.erase(kSkipRecord), 1u);
    EXPECT_EQ(after, before);
    EXPECT_THAT(RollbackReports(),
                ::testing::ElementsAre(HasSubstr(
                    R"("rollback":"1.0.3","to":"1.0.2","why":"HotFix_Main.init did not complete")")));

    // The next start fetches nothing while the server lists only 1.0.3.
    patches->ClearRequests();
    const ClientRun next = Run(settings, kEntered, {}, 3000, "next.log");
    ASSERT_EQ(next.exitCode, 0) << next.log;
    EXPECT_EQ(ArchiveRequests(), 0);
    EXPECT_THAT(next.log, Not(HasSubstr("HotFix_Main.init 1.0.3")));
}

TEST_F(ClientRollbackTest, AVersionWhoseInitKillsTheProcessTwiceIsRolledBackByTheNextStart) {
    const auto before = EnterVersion102();
    AddBrokenPatch("DIES");

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const ClientRun died = Run(settings, kEntered, {}, 3000, fmt::format("died-{}.log", start));
        EXPECT_EQ(died.exitCode, 128 + SIGKILL) << died.log;
        EXPECT_THAT(died.log, HasSubstr("HotFix_Main.init 1.0.3"));
        EXPECT_EQ(ReadText(Root() / "version.json"), "{\"version\":\"1.0.3\"}\n");
    }
    const ClientRun run = Run(settings, kEntered, {}, 3000, "rolled-back.log");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_THAT(run.log,
                HasSubstr("热更回滚：version 1.0.3 was rolled back to 1.0.2: the process ended during the "
                          "hot-fix init on 2 starts in a row"));
    EXPECT_THAT(run.log, Not(HasSubstr("HotFix_Main.init 1.0.3")));
    EXPECT_THAT(run.log, HasSubstr("HotFix_Main.init 1.0.2"));
    auto after = RootContents();
    EXPECT_EQ(after.erase(kSkipRecord), 1u);
    EXPECT_EQ(after, before);
    EXPECT_EQ(RollbackReports().size(), 1u);
}

TEST_F(ClientRollbackTest, AVersionADeltaInstalledIsRolledBackExactly) {
    const auto before = EnterVersion102();
    AddBrokenPatch("THROWS");
    // The delta between 1.0.2 as installed and 1.0.3, which also removes a file of 1.0.2.
    const fs::path from = dir / "delta-from", to = dir / "patch-1.0.3-THROWS";
    for (const char* name : {"version.json", "HotFix_Kestrel.dll", "ui_4/loading", "demo/hero"}) {
        fs::create_directories((from / name).parent_path());
        fs::copy_file(Root() / name, from / name);
    }
    ASSERT_FALSE(fs::exists(to / "demo/hero"));
    ASSERT_EQ(kestrel::test::RunProgram({KESTREL_PACK_BIN, "delta", from.string(), to.string(),
                                         (dir / "patches" / "delta_1.0.3.zip").string(), "--sign",
                                         (fs::path(KESTREL_DEMO_KEY_DIR) / "patch.key").string()}),
              0);
    const std::string files = "http://" + PatchHost() + "/files/";
    patches->SetFaults({.listBody = fmt::format(
                            R"({{"code":0,"desc":"","data":[{{"version":"1.0.3","url":"{0}patch_1.0.3.zip",)"
                            R"("file":"patch_1.0.3.zip","size":{1},"delta":{{"url":"{0}delta_1.0.3.zip",)"
                            R"("file":"delta_1.0.3.zip","size":{2},"from":"1.0.2"}}}}]}})",
                            files, fs::file_size(dir / "patches" / "patch_1.0.3.zip"),
                            fs::file_size(dir / "patches" / "delta_1.0.3.zip"))});

    const ClientRun run = Run(settings, kEntered, {}, 3000, "delta.log");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("patch 1.0.3: fetching the delta delta_1.0.3.zip from version 1.0.2"));
    EXPECT_THAT(run.log, Not(HasSubstr("fetching the full patch")));
    EXPECT_THAT(run.log, HasSubstr("HotFix_Main.init 1.0.3"));
    EXPECT_THAT(
        run.log,
        HasSubstr("热更回滚：version 1.0.3 was rolled back to 1.0.2: HotFix_Main.init did not complete"));
    EXPECT_THAT(run.log, HasSubstr("HotFix_Main.init 1.0.2"));
    auto after = RootContents();
    EXPECT_EQ(after.erase(kSkipRecord), 1u);
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace kestrel::e2e
