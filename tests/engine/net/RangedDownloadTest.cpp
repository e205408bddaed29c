// Ranged downloads against the patch server on 127.0.0.1: the HEAD and ranged GET of
// every request chained by the network thread without a frame in between, the cut and
// its slack, and each way the chain ends.
#include "engine/net/RangedDownload.h"

#include "apps/kestrel-patchd/PatchServer.h"
#include "tests/engine/core/TestEngine.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Stop = engine::RangedDownload::StopReason;

class RangedDownloadTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directories(dir / "server");
        archive.resize(3'000'000);
        for (size_t i = 0; i < archive.size(); ++i)
            archive[i] = static_cast<char>(i * 131 + (i >> 9));
        std::ofstream(dir / "server" / "p.zip", std::ios::binary) << archive;
        server = std::make_unique<kestrel::patchd::PatchServer>(
            kestrel::patchd::PatchServerOptions{.root = (dir / "server").string()});
        server->Start();
        url = server->BaseUrl() + "/files/p.zip";
        out = (dir / "out.zip").string();
    }
    void TearDown() override {
        EngineTest::TearDown();
        server.reset();
    }
    void Wait(const std::shared_ptr<engine::RangedDownload>& d) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!d->IsDone() && std::chrono::steady_clock::now() < deadline) {
            Frame();
            std::this_thread::yield();
        }
        ASSERT_TRUE(d->IsDone());
    }
    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // "HEAD", "GET bytes=N-", ... as the server saw them.
    std::vector<std::string> Seen() const {
        std::vector<std::string> seen;
        for (const auto& r : server->Requests())
            seen.push_back(r.method == "GET" ? "GET " + r.range : r.method);
        return seen;
    }

    kestrel::test::TempDir dir{"ranged"};
    std::string archive, url, out;
    std::unique_ptr<kestrel::patchd::PatchServer> server;
};

TEST_F(RangedDownloadTest, NetworkThreadChainsEveryCutWithoutAFrame) {
    struct Case {
        const char* name;
        uint64_t lead;
    };
    for (const Case c : {Case{"HEAD at the cut", 0}, Case{"HEAD before the cut", 300'000}}) {
        SCOPED_TRACE(c.name);
        // Without this the second case would find the complete file of the first and end after a
        // single HEAD.
        fs::remove(out);
        server->ClearRequests();
        auto d =
            engine::RangedDownload::Start(url, out, {.cut = 1'000'000, .slack = 300'000, .lead = c.lead});
        EXPECT_EQ(engine::WebRequest::InFlight(), 1);
        // No frame runs: the last GET comes and ends all the same.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The file may not exist yet. With an error code, file_size then returns its maximum value
        // instead of throwing, which differs from the archive size and keeps the loop going.
        std::error_code ec;
        while (fs::file_size(out, ec) != archive.size() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Taken before the first frame runs, so these requests can only come from the network
        // thread.
        const auto seen = Seen();
        // Two cuts of at most 1,300,000 bytes reach 2,600,000 of the 3,000,000, so at least a
        // third request is needed: three pairs of HEAD and GET.
        ASSERT_GE(seen.size(), 6u);
        EXPECT_FALSE(d->IsDone()); // what the main thread learns, it learns at a frame
        Wait(d);
        EXPECT_EQ(d->Stop(), Stop::GetEnded);
        EXPECT_EQ(d->Result(), engine::WebRequestResult::Success) << d->Error();
        EXPECT_EQ(d->ResponseCode(), 206);
        EXPECT_TRUE(Read(out) == archive);
        EXPECT_EQ(engine::WebRequest::InFlight(), 0);

        // Per request a HEAD, then a GET from the file's length; each cut between the cut
        // and its slack.
        const auto o = d->Observe();
        ASSERT_EQ(Seen().size(), 2 * o.requests);
        // The last request runs to its end instead of being cut, hence one cut fewer than
        // requests.
        EXPECT_EQ(o.cuts, static_cast<int>(o.requests) - 1);
        EXPECT_EQ(o.allBytes, archive.size());
        uint64_t previous = 0;
        for (size_t i = 0; i < o.requests; ++i) {
            SCOPED_TRACE(i);
            const auto r = d->RequestAt(i);
            EXPECT_EQ(Seen()[2 * i], "HEAD");
            EXPECT_EQ(Seen()[2 * i + 1], fmt::format("GET bytes={}-", r.have));
            EXPECT_EQ(r.total, archive.size());
            EXPECT_TRUE(r.sent);
            if (i > 0) {
                // The distance between two starting offsets is what the earlier request delivered:
                // at least the cut, at most cut plus slack.
                EXPECT_GE(r.have, previous + 1'000'000);
                EXPECT_LE(r.have, previous + 1'300'000);
            }
            previous = r.have;
        }
        // This counter covers the latest request alone, while allBytes covers the chain. If the
        // last GET started at 2,100,000, it would be 900,000.
        EXPECT_EQ(o.bytes, archive.size() - o.latest.have);
    }
}

TEST_F(RangedDownloadTest, EachWayTheChainEnds) {
    struct Case {
        const char* name;
        kestrel::patchd::PatchFaults faults;
        std::string onStorage; // the file before; "-" for a path that cannot be created
        uint64_t cut;
        Stop stop;
        engine::WebRequestResult result;
        std::vector<std::string> seen;
        // The start of the expected error text. Null is for errors whose wording is not fixed,
        // where some text is enough.
        const char* error;
    };
    const std::string all = std::to_string(archive.size());
    // For the slack case the numbers are: the cut at 2,900,000 plus 300,000 of slack reaches past
    // the end at 3,000,000, so the request is left to finish.
    const Case cases[] = {
        {"complete on storage",
         {},
         archive,
         1'000'000,
         Stop::Complete,
         engine::WebRequestResult::Success,
         {"HEAD"},
         ""},
        // A full answer has no range to continue from: never cut, and it replaces the junk.
        {"range ignored",
         {.ignoreRange = true},
         std::string(7000, 'j'),
         1'000'000,
         Stop::GetEnded,
         engine::WebRequestResult::Success,
         {"HEAD", "GET bytes=7000-"},
         ""},
        // It would end within the slack: no cut, and no HEAD sent for one.
        {"ends within the slack",
         {},
         "",
         archive.size() - 100'000,
         Stop::GetEnded,
         engine::WebRequestResult::Success,
         {"HEAD", "GET bytes=0-"},
         ""},
        {"no length",
         {.noContentLength = true},
         "",
         1'000'000,
         Stop::NoLength,
         engine::WebRequestResult::Success,
         {"HEAD"},
         ""},
        {"dropped",
         {.dropAfter = 500'000, .times = 1},
         "",
         1'000'000,
         Stop::GetEnded,
         engine::WebRequestResult::ConnectionError,
         {"HEAD", "GET bytes=0-"},
         nullptr},
        {"file cannot be created",
         {},
         "-",
         1'000'000,
         Stop::FileError,
         engine::WebRequestResult::DataProcessingError,
         {"HEAD"},
         "cannot create "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the faults of the previous case, so none carries over.
        server->SetFaults(c.faults);
        server->ClearRequests();
        std::string path = out;
        // An empty onStorage means no file at all, not an empty one, so the leftover of the
        // previous case has to go.
        fs::remove(out);
        // The "missing" directory is never created, so opening a file in it fails.
        if (c.onStorage == "-")
            path = (dir / "missing" / "out.zip").string();
        else if (!c.onStorage.empty())
            std::ofstream(out, std::ios::binary) << c.onStorage;
        auto d = engine::RangedDownload::Start(url, path, {.cut = c.cut, .slack = 300'000});
        Wait(d);
        EXPECT_EQ(d->Stop(), c.stop);
        EXPECT_EQ(d->Result(), c.result) << d->Error();
        if (c.error)
            EXPECT_TRUE(d->Error().starts_with(c.error)) << d->Error();
        else
            EXPECT_FALSE(d->Error().empty());
        EXPECT_EQ(Seen(), c.seen);
        EXPECT_EQ(d->Observe().cuts, 0);
        // The result alone does not prove a whole file: the case without a length also ends in
        // Success, after just a HEAD.
        if (c.stop == Stop::Complete ||
            (c.stop == Stop::GetEnded && c.result == engine::WebRequestResult::Success)) {
            EXPECT_TRUE(Read(out) == archive);
        }
        // Bytes that arrived before the connection dropped stay in the file, as a correct
        // beginning of the archive.
        if (c.faults.dropAfter) {
            EXPECT_EQ(fs::file_size(out), c.faults.dropAfter);
            EXPECT_TRUE(Read(out) == archive.substr(0, c.faults.dropAfter));
        }
        EXPECT_EQ(engine::WebRequest::InFlight(), 0);
    }

    // A failed HEAD ends the chain before a GET is sent, and its status line becomes the error.
    server->SetFaults({});
    server->ClearRequests();
    auto missing = engine::RangedDownload::Start(server->BaseUrl() + "/files/none.zip", out, {});
    Wait(missing);
    EXPECT_EQ(missing->Stop(), Stop::HeadFailed);
    EXPECT_EQ(missing->Error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(Seen(), std::vector<std::string>{"HEAD"});
}

TEST_F(RangedDownloadTest, AbortStopsTheChainAndItsWrites) {
    server->SetFaults({.rateLimit = 2'000'000});
    // With cuts after 200,000 to 250,000 bytes, the archive takes at least twelve requests, so the
    // chain is far from its end after the first cut.
    auto d = engine::RangedDownload::Start(url, out, {.cut = 200'000, .slack = 50'000});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (d->Observe().cuts < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(d->Observe().cuts, 1);
    // Abort takes effect at once: the checks below pass without a frame in between.
    d->Abort();
    EXPECT_TRUE(d->IsDone());
    EXPECT_EQ(d->Stop(), Stop::Aborted);
    EXPECT_EQ(d->Error(), "Request aborted");
    EXPECT_EQ(engine::WebRequest::InFlight(), 0);
    // Read straight after the abort and compared again at the end, so a late write by the network
    // thread would show.
    const uint64_t size = fs::file_size(out);
    // A request already on the wire may still reach the server; none goes out after.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const size_t requests = server->Requests().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Frames run as well, so a follow-up waiting for the main thread would also get its chance to
    // show.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(fs::file_size(out), size);
    EXPECT_EQ(server->Requests().size(), requests);
    EXPECT_TRUE(Read(out) == archive.substr(0, size));
}

} // namespace
