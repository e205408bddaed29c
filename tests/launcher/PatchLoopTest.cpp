// The patch loop against the patch server on 127.0.0.1: fresh and resumed downloads,
// the request cut, the watchdog on the manual clock, faults of the server, the report,
// the unpack and the hand-over.
#include "tests/launcher/LauncherFixture.h"

#include "engine/core/Log.h"
#include "launcher/update/PatchArchive.h"
#include "launcher/update/PatchSignature.h"
#include "launcher/update/VersionRollback.h"

#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace launcher::testing {
namespace {

using CoolFramework::HotLoadManager;

// Logged when the loop has no patch left to apply. Tests that expect a refused patch or an error
// reply wait for that message instead, because the loop then stops before this one.
const char* kHandOver = "资源加载完成，进入游戏！";

// Returns one string per request, in the order they arrived, so the length of the list is also the
// number of requests and a comparison checks both at once.
std::vector<std::string> Ranges(const std::vector<kestrel::patchd::PatchServerRequest>& requests) {
    std::vector<std::string> out;
    for (auto& r : requests)
        out.push_back(r.range);
    return out;
}

// One request carries at least 10,240,000 and at most 12,288,000 bytes before it is cut. The
// second range therefore starts between 10.24 and 12.288 million and the third between 20.48 and
// 24.576 million; both lie below 25 million, and the rest is shorter than a cut, so exactly three
// requests are needed.
TEST_F(LauncherTest, ArchiveOf25MillionBytesComesInThreeRequestsAndIsApplied) {
    SetLocalVersion("1.0.4");
    const std::string big = RandomBytes(1000, 1);
    // The content is just 1000 bytes; the last argument pads the archive to the size under test,
    // which the next line confirms because the request count depends on it.
    const std::string archive = AddPatch("p105.zip", "1.0.5", {{"data/big.bin", big}}, 25'000'000);
    ASSERT_EQ(archive.size(), 25'000'000u);
    StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));

    // Each cut comes at least 10,240,000 bytes after the range start, at most the
    // pause slack of 2,048,000 bytes later.
    const auto ranges = Ranges(FileRequests("GET"));
    // Fatal on a wrong count, since the lines below index into the list.
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0], "bytes=0-");
    uint64_t previous = 0;
    for (size_t i = 1; i < ranges.size(); ++i) {
        SCOPED_TRACE(ranges[i]);
        ASSERT_TRUE(ranges[i].starts_with("bytes=") && ranges[i].ends_with("-"));
        // Drops the six characters of "bytes="; the conversion stops by itself at the closing
        // dash.
        const uint64_t start = std::stoull(ranges[i].substr(6));
        EXPECT_GE(start, previous + 10'240'000);
        EXPECT_LE(start, previous + 10'240'000 + 2'048'000);
        previous = start;
    }
    // The length is asked for again before each part, so there are as many HEAD requests as GET
    // requests.
    EXPECT_EQ(FileRequests("HEAD").size(), 3u);
    EXPECT_EQ(log->Count("Zip--BreakpointResume:下载失败"), 0u); // planned cuts are not failures
    EXPECT_TRUE(log->Contains("正在下载补丁1/1"));
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.5"})");
    // The padding went into this file, which is why it is far larger than the 1000 bytes passed
    // in.
    EXPECT_GT(fs::file_size(Res() / "data" / "big.bin"), 24'900'000u);
    EXPECT_TRUE(fs::exists(Temp()));
    // The folder itself stays; the archive and its resume record are gone once the patch has been
    // applied.
    EXPECT_TRUE(fs::is_empty(Temp()));
    // After each applied patch the list is asked for again with the new version. The second answer
    // is empty, and that ends the loop.
    EXPECT_EQ(ListQueries(),
              (std::vector<std::string>{"?version=1.0.4&apkver=1.0.0", "?version=1.0.5&apkver=1.0.0"}));
    EXPECT_TRUE(log->Contains("Zip--BreakpointResume:获取大小25000000"));
    EXPECT_TRUE(log->Contains(Res().string() + "/HotFix_Kestrel.dll: the hot-fix assembly cannot be read"));
}

// The record names the version that the partial archive belongs to. If it equals the listed patch,
// the download goes on from the file's size; if not, the download folder is emptied and the
// transfer starts at byte 0.
TEST_F(LauncherTest, ResumeRecordDecidesBetweenResumeAndFreshStart) {
    struct Case {
        const char* record;
        const char* expectedRange;
        bool staleFileKept;
    };
    const Case cases[] = {{"1.0.5", "bytes=5000-", true}, {"1.0.4", "bytes=0-", false}};
    SetLocalVersion("1.0.4");
    // Random content hardly compresses, so the archive is sure to be longer than the 5000 bytes
    // put on storage below.
    const std::string archive = AddPatch("p105.zip", "1.0.5", {{"a.txt", RandomBytes(20000, 2)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        fs::remove_all(Temp());
        SetLocalVersion("1.0.4");
        WriteAll(Temp() / "breakpointVersion.json", fmt::format(R"({{"version":"{}"}})", c.record));
        // A true prefix of the archive, so a resumed download can end in the same digest as the
        // original.
        WriteAll(Temp() / "p105.zip", archive.substr(0, 5000));
        // An unrelated file that shows whether the folder was emptied: it survives a resume and
        // disappears on a fresh start.
        WriteAll(Temp() / "stale.bin", "old");
        server->ClearRequests();
        log->Clear();
        // The loop's counters and versions are static and would otherwise carry over from the
        // previous round.
        HotLoadManager::Reset();
        auto* main = StartMain();
        // Waits for the end of the download, not for the hand-over, because the archive is deleted
        // after the unpack and its digest is still needed below.
        ASSERT_TRUE(PumpUntilLog("Zip--BreakpointResume:下载成功"));
        EXPECT_EQ(Ranges(FileRequests("GET")), std::vector<std::string>{c.expectedRange});
        EXPECT_EQ(fs::exists(Temp() / "stale.bin"), c.staleFileKept);
        EXPECT_EQ(Md5(ReadAll(Temp() / "p105.zip")), Md5(archive));
        ASSERT_TRUE(PumpUntilLog(kHandOver));
        engine::Object::DestroyImmediate(main->gameObject());
    }
}

// The stored file is already as long as the HEAD answer says, so the loop goes straight to the
// unpack without a GET. A report is sent all the same.
TEST_F(LauncherTest, CompleteArchiveOnStorageIsNotRequestedAgain) {
    SetLocalVersion("1.0.4");
    const std::string archive = AddPatch("p105.zip", "1.0.5", {{"a.txt", "patched"}});
    WriteAll(Temp() / "breakpointVersion.json", R"({"version":"1.0.5"})");
    WriteAll(Temp() / "p105.zip", archive);
    StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_TRUE(FileRequests("GET").empty());
    EXPECT_EQ(FileRequests("HEAD").size(), 1u);
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "patched");
    ASSERT_EQ(server->Reports().size(), 1u);
}

// Both archives write a.txt, so finding "six" at the end shows the order in which they were
// applied, while b.txt from the first patch must survive the second.
TEST_F(LauncherTest, TwoPatchesAreAppliedOneAfterTheOther) {
    SetLocalVersion("1.0.4");
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "five"}, {"b.txt", "b"}});
    AddPatch("p106.zip", "1.0.6", {{"a.txt", "six"}});
    auto* main = StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_EQ(HotLoadManager::CurIdex, 2);
    EXPECT_EQ(HotLoadManager::Count, 2);
    // One query at the start and one after each of the two patches; the last gets an empty answer.
    EXPECT_EQ(ListQueries(),
              (std::vector<std::string>{"?version=1.0.4&apkver=1.0.0", "?version=1.0.5&apkver=1.0.0",
                                        "?version=1.0.6&apkver=1.0.0"}));
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "six");
    EXPECT_EQ(ReadAll(Res() / "b.txt"), "b");
    EXPECT_EQ(HotLoadManager::CurSize, HotLoadManager::Size);
    EXPECT_TRUE(log->Contains("正在下载补丁2/2"));
    EXPECT_EQ(log->Count("再次请求！！！"), 2u);
    (void)main;
}

// The report gives 5,000,000 - 3,000,000 = 2,000,000 bytes, written with one decimal; the part
// that was already on storage does not count.
TEST_F(LauncherTest, ReportCountsOnlyTheBytesFetchedInThisRun) {
    SetLocalVersion("1.0.4");
    const std::string archive = AddPatch("p105.zip", "1.0.5", {{"a.bin", RandomBytes(100, 3)}}, 5'000'000);
    WriteAll(Temp() / "breakpointVersion.json", R"({"version":"1.0.5"})");
    // Cut from the real archive, so the resumed download still unpacks.
    WriteAll(Temp() / "p105.zip", archive.substr(0, 3'000'000));
    StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    // The report may reach the server after the hand-over was logged, so it is awaited before its
    // text is read.
    ASSERT_TRUE(Pump([&] { return server->Reports().size() == 1; }));
    const std::string url = fmt::format("http://127.0.0.1:{}/files/p105.zip", server->Port());
    EXPECT_EQ(server->Reports()[0], fmt::format(R"({{"url":"{}","size":2000000.0,"cost":0}})", url));
    EXPECT_TRUE(log->Contains(fmt::format(
        R"(上传热更结果--url:http://127.0.0.1:{}/ch/1111/patches,json:{{"url":"{}","size":2000000.0,"cost":0}})",
        server->Port(), url)));
}

// A non-zero code in the list reply ends the start: the server's text is shown, the button is
// hidden, and no further request goes out.
TEST_F(LauncherTest, ErrorCodeShowsThePopupWithoutButtonAndStops) {
    SetLocalVersion("1.0.4");
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "x"}});
    server->SetFaults({.code = 7, .desc = "服务器维护中"});
    // This test builds Main itself instead of calling StartMain, so it has to write both copy
    // markers for the two copy steps to be passed over.
    WriteAll(Res() / "CopyResEndFile.json", "{}");
    WriteAll(Res() / "EndFile", "");
    auto* popup = engine::GameObject::Create("PopUp");
    auto* button = engine::GameObject::Create("PopUpBtn", popup->transform());
    auto* main = engine::GameObject::Create("Main")->AddComponent<Main>();
    // Wired before the first frame, so the popup exists when the reply arrives.
    main->PopUpGo = popup;
    main->PopUpBtn = button;
    ASSERT_TRUE(PumpUntilLog("热更错误应答：服务器维护中"));
    // A few more frames give a wrongly repeated request time to arrive before the requests are
    // counted.
    Pump([] { return false; }, 0.2);
    EXPECT_TRUE(popup->ActiveSelf());
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_EQ(server->Requests().size(), 1u);
    EXPECT_TRUE(FileRequests("HEAD").empty());
}

// The server sends 100,000 bytes and then falls silent, once. The connection stays open, so no
// error is reported and only the watchdog can get the download moving again.
TEST_F(LauncherTest, StalledTransferIsRestartedByTheWatchdog) {
    SetLocalVersion("1.0.4");
    const std::string archive = AddPatch("p105.zip", "1.0.5", {{"a.bin", RandomBytes(2'000'000, 4)}});
    server->SetFaults({.stallAfter = 100'000, .times = 1});
    auto* main = StartMain();
    // The bytes must have arrived before the clock is moved, since each arrival counts as progress
    // for the watchdog.
    ASSERT_TRUE(Pump([&] { return main->Request() && main->Request()->DownloadedBytes() >= 100'000; }));
    // No byte for 30 s: nothing yet; past 30 s the watchdog restarts the download.
    for (int i = 0; i < 30; ++i)
        Frame(1.0);
    EXPECT_FALSE(log->Contains("下载超时！！！！！！"));
    for (int i = 0; i < 20 && !log->Contains("下载超时！！！！！！"); ++i)
        Frame(1.0);
    EXPECT_EQ(log->Count("下载超时！！！！！！"), 1u);
    ASSERT_TRUE(PumpUntilLog("Zip--BreakpointResume:下载成功"));
    // The second request starts where the first one stopped, so the 100,000 bytes already received
    // are kept.
    EXPECT_EQ(Ranges(FileRequests("GET")), (std::vector<std::string>{"bytes=0-", "bytes=100000-"}));
    EXPECT_EQ(Md5(ReadAll(Temp() / "p105.zip")), Md5(archive));
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    // A finished update leaves the watchdog's time at zero.
    EXPECT_EQ(main->_downTime(), 0);
}

// Here the connection breaks instead of falling silent. The timeout is logged once and the next
// request asks for the bytes from 3,000,000 on.
TEST_F(LauncherTest, DroppedConnectionResumesToAByteIdenticalArchive) {
    SetLocalVersion("1.0.4");
    const std::string archive = AddPatch("p105.zip", "1.0.5", {{"a.bin", RandomBytes(5'000'000, 5)}});
    server->SetFaults({.dropAfter = 3'000'000, .times = 1});
    StartMain();
    ASSERT_TRUE(PumpUntilLog("Zip--BreakpointResume:下载成功"));
    EXPECT_EQ(log->Count("下载超时！！！！！！"), 1u);
    EXPECT_EQ(Ranges(FileRequests("GET")), (std::vector<std::string>{"bytes=0-", "bytes=3000000-"}));
    EXPECT_EQ(Md5(ReadAll(Temp() / "p105.zip")), Md5(archive));
    ASSERT_TRUE(PumpUntilLog(kHandOver));
}

// The server answers a range request with the whole file. The download must then replace what is
// on storage instead of appending to it, and must take the answer in one piece.
TEST_F(LauncherTest, ServerIgnoringRangeStillGivesACorrectArchive) {
    SetLocalVersion("1.0.4");
    // Larger than one request cut: a full answer must not be cut and restarted forever.
    const std::string archive = AddPatch("p105.zip", "1.0.5", {{"a.bin", RandomBytes(100, 6)}}, 12'000'000);
    WriteAll(Temp() / "breakpointVersion.json", R"({"version":"1.0.5"})");
    WriteAll(Temp() / "p105.zip", std::string(5000, 'j')); // junk that a 200 answer must replace
    server->SetFaults({.ignoreRange = true});
    StartMain();
    ASSERT_TRUE(PumpUntilLog("Zip--BreakpointResume:下载成功"));
    // A single request although the archive is longer than the 10,240,000-byte cut: cutting here
    // could gain nothing, because the next answer would begin at byte 0 again.
    EXPECT_EQ(Ranges(FileRequests("GET")), std::vector<std::string>{"bytes=5000-"});
    EXPECT_EQ(Md5(ReadAll(Temp() / "p105.zip")), Md5(archive));
    ASSERT_TRUE(PumpUntilLog(kHandOver));
}

// Seen from the resource folder, "../evil.txt" would land in the persistent folder above it. One
// such name refuses the whole archive, so ok.txt, which comes first and is harmless, must not
// appear either.
TEST_F(LauncherTest, ZipSlipArchiveIsRefusedAndDiscarded) {
    SetLocalVersion("1.0.4");
    AddPatch("p105.zip", "1.0.5", {{"ok.txt", "fine"}, {"../evil.txt", "evil"}});
    StartMain();
    ASSERT_TRUE(PumpUntilLog("Zip--解压失败："));
    // Runs on for a moment so that a write or a new list query after the failure would still be
    // seen.
    Pump([] { return false; }, 0.2);
    EXPECT_FALSE(fs::exists(root / "persistent" / "evil.txt"));
    EXPECT_FALSE(fs::exists(Res() / "ok.txt"));
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.4"})");
    // The next try downloads afresh instead of failing on the same file forever.
    EXPECT_FALSE(fs::exists(Temp() / "p105.zip"));
    EXPECT_FALSE(fs::exists(Temp() / "breakpointVersion.json"));
    // A failed unpack ends the loop; asking for the list again at once would fetch the same
    // archive again.
    EXPECT_FALSE(log->Contains("再次请求！！！"));
}

// Each reply has one thing wrong, and the expected log line names the member or the value at
// fault. After each, the local version and the half-finished download must be as they were.
TEST_F(LauncherTest, MalformedPatchRepliesAreLoggedAndChangeNothing) {
    struct Case {
        std::string body;
        std::string expectedLog;
    };
    // The three valid members shared by the size cases, so that the size is the one thing wrong
    // there. The value 1e30 is not negative but does not fit 64 bits, hence its separate message.
    const std::string entry = R"("version":"1.0.5","url":"http://127.0.0.1:1/files/p.zip","file":"p.zip")";
    const Case cases[] = {
        {R"({"code":0,"data":[{"version":"1.0.5")", "热更应答无效：PatchFile: not valid JSON"},
        {R"({"code":"0","data":[]})", "热更应答无效：PatchFile: member \"code\" must be a 32-bit integer"},
        {R"({"code":0,"data":{}})", "热更应答无效：PatchFile: member \"data\" must be an array"},
        {R"({"code":0,"data":[{)" + entry + R"(,"size":-5}]})",
         "热更应答无效：PatchData[0]: member \"size\" must be a non-negative integer"},
        {R"({"code":0,"data":[{)" + entry + R"(,"size":1e30}]})",
         "热更应答无效：PatchData[0]: member \"size\" must be a non-negative 64-bit integer"},
        {R"({"code":0,"data":[{"version":"1.0","url":"http://h/p.zip","file":"p.zip","size":1}]})",
         "热更应答无效：version \"1.0\" needs three dot-separated numbers"},
        {R"({"code":0,"data":[{"version":"1.0.5","url":"http://h/x.zip","file":"../../x.zip","size":1}]})",
         "补丁文件名无效：\"../../x.zip\" is not a plain file name"},
        {R"({"code":0,"data":[{"version":"1.0.5","url":"/etc/passwd","file":"p.zip","size":1}]})",
         "热更应答无效：patch 1.0.5: url \"/etc/passwd\" is not an http or https address"},
        {R"({"code":0,"data":[{"version":"1.0.5","url":"file:///etc/passwd","file":"p.zip","size":1}]})",
         "热更应答无效：patch 1.0.5: url \"file:///etc/passwd\" is not an http or https address"},
    };
    SetLocalVersion("1.0.4");
    // The record and the partial file look like a download in progress; a reply that cannot be
    // used must not cause them to be thrown away.
    WriteAll(Temp() / "breakpointVersion.json", R"({"version":"1.0.5"})");
    WriteAll(Temp() / "p.zip", "partial");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server->SetFaults({.listBody = c.body});
        log->Clear();
        HotLoadManager::Reset();
        auto* main = StartMain();
        ASSERT_TRUE(PumpUntilLog(c.expectedLog, 10)) << ::testing::PrintToString(log->Texts());
        // Leaves a little time for a request that should not follow, before checking that there
        // was none.
        Pump([] { return false; }, 0.05);
        EXPECT_TRUE(FileRequests("HEAD").empty());
        EXPECT_EQ(ReadAll(Temp() / "p.zip"), "partial");
        EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.4"})");
        engine::Object::DestroyImmediate(main->gameObject());
    }
}

// Without a length the loop cannot tell how much is missing, so it sends no GET. The watchdog
// tries again later, and by then the server answers normally.
TEST_F(LauncherTest, HeadWithoutLengthIsLoggedAndRetriedByTheWatchdog) {
    SetLocalVersion("1.0.4");
    const std::string archive = AddPatch("p105.zip", "1.0.5", {{"a.txt", "x"}});
    server->SetFaults({.noContentLength = true});
    StartMain();
    ASSERT_TRUE(
        PumpUntilLog("Zip--BreakpointResume:获取大小失败: the HEAD answer has no usable Content-Length: " +
                     fmt::format("http://127.0.0.1:{}/files/p105.zip", server->Port())));
    EXPECT_TRUE(FileRequests("GET").empty());
    // Takes the fault away before the retry; until this call each HEAD would have failed in the
    // same way.
    server->SetFaults({});
    ASSERT_TRUE(PumpUntilLog("下载超时！！！！！！"));
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "x");
}

// The fault is never lifted, so the watchdog fires again and again: first after more than 30
// seconds, then after more than 10 each time.
TEST_F(LauncherTest, WatchdogAllowsThirtySecondsThenTenAfterItFired) {
    SetLocalVersion("1.0.4");
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "x"}});
    server->SetFaults({.noContentLength = true});
    StartMain();
    ASSERT_TRUE(PumpUntilLog("Zip--BreakpointResume:获取大小失败"));
    // Read once the failure is in the log; the firing times below are measured from this moment on
    // the manual clock.
    const double armed = clock->Now();
    std::vector<double> fired;
    // Tenths of a second, holding the clock while a HEAD is on the wire.
    while (fired.size() < 3 && clock->Now() - armed < 60) {
        // Waits until no request is open, so that the network's real speed does not eat into the
        // manual time being measured.
        Pump([] { return engine::WebRequest::InFlight() == 0; }, 10);
        Frame(0.1);
        // The count in the log is compared with the number already noted, so each firing is
        // recorded once.
        if (log->Count("下载超时！！！！！！") > fired.size())
            fired.push_back(clock->Now() - armed);
    }
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_GT(fired[0], 30.0);
    EXPECT_LT(fired[0], 32.5);
    for (size_t i = 1; i < fired.size(); ++i) {
        EXPECT_GT(fired[i] - fired[i - 1], 10.0);
        EXPECT_LT(fired[i] - fired[i - 1], 12.5);
    }
    EXPECT_TRUE(FileRequests("GET").empty());
}

// The download is complete by its length and fails only when it is unpacked. Archive and record
// are then both removed, since resuming a file of full size would end in the same failure.
TEST_F(LauncherTest, TruncatedArchiveFailsTheUnpackAndIsDiscarded) {
    SetLocalVersion("1.0.4");
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "x"}});
    const std::string whole = ReadAll(root / "server" / "p105.zip");
    // The last 30 bytes of a zip include the end record by which its directory is found, so the
    // file cannot be opened as an archive.
    const std::string cut = whole.substr(0, whole.size() - 30);
    WriteAll(root / "server" / "p105.zip", cut);
    // The server cannot read a cut archive's version itself, so the list names it.
    server->SetFaults(
        {.listBody = fmt::format(
             R"({{"code":0,"desc":"","data":[{{"version":"1.0.5","url":"{}/files/p105.zip","file":"p105.zip","size":{}}}]}})",
             server->BaseUrl(), cut.size())});
    StartMain();
    ASSERT_TRUE(PumpUntilLog("Zip--解压失败："));
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.4"})");
    EXPECT_FALSE(fs::exists(Temp() / "p105.zip"));
    EXPECT_FALSE(fs::exists(Temp() / "breakpointVersion.json"));
}

// A limit on file size plays the full disk: writing beyond 1,000,000 bytes fails. The part already
// written and its record must stay, because the next attempt resumes from them.
TEST_F(LauncherTest, FullDiskKeepsThePartialArchiveAndTheRecord) {
    SetLocalVersion("1.0.4");
    // Created before the limit is set, as the server's own archive is longer than the limit
    // allows.
    AddPatch("p105.zip", "1.0.5", {{"a.bin", RandomBytes(3'000'000, 7)}});
    // Passing the limit also raises this signal, which would end the process by default; ignored,
    // the write just returns an error.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    limited.rlim_cur = 1'000'000;
    setrlimit(RLIMIT_FSIZE, &limited);
    StartMain();
    // The result is kept and the limit restored before it is asserted, because a fatal assertion
    // returns at once and would leave the limit in force for the tests that follow.
    const bool logged = PumpUntilLog("File too large");
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(logged);
    EXPECT_TRUE(log->Contains(fmt::format("Zip--BreakpointResume:下载失败cannot write {}: File too large",
                                          (Temp() / "p105.zip").string())));
    EXPECT_LE(fs::file_size(Temp() / "p105.zip"), 1'000'000u);
    EXPECT_EQ(ReadAll(Temp() / "breakpointVersion.json"), R"({"version":"1.0.5"})");
    // With room again the watchdog's next attempt finishes the same archive.
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    // The whole file has arrived, although the first attempt could store no more than a third of
    // it.
    EXPECT_EQ(fs::file_size(Res() / "a.bin"), 3'000'000u);
}

// Calls the unpack directly. The small a.txt fits under the limit and big.bin does not, so the
// failure comes after one new file could have been written. Neither may have replaced its old one.
TEST_F(LauncherTest, ExtractionThatRunsOutOfSpaceKeepsTheOldFilesAndVersion) {
    SetLocalVersion("1.0.4");
    WriteAll(Res() / "a.txt", "old a");
    WriteAll(Res() / "big.bin", "old big");
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "new a"}, {"big.bin", RandomBytes(2'000'000, 8)}});
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = 1'000'000;
    setrlimit(RLIMIT_FSIZE, &limited);
    // Extract returns an empty string on success and the reason otherwise.
    const std::string error =
        CoolFramework::PatchArchive::Extract((root / "server" / "p105.zip").string(), Res().string());
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "old a");
    EXPECT_EQ(ReadAll(Res() / "big.bin"), "old big");
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.4"})");
    // Looks through the whole tree for working files: a failed unpack has to remove its staging
    // folder and its journal itself.
    for (const auto& entry : fs::recursive_directory_iterator(Res()))
        EXPECT_EQ(entry.path().string().find(".kpatch"), std::string::npos) << entry.path();
}

// A zip of stored entries with one byte of an entry's data changed: its CRC no longer
// matches.
void DamageEntry(const fs::path& zip, const std::string& content) {
    std::string bytes = ReadAll(zip);
    // Finding the content works because the entries are stored uncompressed. It has to be long or
    // random enough to occur once in the file.
    const size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    // Flips the lowest bit of the middle byte. The length and the directory stay valid, so only
    // the checksum can reveal the change.
    bytes[at + content.size() / 2] ^= 1;
    WriteAll(zip, bytes);
}

// The first entry is intact and the second is not. Since a.txt stays old, no file is moved into
// place until the entries after it have been read and checked as well.
TEST_F(LauncherTest, DamagedSecondEntryLeavesEveryOldFile) {
    SetLocalVersion("1.0.4");
    WriteAll(Res() / "a.txt", "old a");
    WriteAll(Res() / "b.txt", "old b");
    const std::string second = RandomBytes(4000, 9);
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "new a"}, {"b.txt", second}});
    DamageEntry(root / "server" / "p105.zip", second);
    const std::string error =
        CoolFramework::PatchArchive::Extract((root / "server" / "p105.zip").string(), Res().string());
    EXPECT_NE(error.find("entry \"b.txt\" is damaged"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "old a");
    EXPECT_EQ(ReadAll(Res() / "b.txt"), "old b");
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.4"})");
    EXPECT_FALSE(fs::exists(Res() / ".kpatch-staging"));
}

// An unpack killed at any moment leaves, once recovered, exactly the old version or
// exactly the new one, and the assembly trust record and the kept publisher-signed file
// list agree with the files: both name the new assembly exactly when the new version is
// in place. A recovery that cannot
// finish the moves (a folder now stands where a file goes) undoes them instead.
TEST_F(LauncherTest, UnpackKilledAnywhereRecoversToOneWholeVersion) {
    namespace PS = CoolFramework::PatchSignature;
    namespace FL = CoolFramework::PatchFileList;
    // Some tests unpack without naming an assembly; here it is named, so that its trust record and
    // the signed list are written with the files.
    const std::string dll = HotLoadManager::dllName;
    const PS::KeyPair key = PS::GenerateKeyPair();
    // Set before AddPatch, which builds the archive that carries the signed list.
    listSigner = key.privatePem;
    std::vector<std::pair<std::string, std::string>> files;
    // Three hundred files of 20,000 bytes make the unpack long enough to be hit at different
    // stages. The assembly goes in the middle, so kills fall both before and after it.
    for (int i = 0; i < 300; ++i) {
        files.push_back({fmt::format("d{}/f{:03}.bin", i % 7, i), "new" + RandomBytes(20000, i)});
        if (i == 150)
            files.push_back({dll, "new assembly"});
    }
    // Added by the patch, in a folder it adds; the last move before version.json.
    const std::string added = "added/sub/last.bin";
    files.push_back({added, "added"});
    AddPatch("p105.zip", "1.0.5", files);
    const std::string zip = (root / "server" / "p105.zip").string();
    const std::string res = Res().string() + "/";
    // Rebuilds the folder from nothing for each round, so no round sees what an earlier one left.
    // The added file is left out because the old version does not have it.
    auto oldVersion = [&] {
        fs::remove_all(Res());
        SetLocalVersion("1.0.4");
        for (auto& [name, data] : files)
            if (name != added)
                WriteAll(Res() / name, "old");
        // The old assembly has to be on record too, or its loss could not be told from its never
        // having been there.
        PS::TrustAssembly(res, dll, PS::Digest("old", 3));
    };
    auto extractInChild = [&] {
        // A child process is used because the kill has to stop the unpack without any destructor
        // or clean-up running; parent and child share only the files.
        const pid_t child = ::fork();
        if (child == 0) {
            const std::string error =
                CoolFramework::PatchArchive::Extract(zip, Res().string(), dll, key.publicKey);
            ::_exit(error.empty() ? 0 : 1);
        }
        return child;
    };
    // Checks every file against one version, so a mixture of the two fails whichever version is
    // expected.
    auto expectOneVersion = [&](bool isNew) {
        for (auto& [name, data] : files) {
            if (name == added)
                continue;
            ASSERT_EQ(ReadAll(Res() / name), isNew ? data : "old") << name;
        }
        EXPECT_EQ(fs::exists(Res() / added), isNew);
        EXPECT_EQ(PS::IsTrustedAssembly(res, dll, PS::Digest("new assembly", 12)), isNew);
        // The old assembly stays trusted in both outcomes; the new one is added to the record, not
        // put in its place.
        EXPECT_TRUE(PS::IsTrustedAssembly(res, dll, PS::Digest("old", 3)));
        // The signed list arrives with the patch, so the old version has none and the lookup gives
        // no value.
        EXPECT_EQ(FL::SignedDigest(Res().string(), key.publicKey, dll),
                  isNew ? std::optional<std::string>(PS::Digest("new assembly", 12)) : std::nullopt);
        EXPECT_FALSE(fs::exists(Res() / ".kpatch-staging"));
        EXPECT_FALSE(fs::exists(Res() / ".kpatch-journal"));
    };
    // The kills are spread over how long a whole unpack takes on this machine, and the
    // last rounds come after it, so both outcomes occur however busy the machine is.
    oldVersion();
    const auto started = std::chrono::steady_clock::now();
    // One undisturbed run proves that the archive applies, and its length sets the spacing of the
    // kills.
    ASSERT_EQ(CoolFramework::PatchArchive::Extract(zip, Res().string(), dll, key.publicKey), "");
    const auto whole = std::chrono::steady_clock::now() - started;
    constexpr int kRounds = 24;
    int sawOld = 0, sawNew = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        oldVersion();
        const pid_t child = extractInChild();
        // Round 0 kills at once, round 20 after one full measured time, and rounds 21 to 23 after
        // 1.05 to 1.15 times that.
        std::this_thread::sleep_for(whole * round / (kRounds - 4));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        CoolFramework::PatchArchive::Recovered recovered;
        // An empty result means that the folder is usable again; this also holds when the child
        // had finished or had not begun and there was nothing to recover.
        ASSERT_EQ(CoolFramework::PatchArchive::Recover(Res().string(), &recovered), "");
        EXPECT_FALSE(recovered.undone);
        // version.json tells which version the folder claims to be, and everything else is then
        // compared with that claim.
        const bool isNew = ReadAll(Res() / "version.json") == R"({"version":"1.0.5"})";
        (isNew ? sawNew : sawOld)++;
        expectOneVersion(isNew);
    }
    // Without both outcomes the rounds would have proved one side only.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);

    // Killed once the journal is written, then a folder put where the last file goes:
    // the moves already made are undone.
    int undone = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        oldVersion();
        const pid_t child = extractInChild();
        // Polls until the journal appears or the child has ended. With WNOHANG, waitpid gives 0 as
        // long as the child is still running.
        while (!fs::exists(Res() / ".kpatch-journal") && ::waitpid(child, nullptr, WNOHANG) == 0)
            std::this_thread::yield();
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // While the last file still lies in staging it has not been moved, so a folder can be put
        // in its way. If the child got past that move, the round proves nothing and is left out of
        // the count.
        const bool blocked = fs::exists(Res() / ".kpatch-staging" / "new" / added);
        if (blocked)
            fs::create_directories(Res() / added);
        CoolFramework::PatchArchive::Recovered recovered;
        // The result is empty here as well: undoing the patch counts as a recovery, and the reason
        // is reported separately.
        ASSERT_EQ(CoolFramework::PatchArchive::Recover(Res().string(), &recovered), "");
        if (!blocked)
            continue;
        ++undone;
        EXPECT_TRUE(recovered.undone);
        EXPECT_EQ(recovered.why,
                  fmt::format("entry \"{}\" is a file but {}{} is a folder", added, res, added));
        EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.4"})");
        // The folders around the one the test put there stay with it; the rest is the old version.
        EXPECT_TRUE(fs::is_empty(Res() / added));
        // Removes the folder that the test made itself, because the check that follows expects no
        // trace of the added file.
        fs::remove_all(Res() / "added");
        expectOneVersion(false);
    }
    // Guards against a machine on which the kill came too late in all six rounds.
    EXPECT_GT(undone, 0);
}

// An unpack cut short whose moves can no longer be made is undone by the next start,
// which then asks for patches as usual: no journal state blocks it.
TEST_F(LauncherTest, AnUnpackThatCannotBeFinishedIsUndoneAndTheStartGoesOn) {
    // A hundred files and one more at the very end; the last move is the one that will be blocked.
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 100; ++i)
        files.push_back({fmt::format("d/f{:03}.bin", i), "new" + RandomBytes(20000, i)});
    const std::string added = "added/last.bin";
    files.push_back({added, "added"});
    AddPatch("p105.zip", "1.0.5", files);
    const std::string zip = (root / "server" / "p105.zip").string();
    // Kept in memory because AddPatch below writes a different archive under the same name.
    const std::string bad = ReadAll(zip);
    bool blocked = false;
    // Hitting the moment before the last move is a matter of timing, so it is tried up to five
    // times, each from a fresh old version.
    for (int round = 0; round < 5 && !blocked; ++round) {
        fs::remove_all(Res());
        SetLocalVersion("1.0.4");
        for (int i = 0; i < 100; ++i)
            WriteAll(Res() / fmt::format("d/f{:03}.bin", i), "old");
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(CoolFramework::PatchArchive::Extract(zip, Res().string()).empty() ? 0 : 1);
        while (!fs::exists(Res() / ".kpatch-journal") && ::waitpid(child, nullptr, WNOHANG) == 0)
            std::this_thread::yield();
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        blocked = fs::exists(Res() / ".kpatch-staging" / "new" / added);
    }
    // If no round hit the moment, the rest would check an ordinary start, so the test fails here
    // instead.
    ASSERT_TRUE(blocked) << "the kill never came before the last move";
    fs::create_directories(Res() / added); // where the last file goes, a folder now stands
    // The bad archive is still in the download folder; the server now has a good patch.
    WriteAll(Temp() / "breakpointVersion.json", R"({"version":"1.0.5"})");
    // With a matching record and a full-sized file the loop would unpack this archive once more,
    // so the recovery has to discard it.
    WriteAll(Temp() / "p105.zip", bad);
    // The same version and file name with new content: the start can end on "good" only if it
    // downloaded the archive again.
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "good"}});
    StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_TRUE(LogHas(fmt::format("Zip--解压失败：an unpack cut short by an earlier run cannot be completed "
                                   "(entry \"{}\" is a file but {}/{} is a folder); it was undone and its "
                                   "archive discarded",
                                   added, Res().string(), added)));
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.5"})");
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "good");
    // The good patch contains none of these files, so they must show the state after the undo: all
    // old, including those that had already been replaced.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(ReadAll(Res() / fmt::format("d/f{:03}.bin", i)), "old") << i;
    EXPECT_FALSE(fs::exists(Res() / ".kpatch-journal"));
    EXPECT_FALSE(fs::exists(Res() / ".kpatch-staging"));
}

// The previous version is kept (one copy: the last patch's) until the new one is
// confirmed; a rollback killed at any moment is finished by the next start, and then the
// root is exactly the previous version (plus the record that skips the rolled-back one).
TEST_F(LauncherTest, ARollbackKilledAnywhereEndsOnExactlyThePreviousVersion) {
    using CoolFramework::VersionRollback;
    const std::string dll = HotLoadManager::dllName;
    std::vector<std::pair<std::string, std::string>> v105, v106;
    // The same 200 paths in both versions with different bytes, so the rollback has to restore
    // every one of them.
    for (int i = 0; i < 200; ++i) {
        v105.push_back({fmt::format("d{}/f{:03}.bin", i % 5, i), "1.0.5" + RandomBytes(4000, i)});
        v106.push_back({fmt::format("d{}/f{:03}.bin", i % 5, i), "1.0.6" + RandomBytes(4000, i + 1000)});
    }
    v105.push_back({dll, "assembly 1.0.5"});
    v106.push_back({dll, "assembly 1.0.6"});
    // Exists in 1.0.6 alone; the rollback has to delete it together with the two folders it
    // brought.
    v106.push_back({"added/sub/new.bin", "only in 1.0.6"});
    AddPatch("p105.zip", "1.0.5", v105);
    AddPatch("p106.zip", "1.0.6", v106);
    const std::string res = Res().string();
    // Builds a confirmed 1.0.5. Unpacking keeps 1.0.4 as the version to go back to, and confirming
    // drops that copy, so the later unpack of 1.0.6 starts with nothing kept.
    auto at105 = [&] {
        fs::remove_all(Res());
        SetLocalVersion("1.0.4");
        ASSERT_EQ(CoolFramework::PatchArchive::Extract((root / "server" / "p105.zip").string(), res, dll),
                  "");
        const auto kept = VersionRollback::Find(res);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->version, "1.0.5");
        EXPECT_EQ(kept->previous, "1.0.4");
        VersionRollback::Confirm(res);
        EXPECT_FALSE(VersionRollback::Find(res));
    };
    at105();
    // The digests of the whole folder are the measure for "exactly the previous version"; they
    // include working files, so a leftover would show up as a difference.
    const auto previous = RootDigests();
    ASSERT_EQ(CoolFramework::PatchArchive::Extract((root / "server" / "p106.zip").string(), res, dll), "");
    // Taken before BeginStart, because the rounds below do not call it and are compared with this
    // state.
    const auto patched = RootDigests();
    ASSERT_EQ(VersionRollback::Find(res)->version, "1.0.6");
    // Counts a start of the unconfirmed version, which the next line reads back as 1.
    ASSERT_EQ(VersionRollback::BeginStart(res), "");
    ASSERT_EQ(VersionRollback::Find(res)->starts, 1);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(VersionRollback::RollBack(res, "init threw"), "");
    const auto whole = std::chrono::steady_clock::now() - started;
    auto rolledBack = RootDigests();
    // The erase must remove one entry: it proves that the skip record was written and takes it out
    // of the comparison, as the earlier state did not have it.
    EXPECT_EQ(rolledBack.erase(".kpatch-skip.json"), 1u);
    EXPECT_EQ(rolledBack, previous);
    EXPECT_EQ(VersionRollback::Skipped(res), "1.0.6");
    // The trust record goes back with the files: the 1.0.5 assembly is accepted and the 1.0.6 one
    // no longer is. The length 14 is that of the text "assembly 1.0.5".
    EXPECT_TRUE(CoolFramework::PatchSignature::IsTrustedAssembly(
        res + "/", dll, CoolFramework::PatchSignature::Digest("assembly 1.0.5", 14)));
    EXPECT_FALSE(CoolFramework::PatchSignature::IsTrustedAssembly(
        res + "/", dll, CoolFramework::PatchSignature::Digest("assembly 1.0.6", 14)));

    constexpr int kRounds = 16;
    int sawNew = 0, sawRolling = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        at105();
        ASSERT_EQ(CoolFramework::PatchArchive::Extract((root / "server" / "p106.zip").string(), res, dll),
                  "");
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(VersionRollback::RollBack(res, "init threw").empty() ? 0 : 1);
        // Round 0 kills at once and round 12 after one full measured time; the last three rounds
        // come later still.
        std::this_thread::sleep_for(whole * round / (kRounds - 4));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // What the next start does: a rollback begun is finished; one never begun leaves 1.0.6.
        const auto pending = VersionRollback::Find(res);
        if (pending && pending->rolling.empty()) {
            ++sawNew;
            auto now = RootDigests();
            now.erase(".kpatch-previous/rolling.tmp"); // a marker cut short is none
            EXPECT_EQ(now, patched);
            continue;
        }
        if (pending) {
            ++sawRolling;
            EXPECT_EQ(pending->rolling, "init threw");
            // Calling it again with the recorded reason carries on from wherever the first attempt
            // was stopped.
            ASSERT_EQ(VersionRollback::RollBack(res, pending->rolling), "");
        }
        auto after = RootDigests();
        after.erase(".kpatch-skip.json");
        // Reached both by the rollbacks that had ended and by those finished just now, so both
        // must give the same folder.
        EXPECT_EQ(after, previous);
    }
    // At least one kill has to come before the end, or the rounds would have tested nothing but
    // completed rollbacks.
    EXPECT_GT(sawNew + sawRolling, 0) << "every kill came after the rollback's end";
}

// A rolled-back version is not fetched while it is the newest listed; once a newer one
// is listed the skip ends and the chain goes through both.
TEST_F(LauncherTest, ARolledBackVersionIsSkippedUntilANewerOneIsListed) {
    SetLocalVersion("1.0.4");
    // Written by hand in the form that a rollback leaves, so this test does not depend on one
    // having run.
    WriteAll(Res() / ".kpatch-skip.json", R"({"version":"1.0.5"})");
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "five"}});
    auto* main = StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_TRUE(LogHas("patch 1.0.5 skipped: it was rolled back"));
    // The skip is decided from the list alone; the archive is not even asked for its length.
    EXPECT_TRUE(FileRequests("HEAD").empty());
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.4"})");
    engine::Object::DestroyImmediate(main->gameObject());

    AddPatch("p106.zip", "1.0.6", {{"a.txt", "six"}});
    HotLoadManager::Reset();
    log->Clear();
    StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_TRUE(LogHas("patch 1.0.6 is listed: the rolled-back version 1.0.5 is skipped no more"));
    // The skipped version was still needed on the way, because patches are applied in order; 1.0.5
    // is fetched first and 1.0.6 after it.
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.6"})");
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "six");
    EXPECT_FALSE(fs::exists(Res() / ".kpatch-skip.json"));
}

// What the entries declare is checked before anything is written: more than a patch
// may unpack to, or far more than the archive's own size.
TEST_F(LauncherTest, AnArchiveOverItsSizeOrRatioCapIsRefusedBeforeAnythingIsWritten) {
    // 40 MiB of zeros deflate to about 40 KB: a thousand times the archive's size.
    const fs::path bomb = root / "bomb.zip";
    {
        int err = 0;
        zip_t* z = zip_open(bomb.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        // These buffers are static because libzip does not copy them: it reads them when the
        // archive is closed, so they have to exist until then.
        static const std::string version = R"({"version":"1.0.5"})";
        static const std::string zeros(40u << 20, '\0');
        zip_file_add(z, "version.json", zip_source_buffer(z, version.data(), version.size(), 0), 0);
        const zip_int64_t i =
            zip_file_add(z, "zeros.bin", zip_source_buffer(z, zeros.data(), zeros.size(), 0), 0);
        // Compression is requested for this entry explicitly, since the test depends on the ratio
        // between its two sizes.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9);
        // The file is written by this call, so a failure of any earlier step shows up here.
        ASSERT_EQ(zip_close(z), 0);
    }
    AddPatch("p105.zip", "1.0.5", {{"a.txt", std::string(3000, 'n')}});
    struct Case {
        const char* what;
        fs::path archive;
        CoolFramework::ExtractLimits limits;
        std::string why;
    };
    // The first case uses the default limits and fails on the ratio, the second lowers the size
    // limit to 2000 bytes while a.txt alone has 3000. The text searched for makes sure that each
    // is refused for its own reason.
    const Case cases[] = {
        {"a ratio of a thousand", bomb, {}, "more than 100 times the archive's size"},
        {"over the size cap",
         root / "server" / "p105.zip",
         {.maxUnpacked = 2000},
         "unpack to more than 2000 bytes"},
    };
    SetLocalVersion("1.0.4");
    WriteAll(Res() / "a.txt", "old");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = RootDigests();
        const std::string error =
            CoolFramework::PatchArchive::Extract(c.archive.string(), Res().string(), "", "", c.limits);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        // The whole folder is compared, so even a staging folder left behind would count as
        // something written.
        EXPECT_EQ(RootDigests(), before);
    }
    // Under the caps it applies.
    EXPECT_EQ(CoolFramework::PatchArchive::Extract((root / "server" / "p105.zip").string(), Res().string(),
                                                   "", "", {.maxUnpacked = 4000}),
              "");
    EXPECT_EQ(ReadAll(Res() / "a.txt"), std::string(3000, 'n'));
}

// On a full disk (a small tmpfs holds the persistent data) a downloaded archive that
// would not leave room is refused before anything is written, the player is told, and
// a patch that fits applies on the next start.
TEST_F(LauncherTest, AnArchiveThatDoesNotFitTheFreeSpaceIsRefusedAndTheRootStaysWhole) {
    // The mount covers the persistent folder, so the version and the old files have to be written
    // after it; anything placed there earlier would be hidden.
    const fs::path mountPoint = root / "persistent";
    // Mounting needs rights that many machines do not grant, so the test is skipped there and says
    // why.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=8m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs at " << mountPoint << " (" << std::strerror(errno)
                     << "); the free-space check is not tested here";
    struct Unmount {
        fs::path at;
        // Runs on every way out, including a fatal assertion. The detach flag lets the mount go
        // even while a file on it is still open.
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    SetLocalVersion("1.0.4");
    WriteAll(Res() / "a.txt", "old");
    // Stored: the 5 MiB download fits, its unpack beside it would not.
    AddPatch("p105.zip", "1.0.5", {{"big.bin", RandomBytes(5u << 20, 1)}});
    const auto before = RootDigests();
    auto* main = StartMain();
    auto* popup = engine::GameObject::Create("PopUp");
    // Hidden at first, so finding it active later shows that the failure was reported to the
    // player.
    popup->SetActive(false);
    main->PopUpGo = popup;
    ASSERT_TRUE(PumpUntilLog("Zip--解压失败："));
    Pump([] { return false; }, 0.2);
    EXPECT_TRUE(LogHas("bytes free (a patch leaves")) << ::testing::PrintToString(log->Texts());
    EXPECT_TRUE(popup->ActiveSelf());
    auto after = RootDigests();
    // These two markers were not there when the first digests were taken; both must be present,
    // and they are then left out of the comparison.
    EXPECT_EQ(after.erase("CopyResEndFile.json") + after.erase("EndFile"), 2u); // written by StartMain
    EXPECT_EQ(after, before);
    // The refused archive is deleted, which also gives its space back to the next attempt.
    EXPECT_TRUE(fs::is_empty(Temp()));
    engine::Object::DestroyImmediate(main->gameObject());
    engine::Object::DestroyImmediate(popup);

    // The same version with 1 MiB of content: archive and unpacked copy together stay well under
    // the 8 MiB.
    AddPatch("p105.zip", "1.0.5", {{"big.bin", RandomBytes(1u << 20, 1)}});
    HotLoadManager::Reset();
    log->Clear();
    StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.5"})");
}

// Versions are compared on the device too, whatever the server lists. An equal version counts as
// not newer, so 1.0.5 is skipped just like 1.0.4.
TEST_F(LauncherTest, PatchesNotNewerThanTheLocalVersionAreSkipped) {
    SetLocalVersion("1.0.5");
    AddPatch("p104.zip", "1.0.4", {{"a.txt", "older"}});
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "same"}});
    // The list is made as if for a device at 1.0.0, so that it contains both patches although this
    // one is at 1.0.5.
    server->SetFaults({.listBody = server->PatchListJson("1.0.0")});
    StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_TRUE(log->Contains("patch 1.0.4 is not newer than the local version 1.0.5; skipped"));
    EXPECT_TRUE(log->Contains("patch 1.0.5 is not newer than the local version 1.0.5; skipped"));
    EXPECT_TRUE(FileRequests("HEAD").empty());
    EXPECT_FALSE(fs::exists(Res() / "a.txt"));
}

// A record equal to the local version belongs to a patch that is already in place, so the folder
// can be emptied even though the server lists nothing new.
TEST_F(LauncherTest, LeftoversOfAnAppliedPatchAreClearedAtTheCheck) {
    // Killed after version.json was replaced, before tempPath was emptied.
    SetLocalVersion("1.0.5");
    WriteAll(Temp() / "breakpointVersion.json", R"({"version":"1.0.5"})");
    // Random bytes, so an attempt to unpack the file would fail and the hand-over would not be
    // reached.
    WriteAll(Temp() / "p105.zip", RandomBytes(100000, 3));
    StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_TRUE(fs::is_empty(Temp()));
}

// The delay doubles from 1 to 2 to 4 seconds, which puts the tries at 0, 1, 3 and 7; the next
// would come 8 seconds later, at 15, outside the ten seconds watched here.
TEST_F(LauncherTest, FailingHeadIsRetriedWithAGrowingDelay) {
    SetLocalVersion("1.0.4");
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "x"}});
    // The list is fixed as text before the archive is deleted, so the server goes on naming a file
    // that it no longer has.
    server->SetFaults({.listBody = server->PatchListJson("1.0.4")});
    fs::remove(root / "server" / "p105.zip"); // every HEAD answers 404
    StartMain();
    ASSERT_TRUE(PumpUntilLog("next try in 1 s"));
    // Ten seconds of frames: tries at 0, 1, 3 and 7 s, not one a frame.
    int frames = 0;
    // The condition is used as a frame counter: it is evaluated as the frames go by and ends the
    // pump after 600 of them.
    Pump([&] { return ++frames > 600; });
    const size_t heads = FileRequests("HEAD").size();
    EXPECT_GE(heads, 4u);
    // The upper bound leaves room for one more try; a loop that asked on each frame would be in
    // the hundreds.
    EXPECT_LE(heads, 5u);
    EXPECT_TRUE(LogHas("next try in 2 s"));
    EXPECT_TRUE(LogHas("next try in 4 s"));
}

// A second start during a download must not begin a second loop, as both would write to the same
// archive and the same folder.
TEST_F(LauncherTest, ASecondStartWhileUpdatingIsIgnored) {
    SetLocalVersion("1.0.4");
    AddPatch("p105.zip", "1.0.5", {{"a.bin", RandomBytes(2'000'000, 4)}});
    // At this rate the 2,000,000 bytes take long enough that the second start falls into the
    // running download.
    server->SetFaults({.rateLimit = 4'000'000});
    auto* main = StartMain();
    ASSERT_TRUE(PumpUntilLog("正在下载补丁1/1"));
    main->waitStart();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_TRUE(log->Contains("the update is already running; this start is ignored"));
    EXPECT_EQ(log->Count("正在下载补丁1/1"), 1u);
    // Counts by the beginning of the line because the rest of it holds a measured time; each match
    // adds one.
    size_t unpacks = 0;
    for (const auto& line : log->Texts())
        unpacks += line.starts_with("Zip--解压耗时：");
    EXPECT_EQ(unpacks, 1u);
    EXPECT_EQ(fs::file_size(Res() / "a.bin"), 2'000'000u);
}

} // namespace
} // namespace launcher::testing
