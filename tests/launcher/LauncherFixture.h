// Fixture pieces of the launcher suites: temporary persistent/packaged folders, the
// patch server on 127.0.0.1, patch archives of exact sizes, and frame pumping that
// holds the manual clock still while a transfer is on the wire.
#pragma once

#include "apps/kestrel-patchd/PatchServer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/net/RangedDownload.h"
#include "engine/net/WebRequest.h"
#include "launcher/Main.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "launcher/update/PatchFileList.h"
#include "launcher/update/PatchSignature.h"
#include "tests/engine/core/TestEngine.h"
#include "tests/support/TempDir.h"

#include <openssl/evp.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

namespace launcher::testing {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

inline std::string Md5(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), digest, &n, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned i = 0; i < n; ++i)
        hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

inline std::string RandomBytes(size_t n, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::string s(n, '\0');
    for (size_t i = 0; i + 8 <= n; i += 8) {
        const uint64_t v = rng();
        std::memcpy(&s[i], &v, 8);
    }
    return s;
}

// A zip of the given entries (stored, so the size is exact); with exactSize the last
// entry is padded so the archive has exactly that many bytes.
inline void MakeZip(const fs::path& path, std::vector<std::pair<std::string, std::string>> entries,
                    uint64_t exactSize = 0) {
    auto build = [&] {
        fs::create_directories(path.parent_path());
        int err = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        for (auto& [name, data] : entries) {
            zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
            const zip_int64_t i = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
        }
        zip_close(z);
    };
    build();
    if (exactSize == 0)
        return;
    const uint64_t size = fs::file_size(path);
    auto& last = entries.back().second;
    last.resize(last.size() + (exactSize - size), 'p');
    build();
}

class LauncherTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (std::getenv("KESTREL_TEST_LOG"))
            engine::Log::SetStderrEnabled(true);
        fs::create_directories(root / "persistent");
        fs::create_directories(root / "packaged" / "res");
        fs::create_directories(root / "server");
        engine::Paths::Configure(
            {(root / "persistent").string(), (root / "packaged").string(), (root / "data").string()});
        server = std::make_unique<kestrel::patchd::PatchServer>(
            kestrel::patchd::PatchServerOptions{.root = (root / "server").string()});
        server->Start();
        DataManager::ResetToDefaults();
        DataManager::CurConnectType = DataManager::ConnectType::Develop;
        DataManager::endpoints().testHost1 = fmt::format("127.0.0.1:{}", server->Port());
        DataManager::endpoints().channelBase = "ch/1111";
        DataManager::endpoints().appVersion = "1.0.0";
        CoolFramework::HotLoadManager::Reset();
        Main::usePackageArchive = false;
    }
    void TearDown() override {
        EngineTest::TearDown(); // destroys Main and its requests before the server goes
        server.reset();
        DataManager::ResetToDefaults();
    }

    fs::path Res() const { return root / "persistent" / "ABResources"; }
    fs::path Temp() const { return Res() / "tempPath"; }

    // A patch archive in the server folder carrying version.json and the given files;
    // with listSigner set, also their file list signed by that private key (not with
    // exactSize, whose padding comes after the list).
    std::string AddPatch(const std::string& name, const std::string& version,
                         std::vector<std::pair<std::string, std::string>> files, uint64_t exactSize = 0) {
        files.insert(files.begin(), {"version.json", fmt::format(R"({{"version":"{}"}})", version)});
        if (!listSigner.empty()) {
            namespace FL = CoolFramework::PatchFileList;
            FL::FileList list{.version = version, .files = {}};
            // Names that leave the root are refused before the list is read.
            for (const auto& [entry, data] : files)
                if (entry.back() != '/' && entry.find("..") == std::string::npos)
                    list.files[fs::path(entry).lexically_normal().string()] =
                        CoolFramework::PatchSignature::Digest(data.data(), data.size());
            const std::string text = FL::ToJson(list);
            files.insert(files.begin(),
                         {{FL::kListEntry, text}, {FL::kSignatureEntry, FL::Sign(listSigner, text)}});
        }
        MakeZip(root / "server" / name, std::move(files), exactSize);
        return ReadAll(root / "server" / name);
    }
    std::string listSigner; // private key PEM

    void SetLocalVersion(const std::string& version) {
        WriteAll(Res() / "version.json", fmt::format(R"({{"version":"{}"}})", version));
    }

    // Main on a bare object; the packaged copy is marked done so the chain goes
    // straight to the patch check.
    Main* StartMain() {
        WriteAll(Res() / "CopyResEndFile.json", "{}");
        WriteAll(Res() / "EndFile", "");
        auto* go = engine::GameObject::Create("Main");
        return go->AddComponent<Main>();
    }

    // Steps frames until pred holds. The clock stands still while any request is on the
    // wire, so real transfer time never looks like a stall to the watchdog; a stall
    // test moves the clock itself with Frame(seconds).
    bool Pump(const std::function<bool()>& pred, double seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            const bool onWire = engine::WebRequest::InFlight() > 0;
            Frame(onWire ? 0.0 : 1.0 / 60);
            if (onWire)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Waits for a log line that contains text (several lines end in a path or a number).
    bool PumpUntilLog(const std::string& text, double seconds = 60) {
        return Pump([&] { return LogHas(text); }, seconds);
    }
    bool LogHas(const std::string& text) const {
        for (const auto& line : log->Texts())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Every file (with its MD5) and folder of the resource root but the download folder:
    // what an unpack that did not happen must leave exactly as it was.
    std::map<std::string, std::string> RootDigests() const {
        std::map<std::string, std::string> out;
        for (auto it = fs::recursive_directory_iterator(Res()); it != fs::recursive_directory_iterator();
             ++it) {
            const std::string name = fs::relative(it->path(), Res()).string();
            if (name == "tempPath") {
                it.disable_recursion_pending();
                continue;
            }
            out[name] = it->is_directory() ? "folder" : Md5(ReadAll(it->path()));
        }
        return out;
    }

    std::vector<kestrel::patchd::PatchServerRequest> FileRequests(const std::string& method) const {
        std::vector<kestrel::patchd::PatchServerRequest> out;
        for (auto& r : server->Requests())
            if (r.method == method && r.target.rfind("/files/", 0) == 0)
                out.push_back(r);
        return out;
    }
    std::vector<std::string> ListQueries() const {
        std::vector<std::string> out;
        for (auto& r : server->Requests())
            if (r.method == "GET" && r.target.find("/patches?") != std::string::npos)
                out.push_back(r.target.substr(r.target.find('?')));
        return out;
    }

    kestrel::test::TempDir root{"launcher"};
    std::unique_ptr<kestrel::patchd::PatchServer> server;
};

} // namespace launcher::testing
