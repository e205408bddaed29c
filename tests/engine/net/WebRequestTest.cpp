// Web requests against local files, zip-packed packages and (with the patch server)
// HTTP: bodies, handlers, headers, abort and the partial receive limit.
#include "engine/net/WebRequest.h"

#include "tests/engine/core/TestEngine.h"
#include "tests/support/TempDir.h"

#include "engine/core/GameObject.h"

#include <zip.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

class WebRequestTest : public engine::testing::EngineTest {
protected:
    // Steps frames until the request is done (network completions arrive between frames).
    void Wait(const std::shared_ptr<engine::WebRequest>& r) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!r->IsDone() && std::chrono::steady_clock::now() < deadline) {
            Frame();
            std::this_thread::yield();
        }
        ASSERT_TRUE(r->IsDone()) << r->Url();
    }
    void WriteFile(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string ReadFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    kestrel::test::TempDir dir{"webrequest"};
};

TEST_F(WebRequestTest, LocalPathAndFileUrlDeliverTheBody) {
    WriteFile(dir / "a b.txt", "hello");
    // The same file under two names: a plain path keeps its space as it is, while the URL form has
    // it escaped as %20 and must be decoded.
    for (const std::string& url : {(dir / "a b.txt").string(), "file://" + (dir / "a%20b.txt").string()}) {
        auto r = engine::WebRequest::Get(url)->Send();
        EXPECT_FALSE(r->IsDone()) << "completion reaches the main thread at a later frame";
        Wait(r);
        EXPECT_EQ(r->Result(), engine::WebRequestResult::Success) << url << r->Error();
        EXPECT_EQ(r->Text(), "hello");
        EXPECT_EQ(r->DownloadedBytes(), 5u);
    }
}

TEST_F(WebRequestTest, MissingLocalFileIsAConnectionErrorWithNoBody) {
    auto r = engine::WebRequest::Get((dir / "missing.txt").string())->Send();
    Wait(r);
    EXPECT_EQ(r->Result(), engine::WebRequestResult::ConnectionError);
    // The error text has to name the file.
    EXPECT_NE(r->Error().find("missing.txt"), std::string::npos);
    EXPECT_TRUE(r->Data().empty());
}

TEST_F(WebRequestTest, PackageEntriesReadFromTheZip) {
    const fs::path apk = dir / "base.apk";
    int err = 0;
    zip_t* z = zip_open(apk.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    static const char manifest[] = R"({"Assets":{"/a.txt":{}}})";
    // The size leaves out the terminating zero of the literal. The last argument of
    // zip_source_buffer, 0, means libzip does not free the buffer, which it reads only at
    // zip_close; the array must stay valid until then.
    zip_file_add(z, "assets/res/manifest.json", zip_source_buffer(z, manifest, sizeof manifest - 1, 0),
                 ZIP_FL_ENC_UTF_8);
    // The archive is written to disk here, so the requests below must come after it.
    ASSERT_EQ(zip_close(z), 0);

    // The part before "!" is the zip on disk, the part after it the entry inside. Both requests
    // are sent before either is waited for, so they are pending together.
    auto ok = engine::WebRequest::Get("jar:file://" + apk.string() + "!/assets/res/manifest.json")->Send();
    auto missing = engine::WebRequest::Get("jar:file://" + apk.string() + "!/assets/res/none.txt")->Send();
    Wait(ok);
    Wait(missing);
    EXPECT_EQ(ok->Result(), engine::WebRequestResult::Success) << ok->Error();
    EXPECT_EQ(ok->Text(), manifest);
    // An entry missing from the package is reported in the same way as a missing local file.
    EXPECT_EQ(missing->Result(), engine::WebRequestResult::ConnectionError);
}

TEST_F(WebRequestTest, ReplacingFileHandlerKeepsTheOldFileWhenTheReadFails) {
    WriteFile(dir / "src.bin", "new body");
    WriteFile(dir / "dst.bin", "old body");
    auto ok = engine::WebRequest::Get((dir / "src.bin").string());
    // With false the handler replaces the target; the tests that pass true continue an existing
    // file.
    ok->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>((dir / "dst.bin").string(), false));
    Wait(ok->Send());
    EXPECT_EQ(ReadFile(dir / "dst.bin"), "new body");

    auto bad = engine::WebRequest::Get((dir / "nothing.bin").string());
    bad->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>((dir / "dst.bin").string(), false));
    Wait(bad->Send());
    EXPECT_NE(bad->Result(), engine::WebRequestResult::Success);
    // The failed request leaves the body written by the first one in place, and no ".part" file
    // stays behind.
    EXPECT_EQ(ReadFile(dir / "dst.bin"), "new body");
    EXPECT_FALSE(fs::exists(dir / "dst.bin.part"));
}

TEST_F(WebRequestTest, HeadOfALocalFileGivesItsLength) {
    WriteFile(dir / "f.bin", std::string(1234, 'x'));
    auto r = engine::WebRequest::Head((dir / "f.bin").string())->Send();
    Wait(r);
    EXPECT_EQ(r->Result(), engine::WebRequestResult::Success);
    // No server is involved, so the request itself supplies this header from the file's size.
    EXPECT_EQ(r->GetResponseHeader("Content-Length"), "1234");
    EXPECT_TRUE(r->Data().empty());
}

TEST_F(WebRequestTest, AwaitableFromATask) {
    WriteFile(dir / "t.txt", "task body");
    std::string seen;
    struct Host : engine::Behaviour {};
    auto* go = engine::GameObject::Create("host");
    auto* host = go->AddComponent<Host>();
    // The lambda captures nothing on purpose: the lambda object dies at the end of this statement,
    // while its coroutine runs on in later frames. Parameters are copied into the coroutine frame,
    // so the URL and the pointer stay valid. The string pointed to must outlive the task.
    host->StartTask([](std::string url, std::string* out) -> engine::Task {
        auto r = engine::WebRequest::Get(url)->Send();
        co_await engine::WaitFor(r);
        *out = r->Text();
    }((dir / "t.txt").string(), &seen));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The task resumes only as frames run, and a non-empty string is the sign that it got past its
    // await.
    while (seen.empty() && std::chrono::steady_clock::now() < deadline)
        Frame();
    EXPECT_EQ(seen, "task body");
}

} // namespace

// HTTP against the patch server on 127.0.0.1.
#include "apps/kestrel-patchd/PatchServer.h"

namespace {

class HttpRequestTest : public WebRequestTest {
protected:
    void SetUp() override {
        WebRequestTest::SetUp();
        body = std::string(3'000'000, '\0');
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(i * 131 + (i >> 9));
        int err = 0;
        zip_t* z = zip_open((dir / "p.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        static const char version[] = R"({"version":"1.0.5"})";
        zip_file_add(z, "version.json", zip_source_buffer(z, version, sizeof version - 1, 0), 0);
        const zip_int64_t i = zip_file_add(z, "a.bin", zip_source_buffer(z, body.data(), body.size(), 0), 0);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
        zip_close(z);
        archive = ReadFile(dir / "p.zip");
        server = std::make_unique<kestrel::patchd::PatchServer>(
            kestrel::patchd::PatchServerOptions{.root = dir.path().string()});
        server->Start();
        url = server->BaseUrl() + "/files/p.zip";
    }
    void TearDown() override {
        server.reset();
        WebRequestTest::TearDown();
    }
    std::string body, archive, url;
    std::unique_ptr<kestrel::patchd::PatchServer> server;
};

TEST_F(HttpRequestTest, HeadGetAndRangedAppend) {
    auto head = engine::WebRequest::Head(url)->Send();
    Wait(head);
    EXPECT_EQ(head->Result(), engine::WebRequestResult::Success);
    // Asked for in lower case here and in mixed case elsewhere: header names are matched without
    // regard to case.
    EXPECT_EQ(head->GetResponseHeader("content-length"), std::to_string(archive.size()));

    const fs::path out = dir / "out.zip";
    // The first 5000 bytes are already in place, and the range below asks for the rest. The
    // handler opened with true appends to them.
    WriteFile(out, archive.substr(0, 5000));
    auto get = engine::WebRequest::Get(url);
    get->SetRequestHeader("Range", "bytes=5000-");
    get->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(out.string(), true));
    Wait(get->Send());
    EXPECT_EQ(get->Result(), engine::WebRequestResult::Success) << get->Error();
    EXPECT_EQ(get->ResponseCode(), 206);
    // The last position in a content range is inclusive, hence size minus one, followed by the
    // full size.
    EXPECT_EQ(get->GetResponseHeader("Content-Range"),
              fmt::format("bytes 5000-{}/{}", archive.size() - 1, archive.size()));
    // Counts what this answer brought, not the 5000 bytes already in the file.
    EXPECT_EQ(get->DownloadedBytes(), archive.size() - 5000);
    EXPECT_TRUE(ReadFile(out) == archive);
}

// The 404 answer may carry a body of its own. Appended to the file, it would corrupt a partial
// download that could still be continued.
TEST_F(HttpRequestTest, ErrorAnswerNeverReachesTheFile) {
    const fs::path out = dir / "out.zip";
    WriteFile(out, "partial");
    auto get = engine::WebRequest::Get(server->BaseUrl() + "/files/missing.zip");
    get->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(out.string(), true));
    Wait(get->Send());
    EXPECT_EQ(get->Result(), engine::WebRequestResult::ProtocolError);
    EXPECT_EQ(get->ResponseCode(), 404);
    EXPECT_EQ(get->Error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(ReadFile(out), "partial");
}

TEST_F(HttpRequestTest, FullAnswerToARangedRequestRestartsTheFile) {
    // The server answers with the whole file and status 200. Appending that would leave the 7000
    // junk bytes in front, so the handler has to start the file afresh even though it was opened
    // to append.
    server->SetFaults({.ignoreRange = true});
    const fs::path out = dir / "out.zip";
    WriteFile(out, std::string(7000, 'j'));
    auto get = engine::WebRequest::Get(url);
    get->SetRequestHeader("Range", "bytes=7000-");
    get->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(out.string(), true));
    get->SetPartialReceiveLimit(1000); // never applies to a full answer
    Wait(get->Send());
    EXPECT_EQ(get->ResponseCode(), 200);
    EXPECT_TRUE(ReadFile(out) == archive);
}

TEST_F(HttpRequestTest, PartialLimitPausesAndAbortStopsWrites) {
    const fs::path out = dir / "out.zip";
    auto get = engine::WebRequest::Get(url);
    get->SetRequestHeader("Range", "bytes=0-");
    get->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(out.string(), true));
    get->SetPartialReceiveLimit(1'000'000);
    get->Send();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!get->ReachedPartialLimit() && std::chrono::steady_clock::now() < deadline)
        Frame();
    ASSERT_TRUE(get->ReachedPartialLimit());
    // Reaching the limit pauses the request but does not finish it: it still has to be aborted.
    EXPECT_FALSE(get->IsDone());
    EXPECT_EQ(get->DownloadedBytes(), 1'000'000u);
    get->Abort();
    EXPECT_TRUE(get->IsDone());
    EXPECT_EQ(get->Error(), "Request aborted");
    // Exactly the limit, although data arrives in blocks of other sizes: nothing beyond it is
    // written.
    EXPECT_EQ(fs::file_size(out), 1'000'000u);
    // The next request on the same thread still runs.
    auto head = engine::WebRequest::Head(url)->Send();
    Wait(head);
    EXPECT_EQ(head->Result(), engine::WebRequestResult::Success);
    // Checked again after another request has run, so a late write by the aborted one would show.
    EXPECT_EQ(fs::file_size(out), 1'000'000u);
}

TEST_F(HttpRequestTest, PartialLimitWithSlackFlowsOnThenPauses) {
    const fs::path out = dir / "out.zip";
    auto get = engine::WebRequest::Get(url);
    get->SetRequestHeader("Range", "bytes=0-");
    get->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(out.string(), true));
    // The flag comes at 1,000,000 bytes, but data flows on through the slack and stops at
    // 1,500,000.
    get->SetPartialReceiveLimit(1'000'000, 500'000);
    get->Send();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for the byte count and not for the flag, which can already be set at 1,000,000 while
    // the slack is still filling.
    while (get->DownloadedBytes() < 1'500'000 && std::chrono::steady_clock::now() < deadline)
        Frame();
    EXPECT_TRUE(get->ReachedPartialLimit());
    EXPECT_FALSE(get->IsDone());
    EXPECT_EQ(get->DownloadedBytes(), 1'500'000u);
    get->Abort();
    EXPECT_EQ(fs::file_size(out), 1'500'000u);
    EXPECT_TRUE(ReadFile(out) == archive.substr(0, 1'500'000));
}

// The body's last bytes go out in one batch when the answer ends: a batch that cannot
// be written fails the request instead of passing for a success.
TEST_F(HttpRequestTest, LastBatchThatCannotBeWrittenFailsTheRequest) {
    const fs::path out = dir / "out.zip";
    WriteFile(out, archive.substr(0, archive.size() - 100'000));
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. When it
    // is ignored, the write fails with an error the request can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // The file starts 100,000 bytes short of the archive and may grow by 50,000, so the rest of
    // the answer cannot fit. Only the soft limit is lowered; the hard limit stays as it was, which
    // allows it to be raised again.
    limited.rlim_cur = archive.size() - 50'000;
    setrlimit(RLIMIT_FSIZE, &limited);
    auto get = engine::WebRequest::Get(url);
    get->SetRequestHeader("Range", fmt::format("bytes={}-", archive.size() - 100'000));
    get->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(out.string(), true));
    get->Send();
    Wait(get);
    // The limit applies to the whole process, so it is restored before the checks. A timeout in
    // Wait does not skip this, since its ASSERT leaves only Wait.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(get->Result(), engine::WebRequestResult::DataProcessingError);
    EXPECT_EQ(get->Error(), fmt::format("cannot write {}: File too large", out.string()));
    EXPECT_LE(fs::file_size(out), archive.size() - 50'000);
    // Whatever was written before the failure is still a correct beginning of the archive.
    EXPECT_TRUE(archive.starts_with(ReadFile(out)));
}

TEST_F(HttpRequestTest, PostSendsBodyAndHeaders) {
    auto post = engine::WebRequest::Post(server->BaseUrl() + "/ch/patches",
                                         R"({"url":"u","size":1.0,"cost":2})", "application/json");
    Wait(post->Send());
    EXPECT_EQ(post->Result(), engine::WebRequestResult::Success) << post->Error();
    // The body arrives exactly as sent: 1.0 stays 1.0, with no reformatting on the way.
    EXPECT_EQ(server->Reports(), std::vector<std::string>{R"({"url":"u","size":1.0,"cost":2})"});
    EXPECT_EQ(post->Text(), R"({"code":0,"desc":""})");
}

TEST_F(HttpRequestTest, RefusedConnectionIsAConnectionError) {
    // The address is copied first, because the server pointer is null after the reset. The request
    // then goes to a port where this server no longer listens.
    const std::string dead = server->BaseUrl() + "/files/p.zip";
    server.reset();
    auto get = engine::WebRequest::Get(dead);
    get->SetTimeout(5);
    Wait(get->Send());
    EXPECT_EQ(get->Result(), engine::WebRequestResult::ConnectionError);
    EXPECT_FALSE(get->Error().empty());
}

} // namespace
