// The patch loop with deltas, against the patch server on 127.0.0.1: a listed delta that
// applies to the installed version is fetched instead of the full patch (signed, resumed
// like one); a file changed on the device, a damaged or lying delta, or a delta listed
// for another version is refused with one line naming the patch and the file, leaves the
// resource root exactly as it was, and the full patch is fetched instead. The journal of
// an unpack with removals, cut short, is finished by the next start.
#include "launcher/update/DeltaPatch.h"
#include "launcher/update/PatchArchive.h"
#include "launcher/update/PatchFileList.h"
#include "launcher/update/PatchSignature.h"
#include "launcher/update/UpdateChain.h"

#include "engine/core/Behaviour.h"
#include "tests/launcher/LauncherFixture.h"

namespace launcher::testing {
namespace {

using CoolFramework::DeltaEntry;
using CoolFramework::DeltaManifest;
using CoolFramework::DeltaPatch;
using CoolFramework::HotLoadManager;
using CoolFramework::UpdateChain;
namespace PS = CoolFramework::PatchSignature;
namespace FL = CoolFramework::PatchFileList;

class ChainOwner : public engine::Behaviour {
public:
    std::function<void()> everyFrame;
    void Update() override {
        if (everyFrame)
            everyFrame();
    }
};

std::string Sha(const std::string& s) {
    return PS::Digest(s.data(), s.size());
}

// Every file of a folder with its digest.
std::map<std::string, std::string> RootDigestsOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out[fs::relative(e.path(), folder).string()] = e.is_directory() ? "folder" : Sha(ReadAll(e.path()));
    return out;
}

class DeltaUpdateTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        Prepare();
    }
    // The root at 1.0.4, the full patch in the server folder, the delta's parts.
    void Prepare() {
        fs::remove_all(Res());
        oldDll = RandomBytes(200'000, 7);
        newDll = oldDll;
        newDll.replace(120'000, 16, "one changed line");
        SetLocalVersion("1.0.4");
        WriteAll(Res() / HotLoadManager::dllName, oldDll);
        WriteAll(Res() / "gone.txt", "removed in 1.0.5");
        WriteAll(Res() / "kept.txt", "kept");
        // The full patch carries the changed and the new files whole.
        AddPatch("p105.zip", "1.0.5", {{HotLoadManager::dllName, newDll}, {"ui/new.ab", "new bundle"}});
        manifest = {.from = "1.0.4", .to = "1.0.5"};
        manifest.entries = {
            {.path = HotLoadManager::dllName,
             .kind = DeltaEntry::Kind::Delta,
             .base = Sha(oldDll),
             .result = Sha(newDll),
             .size = newDll.size()},
            {.path = "ui/new.ab", .kind = DeltaEntry::Kind::Whole, .result = Sha("new bundle"), .size = 10},
            {.path = "version.json",
             .kind = DeltaEntry::Kind::Whole,
             .result = Sha(R"({"version":"1.0.5"})"),
             .size = 19},
            {.path = "gone.txt", .kind = DeltaEntry::Kind::Removed, .base = Sha("removed in 1.0.5")},
        };
        frame = DeltaPatch::Encoder().Encode(oldDll, newDll);
        extraMembers.clear();
    }
    void TearDown() override {
        StopChain();
        LauncherTest::TearDown();
    }

    // The delta archive in the server folder, from manifest and frame as they are now.
    void WriteDelta() {
        std::vector<std::pair<std::string, std::string>> members{
            {"delta.json", manifest.ToJson()},
            {HotLoadManager::dllName + DeltaPatch::kPatchSuffix, frame},
            {"ui/new.ab", "new bundle"},
            {"version.json", R"({"version":"1.0.5"})"}};
        if (!listSigner.empty()) {
            const std::string text = FL::ToJson(DeltaList());
            members.push_back({FL::kListEntry, text});
            members.push_back({FL::kSignatureEntry, FL::Sign(listSigner, text)});
        }
        members.insert(members.end(), extraMembers.begin(), extraMembers.end());
        MakeZip(root / "server" / "d105.zip", members);
    }
    // The publisher's list of what the delta leaves and removes, as kestrel-pack writes it.
    FL::FileList DeltaList() const {
        FL::FileList list{.version = manifest.to, .files = {}, .removed = {}};
        for (const auto& e : manifest.entries) {
            if (e.kind == DeltaEntry::Kind::Removed)
                list.removed.insert(e.path);
            else
                list.files[e.path] = e.result;
        }
        return list;
    }
    // Both archives and their signatures, the file lists signed by key.
    void SignBoth(const PS::KeyPair& key) {
        listSigner = key.privatePem;
        AddPatch("p105.zip", "1.0.5", {{HotLoadManager::dllName, newDll}, {"ui/new.ab", "new bundle"}});
        WriteDelta();
        for (const char* name : {"p105.zip", "d105.zip"})
            WriteAll(root / "server" / (std::string(name) + ".sig"),
                     PS::Sign(key.privatePem, "1.0.5", (root / "server" / name).string()));
        publicKey = key.publicKey;
    }
    // The list: the full patch with its delta from `from`.
    void ListDelta(const std::string& from = "1.0.4") {
        const std::string base = fmt::format("http://127.0.0.1:{}/files/", server->Port());
        server->SetFaults(
            {.listBody = fmt::format(
                 R"({{"code":0,"desc":"","data":[{{"version":"1.0.5","url":"{0}p105.zip",)"
                 R"("file":"p105.zip","size":{1},"delta":{{"url":"{0}d105.zip","file":"d105.zip",)"
                 R"("size":{2},"from":"{3}"}}}}]}})",
                 base, fs::file_size(root / "server" / "p105.zip"),
                 fs::file_size(root / "server" / "d105.zip"), from)});
    }

    void StartChain() {
        fs::create_directories(Temp());
        owner = engine::GameObject::Create("Owner")->AddComponent<ChainOwner>();
        CoolFramework::UpdateEndpoints endpoints{
            .patchesUrl = fmt::format("http://127.0.0.1:{}/ch/1111/patches", server->Port()),
            .appVersion = "1.0.0",
            .patchPublicKey = publicKey,
        };
        CoolFramework::UpdatePaths paths{
            .localPath = HotLoadManager::localPath,
            .versionPath = HotLoadManager::versionPath,
            .tempPath = HotLoadManager::TempPath,
            .tempVersionPath = HotLoadManager::TempVersionPath,
        };
        CoolFramework::UpdateObserver observer{
            .upToDate = [this] { upToDate = true; },
            .failed = [this](const std::string& what) { failed = what; },
        };
        chain = std::make_shared<UpdateChain>(std::move(endpoints), std::move(paths), *clock, *owner,
                                              std::move(observer));
        owner->everyFrame = [c = chain.get()] { c->Watchdog(); };
        owner->StartTask(chain->VersionUpdateRequest(true), "VersionUpdateRequest");
    }

    std::vector<std::string> FileGets() const {
        std::vector<std::string> out;
        for (const auto& r : FileRequests("GET"))
            out.push_back(r.target);
        return out;
    }
    // The root as the full or the delta patch leaves it.
    void ExpectAtNewVersion(bool removedGone) {
        EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.5"})");
        EXPECT_EQ(ReadAll(Res() / HotLoadManager::dllName), newDll);
        EXPECT_EQ(ReadAll(Res() / "ui/new.ab"), "new bundle");
        EXPECT_EQ(ReadAll(Res() / "kept.txt"), "kept");
        EXPECT_EQ(fs::exists(Res() / "gone.txt"), !removedGone);
        EXPECT_TRUE(PS::IsTrustedAssembly(Res().string() + "/", HotLoadManager::dllName, Sha(newDll)));
        EXPECT_FALSE(fs::exists(Res() / ".kpatch-staging"));
        EXPECT_FALSE(fs::exists(Res() / ".kpatch-journal"));
    }

    // Runs the chain on the prepared folders: the delta is refused with `line` while the
    // root is exactly as it was, then the full patch brings the new version.
    void RunRefusedDelta(const std::string& line) {
        HotLoadManager::Reset();
        server->ClearRequests();
        log->Clear();
        upToDate = false;
        failed.clear();
        const auto before = RootDigests();
        StartChain();
        ASSERT_TRUE(PumpUntilLog(line)) << ::testing::PrintToString(log->Texts());
        EXPECT_EQ(RootDigests(), before);
        ASSERT_TRUE(Pump([&] { return upToDate || !failed.empty(); }));
        EXPECT_EQ(failed, "");
        ExpectAtNewVersion(false); // the full patch removes nothing
    }

    std::string oldDll, newDll, frame;
    DeltaManifest manifest;
    std::vector<std::pair<std::string, std::string>> extraMembers;
    // Ends the running chain and the owner whose frames drive it.
    void StopChain() {
        if (owner)
            engine::Object::DestroyImmediate(owner->gameObject());
        owner = nullptr;
        chain.reset();
    }

    ChainOwner* owner = nullptr;
    std::shared_ptr<UpdateChain> chain;
    std::string publicKey;
    bool upToDate = false;
    std::string failed;
};

TEST_F(DeltaUpdateTest, ASignedDeltaIsFetchedInsteadOfTheFullPatchAndApplied) {
    SignBoth(PS::GenerateKeyPair());
    ListDelta();
    StartChain();
    ASSERT_TRUE(Pump([&] { return upToDate || !failed.empty(); })) << ::testing::PrintToString(log->Texts());
    EXPECT_EQ(failed, "");
    ExpectAtNewVersion(true);
    // Its signed list is kept like a full patch's, naming the removal as such; the files it
    // replaced and removed wait for the new version's first start.
    EXPECT_EQ(FL::FromJson(ReadAll(Res() / FL::KeptListName("1.0.5"))).removed,
              std::set<std::string>{"gone.txt"});
    EXPECT_NO_THROW(FL::Verify(publicKey, ReadAll(Res() / FL::KeptListName("1.0.5")),
                               ReadAll(Res() / FL::KeptSignatureName("1.0.5"))));
    EXPECT_EQ(ReadAll(Res() / ".kpatch-previous/old/gone.txt"), "removed in 1.0.5");
    EXPECT_EQ(ReadAll(Res() / ".kpatch-previous/old" / HotLoadManager::dllName), oldDll);
    EXPECT_EQ(FileGets(), (std::vector<std::string>{"/files/d105.zip", "/files/d105.zip.sig"}));
    EXPECT_TRUE(LogHas("patch 1.0.5: the publisher's signature is good"));
    // The report names what was downloaded.
    ASSERT_EQ(server->Reports().size(), 1u);
    EXPECT_NE(server->Reports()[0].find("d105.zip"), std::string::npos) << server->Reports()[0];
}

// Whichever archive of the version is under way is continued: the delta, or the full
// patch a failed delta left to be fetched.
TEST_F(DeltaUpdateTest, APartialArchiveOfTheVersionIsResumedLikeAPatch) {
    for (const std::string name : {"d105.zip", "p105.zip"}) {
        SCOPED_TRACE(name);
        StopChain();
        Prepare();
        WriteDelta();
        ListDelta();
        HotLoadManager::Reset();
        server->ClearRequests();
        upToDate = false;
        const std::string archive = ReadAll(root / "server" / name);
        WriteAll(Temp() / name, archive.substr(0, archive.size() / 2));
        WriteAll(Temp() / "breakpointVersion.json", R"({"version":"1.0.5"})");
        StartChain();
        ASSERT_TRUE(Pump([&] { return upToDate || !failed.empty(); }));
        ExpectAtNewVersion(name == "d105.zip"); // the full patch removes nothing
        const auto gets = FileRequests("GET");
        ASSERT_EQ(gets.size(), 1u);
        EXPECT_EQ(gets[0].target, "/files/" + name);
        EXPECT_EQ(gets[0].range, fmt::format("bytes={}-", archive.size() / 2));
    }
}

TEST_F(DeltaUpdateTest, ADeltaThatCannotBeAppliedLeavesTheRootAndTheFullPatchIsFetched) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string line; // the one line naming the patch and the file
        bool deltaFetched;
        const char* from = "1.0.4"; // of the listed delta
    };
    const std::string dll = HotLoadManager::dllName;
    const Case cases[] = {
        {"a file changed on the device", [&] { WriteAll(Res() / dll, oldDll + "x"); },
         "patch 1.0.5: d105.zip: " + dll +
             " changed on this device (the installed file is not the one the delta was made against); "
             "fetching the full patch",
         true},
        {"a removed file changed on the device", [&] { WriteAll(Res() / "gone.txt", "edited"); },
         "patch 1.0.5: d105.zip: gone.txt changed on this device", true},
        {"a result digest that does not match", [&] { manifest.entries[0].result = Sha("something else"); },
         "patch 1.0.5: delta refused: d105.zip: " + dll +
             ": the result's digest does not match; fetching the full patch",
         true},
        {"a base digest that does not match", [&] { manifest.entries[0].base = Sha("another base"); },
         "patch 1.0.5: d105.zip: " + dll + " changed on this device", true},
        {"a truncated delta", [&] { frame.resize(frame.size() / 2); },
         fmt::format("patch 1.0.5: delta refused: d105.zip: {}: the delta is truncated ({} bytes)", dll,
                     frame.size() / 2),
         true},
        {"a delta that decodes past its declared size", [&] { manifest.entries[0].size = newDll.size() - 1; },
         fmt::format("patch 1.0.5: delta refused: d105.zip: {}: the delta would decode to {} bytes, not its "
                     "declared size {}; fetching the full patch",
                     dll, newDll.size(), newDll.size() - 1),
         true},
        {"a whole file larger than declared", [&] { manifest.entries[1].size = 9; },
         "patch 1.0.5: delta refused: d105.zip: ui/new.ab: 10 bytes, more than the 9 it may have", true},
        {"a removal outside the root",
         [&] {
             WriteAll(root / "persistent" / "outside.txt", "not the client's");
             manifest.entries.push_back({.path = "../outside.txt",
                                         .kind = DeltaEntry::Kind::Removed,
                                         .base = Sha("not the client's")});
         },
         "patch 1.0.5: delta refused: d105.zip: ../outside.txt: the path leads outside the resource root; "
         "fetching the full patch",
         true},
        {"a member delta.json does not name",
         [&] {
             extraMembers.push_back({"HotFix_Kestrel.pdb", "symbols"});
         },
         "patch 1.0.5: delta refused: d105.zip: HotFix_Kestrel.pdb: the member is not named in delta.json; "
         "fetching the full patch",
         true},
        {"a delta for another version", [] {},
         "patch 1.0.5: delta d105.zip not used: it applies to version 1.0.3, the installed version is 1.0.4; "
         "fetching the full patch",
         false, "1.0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopChain();
        Prepare();
        c.prepare();
        WriteDelta();
        ListDelta(c.from);
        RunRefusedDelta(c.line);
        if (HasFatalFailure())
            return;
        size_t lines = 0;
        for (const auto& line : log->Texts())
            lines += line.find("patch 1.0.5: d105.zip") != std::string::npos ||
                     line.find("patch 1.0.5: delta") != std::string::npos;
        EXPECT_EQ(lines, 1u) << ::testing::PrintToString(log->Texts());
        const std::vector<std::string> fetched{"/files/d105.zip", "/files/p105.zip"};
        EXPECT_EQ(FileGets(), c.deltaFetched ? fetched : std::vector<std::string>{"/files/p105.zip"});
    }
    EXPECT_EQ(ReadAll(root / "persistent" / "outside.txt"), "not the client's");
}

// With a key, a delta's file list must be the publisher's and say exactly what delta.json
// does, checked before anything moves; otherwise one line names the patch and the member
// or file, the root stays as it was and the (signed) full patch is fetched instead.
TEST_F(DeltaUpdateTest, ADeltaWhoseFileListDoesNotHoldIsRefusedAndTheFullPatchFetched) {
    const PS::KeyPair key = PS::GenerateKeyPair(), other = PS::GenerateKeyPair();
    const std::string dll = HotLoadManager::dllName;
    // Replaces the delta's list members with this list signed by that key.
    const auto relist = [&](FL::FileList list, const PS::KeyPair& by) {
        const std::string text = FL::ToJson(list);
        extraMembers = {{FL::kListEntry, text}, {FL::kSignatureEntry, FL::Sign(by.privatePem, text)}};
        listSigner.clear();
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string line;
    };
    const Case cases[] = {
        {"no list", [&] { listSigner.clear(); },
         "patch 1.0.5: delta refused: d105.zip: .kpatch-files.json: missing: the delta carries no file list "
         "signed by the publisher; fetching the full patch"},
        {"another key's list", [&] { relist(DeltaList(), other); },
         "d105.zip: .kpatch-files.json: the file list of version 1.0.5 is not signed by this key"},
        {"a list without its signature",
         [&] {
             relist(DeltaList(), key);
             extraMembers.pop_back();
         },
         "d105.zip: .kpatch-files.sig: missing: the file list has no signature"},
        {"another version's list",
         [&] {
             auto list = DeltaList();
             list.version = "1.0.6";
             relist(list, key);
         },
         "d105.zip: .kpatch-files.json: the file list is of version 1.0.6 but the delta brings 1.0.5"},
        {"another result digest",
         [&] {
             auto list = DeltaList();
             list.files[dll] = Sha("planted");
             relist(list, key);
         },
         "d105.zip: " + dll + ": the publisher's file list gives it another digest"},
        {"a removal the list keeps",
         [&] {
             auto list = DeltaList();
             list.removed.clear();
             relist(list, key);
         },
         "d105.zip: gone.txt: the publisher's file list does not remove it"},
        {"a file the delta does not bring",
         [&] {
             auto list = DeltaList();
             list.files["extra.ab"] = Sha("extra");
             relist(list, key);
         },
         "d105.zip: extra.ab: the publisher's file list names it, but the delta does not bring it"},
        {"a removal the delta does not make",
         [&] {
             auto list = DeltaList();
             list.removed.insert("kept.txt");
             relist(list, key);
         },
         "d105.zip: kept.txt: the publisher's file list removes it, but the delta does not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopChain();
        Prepare();
        SignBoth(key);
        c.prepare();
        WriteDelta();
        WriteAll(root / "server" / "d105.zip.sig",
                 PS::Sign(key.privatePem, "1.0.5", (root / "server" / "d105.zip").string()));
        ListDelta();
        RunRefusedDelta(c.line);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(FileGets(), (std::vector<std::string>{"/files/d105.zip", "/files/d105.zip.sig",
                                                        "/files/p105.zip", "/files/p105.zip.sig"}));
    }
}

// A delta's results must fit the free space and the size cap, as a full patch's entries do.
TEST(DeltaLimits, ResultsOverTheCapOrTheFreeSpaceAreRefusedBeforeAnythingIsWritten) {
    kestrel::test::TempDir dir("kestrel-delta-limits");
    const fs::path rootDir = dir.path() / "root";
    WriteAll(rootDir / "version.json", R"({"version":"1.0.4"})");
    const std::string big = RandomBytes(100'000, 3);
    DeltaManifest m{.from = "1.0.4", .to = "1.0.5", .entries = {}};
    m.entries = {{.path = "big.bin", .kind = DeltaEntry::Kind::Whole, .result = Sha(big), .size = big.size()},
                 {.path = "version.json",
                  .kind = DeltaEntry::Kind::Whole,
                  .result = Sha(R"({"version":"1.0.5"})"),
                  .size = 19}};
    MakeZip(dir.path() / "d.zip",
            {{"delta.json", m.ToJson()}, {"big.bin", big}, {"version.json", R"({"version":"1.0.5"})"}});
    const auto space = fs::space(rootDir);
    struct Case {
        CoolFramework::ExtractLimits limits;
        std::string why;
    };
    const Case cases[] = {
        {{.maxUnpacked = 50'000}, "its results come to more than 50000 bytes, the most a patch may"},
        {{.spareBytes = space.available},
         fmt::format("its results come to {} bytes, but {} has ", big.size() + 19, rootDir.string())},
    };
    for (const Case& c : cases) {
        const auto before = RootDigestsOf(rootDir);
        const auto result = DeltaPatch::Apply((dir.path() / "d.zip").string(), rootDir.string(), "1.0.4",
                                              "1.0.5", {}, {}, c.limits);
        EXPECT_EQ(result.outcome, DeltaPatch::Outcome::Refused);
        EXPECT_NE(result.why.find(c.why), std::string::npos) << result.why;
        EXPECT_EQ(RootDigestsOf(rootDir), before);
    }
    EXPECT_EQ(DeltaPatch::Apply((dir.path() / "d.zip").string(), rootDir.string(), "1.0.4", "1.0.5").outcome,
              DeltaPatch::Outcome::Applied);
    EXPECT_EQ(ReadAll(rootDir / "big.bin"), big);
}

// Killed after the journal was written and some moves made: the next start finishes them,
// the removal included.
TEST(DeltaJournal, AnInstallCutShortIsFinishedByTheNextStart) {
    kestrel::test::TempDir dir("kestrel-delta-journal");
    const fs::path root = dir.path();
    WriteAll(root / "version.json", R"({"version":"1.0.4"})");
    WriteAll(root / "gone.txt", "old");
    WriteAll(root / "a.txt", "old a");
    // The staged files and the journal as Install writes them; a.txt already moved in.
    const fs::path staging = CoolFramework::PatchArchive::StagingFolder(root.string());
    WriteAll(staging / "version.json", R"({"version":"1.0.5"})");
    WriteAll(staging.parent_path() / "old" / "a.txt", "old a");
    WriteAll(root / "a.txt", "new a");
    WriteAll(root / ".kpatch-journal",
             R"({"aside":true,"moves":["a.txt","version.json"],"folders":[],"removed":["gone.txt"],)"
             R"("assemblyName":"","assemblyDigest":""})");
    CoolFramework::PatchArchive::Recovered recovered;
    EXPECT_EQ(CoolFramework::PatchArchive::Recover(root.string(), &recovered), "");
    EXPECT_TRUE(recovered.completed);
    EXPECT_EQ(ReadAll(root / "version.json"), R"({"version":"1.0.5"})");
    EXPECT_EQ(ReadAll(root / "a.txt"), "new a");
    EXPECT_FALSE(fs::exists(root / "gone.txt"));
    EXPECT_FALSE(fs::exists(root / ".kpatch-staging"));
    EXPECT_FALSE(fs::exists(root / ".kpatch-journal"));
}

} // namespace
} // namespace launcher::testing
