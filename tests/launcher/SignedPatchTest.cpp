// Signed patches through the whole loop, against the patch server and against nginx
// serving the same files statically: a signed patch applies; a changed archive, another
// key's or another version's signature, a missing, empty or oversized signature are each
// refused with the resource root unchanged; without a key patches apply as before; an
// assembly that came from neither the packaged copy nor a (verified) patch, or was
// damaged since, is not loaded.
#include "tests/launcher/LauncherFixture.h"

#include "launcher/update/DeltaPatch.h"
#include "launcher/update/PatchArchive.h"
#include "launcher/update/PatchFileList.h"
#include "launcher/update/PatchSignature.h"
#include "tests/support/NginxProcess.h"

namespace launcher::testing {
namespace {

namespace PS = CoolFramework::PatchSignature;
namespace FL = CoolFramework::PatchFileList;
using CoolFramework::HotLoadManager;

const char* kHandOver = "资源加载完成，进入游戏！";
// Past the check: the assembly would be loaded (the suite runs without the IL runtime).
const char* kAdmitted = "hot-fix runtime not installed";
const char* kNotLoaded = "not the packaged assembly nor one of a verified patch; not loaded";
const char* kRefused = "patch 1.0.5 refused: ";

class SignedPatchTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        key = PS::GenerateKeyPair();
        listSigner = key.privatePem;
        SetLocalVersion("1.0.4");
        archive = AddPatch("p105.zip", "1.0.5", {{"a.txt", "new"}, {HotLoadManager::dllName, "patched dll"}});
        WriteAll(Res() / "a.txt", "old");
    }
    void Sign(const std::string& version = "1.0.5", const PS::KeyPair* by = nullptr) {
        WriteAll(root / "server" / "p105.zip.sig",
                 PS::Sign((by ? *by : key).privatePem, version, (root / "server" / "p105.zip").string()));
    }
    // The refused patch left the root as it was and took its download with it.
    void ExpectRefusedAndUnchanged(const std::string& why) {
        ASSERT_TRUE(PumpUntilLog(kRefused)) << why;
        Pump([] { return false; }, 0.2);
        EXPECT_TRUE(LogHas(why)) << why;
        EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.4"})");
        EXPECT_EQ(ReadAll(Res() / "a.txt"), "old");
        EXPECT_FALSE(fs::exists(Res() / HotLoadManager::dllName));
        EXPECT_TRUE(fs::is_empty(Temp()));
        EXPECT_FALSE(LogHas("再次请求！！！"));
        EXPECT_FALSE(LogHas(kHandOver));
    }

    PS::KeyPair key;
    std::string archive;
};

TEST_F(SignedPatchTest, SignedPatchAppliesAndItsAssemblyIsTrusted) {
    Sign();
    DataManager::patchPublicKey = key.publicKey;
    StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_TRUE(LogHas("patch 1.0.5: the publisher's signature is good"));
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.5"})");
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "new");
    EXPECT_TRUE(
        PS::IsTrustedAssembly(Res().string() + "/", HotLoadManager::dllName, PS::Digest("patched dll", 11)));
    EXPECT_FALSE(LogHas("not the packaged assembly"));
    EXPECT_EQ(FileRequests("GET").size(), 2u); // the archive, then its signature
    EXPECT_EQ(FileRequests("GET")[1].target, "/files/p105.zip.sig");
}

TEST_F(SignedPatchTest, WrongOrMissingSignaturesAreRefused) {
    const PS::KeyPair other = PS::GenerateKeyPair();
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* why;
    };
    const Case cases[] = {
        {"a changed byte",
         [&] {
             Sign();
             std::string changed = archive;
             changed[changed.size() / 2] ^= 1;
             WriteAll(root / "server" / "p105.zip", changed);
         },
         "does not match this archive at version 1.0.5"},
        {"another key", [&] { Sign("1.0.5", &other); }, "does not match"},
        {"another version", [&] { Sign("1.0.4"); }, "does not match this archive at version 1.0.5"},
        {"no signature", [&] { fs::remove(root / "server" / "p105.zip.sig"); }, "missing (HTTP 404)"},
        {"an empty signature", [&] { WriteAll(root / "server" / "p105.zip.sig", ""); },
         "the signature file is empty"},
        {"an oversized signature",
         [&] { WriteAll(root / "server" / "p105.zip.sig", std::string(4 << 20, 'A')); },
         "longer than 1024 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Res());
        SetLocalVersion("1.0.4");
        WriteAll(Res() / "a.txt", "old");
        archive = AddPatch("p105.zip", "1.0.5", {{"a.txt", "new"}, {HotLoadManager::dllName, "patched dll"}});
        c.prepare();
        HotLoadManager::Reset();
        DataManager::patchPublicKey = key.publicKey;
        log->Clear();
        auto* main = StartMain();
        ExpectRefusedAndUnchanged(c.why);
        engine::Object::DestroyImmediate(main->gameObject());
    }
}

TEST_F(SignedPatchTest, WithoutAKeyUnsignedPatchesApplyAsBefore) {
    StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    // Said once a process; this is the suite's only run without a key.
    EXPECT_EQ(log->Count("patches are not verified: the build setting patchPublicKey is not set"), 1u);
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "new");
    EXPECT_EQ(FileRequests("GET").size(), 1u);
    EXPECT_FALSE(LogHas("signature"));
}

TEST_F(SignedPatchTest, AnAssemblyFromNeitherSourceIsNotLoadedAndTheCopyIsRedone) {
    // The root holds an assembly no verified patch or packaged copy put there.
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "new"}});
    Sign();
    WriteAll(Res() / HotLoadManager::dllName, "planted");
    DataManager::patchPublicKey = key.publicKey;
    StartMain();
    ASSERT_TRUE(PumpUntilLog("not the packaged assembly nor one of a verified patch; not loaded"));
    EXPECT_FALSE(fs::exists(Res() / "CopyResEndFile.json"));
    EXPECT_FALSE(LogHas("hot-fix runtime not installed"));
}

TEST_F(SignedPatchTest, ADamagedCachedAssemblyIsCopiedAgainFromThePackage) {
    // Without a key too: the packaged copy records its assembly; one changed bit later
    // and the start copies the package again instead of loading the damaged file.
    fs::remove_all(root / "server");
    fs::create_directories(root / "server");
    const fs::path packaged = root / "packaged" / "res";
    WriteAll(packaged / HotLoadManager::dllName, "packaged dll");
    WriteAll(packaged / "version.json", R"({"version":"1.0.4"})");
    WriteAll(packaged / "CopyResEndFile.json", "{}");
    fs::remove_all(Res());
    engine::GameObject::Create("Main")->AddComponent<Main>();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_TRUE(
        PS::IsTrustedAssembly(Res().string() + "/", HotLoadManager::dllName, PS::Digest("packaged dll", 12)));

    std::string damaged = ReadAll(Res() / HotLoadManager::dllName);
    damaged[3] ^= 1;
    WriteAll(Res() / HotLoadManager::dllName, damaged);
    HotLoadManager::Reset();
    log->Clear();
    engine::GameObject::Create("Main")->AddComponent<Main>();
    ASSERT_TRUE(
        PumpUntilLog("not the packaged assembly nor one of a patch; not loaded, the packaged resources "
                     "are copied again"));
    ASSERT_TRUE(Pump([&] { return log->Count(kHandOver) == 2; }));
    EXPECT_EQ(ReadAll(Res() / HotLoadManager::dllName), "packaged dll");
    EXPECT_EQ(log->Count(kHandOver), 2u);
    EXPECT_FALSE(LogHas("the next start copies"));
}

// With a key, the assembly is loaded only when the package or the newest publisher-signed
// file list vouches for its digest, at every start: nothing kept in the root that the
// player can edit (the local record, the kept lists) admits other code.
TEST_F(SignedPatchTest, APlantedAssemblyIsRefusedWhateverTheLocalFilesSay) {
    const std::string planted = "planted assembly";
    const std::string plantedDigest = PS::Digest(planted.data(), planted.size());
    const PS::KeyPair other = PS::GenerateKeyPair();
    const std::string res = Res().string() + "/";
    struct Case {
        const char* what;
        std::function<void()> tamper;
    };
    const Case cases[] = {
        {"the local record names it",
         [&] {
             std::ofstream(PS::TrustRecordPath(res, HotLoadManager::dllName), std::ios::app)
                 << plantedDigest << "\n";
         }},
        {"the kept list is edited to name it",
         [&] {
             std::string text = ReadAll(Res() / FL::KeptListName("1.0.5"));
             const std::string good = PS::Digest("patched dll", 11);
             text.replace(text.find(good), good.size(), plantedDigest);
             WriteAll(Res() / FL::KeptListName("1.0.5"), text);
         }},
        {"a newer list signed by another key names it",
         [&] {
             const std::string text =
                 FL::ToJson({.version = "1.0.9", .files = {{HotLoadManager::dllName, plantedDigest}}});
             WriteAll(Res() / FL::KeptListName("1.0.9"), text);
             WriteAll(Res() / FL::KeptSignatureName("1.0.9"), FL::Sign(other.privatePem, text));
         }},
    };
    Sign();
    DataManager::patchPublicKey = key.publicKey;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Res());
        SetLocalVersion("1.0.4");
        HotLoadManager::Reset();
        log->Clear();
        auto* main = StartMain();
        ASSERT_TRUE(PumpUntilLog(kAdmitted));
        EXPECT_TRUE(LogHas("HotFix_Kestrel.dll: as the newest publisher-signed file list names it"));
        engine::Object::DestroyImmediate(main->gameObject());

        WriteAll(Res() / HotLoadManager::dllName, planted);
        c.tamper();
        HotLoadManager::Reset();
        log->Clear();
        main = StartMain();
        ASSERT_TRUE(PumpUntilLog(kNotLoaded));
        EXPECT_FALSE(LogHas(kAdmitted));
        engine::Object::DestroyImmediate(main->gameObject());
    }
}

TEST_F(SignedPatchTest, TheNewestSignedListAndThePackageAdmitTheirAssemblies) {
    // The package's own assembly, with nothing patched yet.
    fs::remove_all(root / "server");
    fs::create_directories(root / "server");
    const fs::path packaged = root / "packaged" / "res";
    WriteAll(packaged / HotLoadManager::dllName, "packaged dll");
    WriteAll(packaged / "version.json", R"({"version":"1.0.4"})");
    WriteAll(packaged / "CopyResEndFile.json", "{}");
    fs::remove_all(Res());
    DataManager::patchPublicKey = key.publicKey;
    engine::GameObject::Create("Main")->AddComponent<Main>();
    ASSERT_TRUE(PumpUntilLog(kAdmitted));
    EXPECT_TRUE(LogHas("HotFix_Kestrel.dll: the assembly packaged with the application"));

    // Two patches, the second without an assembly: the first one's list vouches for it,
    // at this start and the next.
    AddPatch("p105.zip", "1.0.5", {{HotLoadManager::dllName, "patched dll"}});
    Sign();
    AddPatch("p106.zip", "1.0.6", {{"a.txt", "newer"}});
    WriteAll(root / "server" / "p106.zip.sig",
             PS::Sign(key.privatePem, "1.0.6", (root / "server" / "p106.zip").string()));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        HotLoadManager::Reset();
        log->Clear();
        engine::GameObject::Create("Main")->AddComponent<Main>();
        ASSERT_TRUE(PumpUntilLog(kAdmitted));
        EXPECT_TRUE(LogHas("HotFix_Kestrel.dll: as the newest publisher-signed file list names it"));
        EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.6"})");
        EXPECT_EQ(ReadAll(Res() / HotLoadManager::dllName), "patched dll");
        EXPECT_TRUE(fs::exists(Res() / FL::KeptListName("1.0.5")));
        EXPECT_TRUE(fs::exists(Res() / FL::KeptListName("1.0.6")));
    }
}

// A delta's signed list is kept like a full patch's: the hand-over admits the assembly a
// delta decoded, still once a later delta leaves it alone, and never one a local record
// names.
TEST_F(SignedPatchTest, TheListOfADeltaAdmitsItsAssemblyAndNothingElse) {
    using CoolFramework::DeltaEntry;
    using CoolFramework::DeltaPatch;
    fs::remove_all(root / "server");
    fs::create_directories(root / "server");
    const fs::path packaged = root / "packaged" / "res";
    const std::string packagedDll = RandomBytes(50'000, 11);
    std::string deltaDll = packagedDll;
    deltaDll.replace(20'000, 10, "new line 1");
    WriteAll(packaged / HotLoadManager::dllName, packagedDll);
    WriteAll(packaged / "version.json", R"({"version":"1.0.4"})");
    WriteAll(packaged / "CopyResEndFile.json", "{}");
    fs::remove_all(Res());
    DataManager::patchPublicKey = key.publicKey;
    const auto sha = [](const std::string& s) { return PS::Digest(s.data(), s.size()); };
    // The delta from `from` to `to` with the assembly (when base is given) as a delta and
    // the other files whole, signed with its list, listed beside a full patch.
    const auto serveDelta = [&](const std::string& from, const std::string& to, const std::string& base,
                                std::vector<std::pair<std::string, std::string>> whole) {
        const std::string version = fmt::format(R"({{"version":"{}"}})", to);
        whole.push_back({"version.json", version});
        CoolFramework::DeltaManifest manifest{.from = from, .to = to, .entries = {}};
        FL::FileList list{.version = to, .files = {}, .removed = {}};
        std::vector<std::pair<std::string, std::string>> members;
        if (!base.empty()) {
            manifest.entries.push_back({.path = HotLoadManager::dllName,
                                        .kind = DeltaEntry::Kind::Delta,
                                        .base = sha(base),
                                        .result = sha(deltaDll),
                                        .size = deltaDll.size()});
            members.push_back({HotLoadManager::dllName + DeltaPatch::kPatchSuffix,
                               DeltaPatch::Encoder().Encode(base, deltaDll)});
            list.files[HotLoadManager::dllName] = sha(deltaDll);
        }
        for (const auto& [name, data] : whole) {
            manifest.entries.push_back(
                {.path = name, .kind = DeltaEntry::Kind::Whole, .result = sha(data), .size = data.size()});
            members.push_back({name, data});
            list.files[name] = sha(data);
        }
        const std::string text = FL::ToJson(list);
        members.push_back({"delta.json", manifest.ToJson()});
        members.push_back({FL::kListEntry, text});
        members.push_back({FL::kSignatureEntry, FL::Sign(key.privatePem, text)});
        const std::string file = "d" + to + ".zip";
        MakeZip(root / "server" / file, members);
        WriteAll(root / "server" / (file + ".sig"),
                 PS::Sign(key.privatePem, to, (root / "server" / file).string()));
        AddPatch("p" + to + ".zip", to, {{"a.txt", "full"}});
        const std::string at = fmt::format("http://127.0.0.1:{}/files/", server->Port());
        server->SetFaults(
            {.listBody = fmt::format(R"({{"code":0,"desc":"","data":[{{"version":"{1}","url":"{0}p{1}.zip",)"
                                     R"("file":"p{1}.zip","size":{2},"delta":{{"url":"{0}{3}","file":"{3}",)"
                                     R"("size":{4},"from":"{5}"}}}}]}})",
                                     at, to, fs::file_size(root / "server" / ("p" + to + ".zip")), file,
                                     fs::file_size(root / "server" / file), from)});
    };
    const auto start = [&] {
        HotLoadManager::Reset();
        log->Clear();
        engine::GameObject::Create("Main")->AddComponent<Main>();
    };

    serveDelta("1.0.4", "1.0.5", packagedDll, {});
    start();
    ASSERT_TRUE(PumpUntilLog(kAdmitted)) << ::testing::PrintToString(log->Texts());
    EXPECT_EQ(ReadAll(Res() / HotLoadManager::dllName), deltaDll);
    EXPECT_TRUE(LogHas("HotFix_Kestrel.dll: as the newest publisher-signed file list names it"));
    EXPECT_TRUE(fs::exists(Res() / FL::KeptSignatureName("1.0.5")));

    // A later delta that leaves the assembly alone: the earlier list still vouches for it.
    serveDelta("1.0.5", "1.0.6", "", {{"a.txt", "from the delta"}});
    start();
    ASSERT_TRUE(PumpUntilLog(kAdmitted)) << ::testing::PrintToString(log->Texts());
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.6"})");
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "from the delta");
    EXPECT_TRUE(LogHas("HotFix_Kestrel.dll: as the newest publisher-signed file list names it"));
    EXPECT_TRUE(fs::exists(Res() / FL::KeptListName("1.0.6")));

    // A planted assembly that the local record names is not loaded.
    const std::string planted = "planted assembly";
    WriteAll(Res() / HotLoadManager::dllName, planted);
    std::ofstream(PS::TrustRecordPath(Res().string() + "/", HotLoadManager::dllName), std::ios::app)
        << sha(planted) << "\n";
    start();
    ASSERT_TRUE(PumpUntilLog(kNotLoaded)) << ::testing::PrintToString(log->Texts());
    EXPECT_FALSE(LogHas(kAdmitted));
}

// What a signed archive's file list must be before anything moves, with a key set; each
// refusal leaves the root as it was.
TEST_F(SignedPatchTest, AnArchiveWhoseFileListDoesNotHoldIsRefusedBeforeAnythingMoves) {
    const PS::KeyPair other = PS::GenerateKeyPair();
    const std::string version = R"({"version":"1.0.5"})";
    auto listOf = [](const std::string& v, std::map<std::string, std::string> files) {
        return FL::ToJson({.version = v, .files = std::move(files)});
    };
    const std::string good = listOf("1.0.5", {{"a.txt", PS::Digest("new", 3)},
                                              {"version.json", PS::Digest(version.data(), version.size())}});
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> extra; // list and signature members
        std::string why;
    };
    const Case cases[] = {
        {"no list", {}, "carries no file list signed by the publisher"},
        {"no signature", {{FL::kListEntry, good}}, "the file list has no signature"},
        {"another key",
         {{FL::kListEntry, good}, {FL::kSignatureEntry, FL::Sign(other.privatePem, good)}},
         "the file list of version 1.0.5 is not signed by this key"},
        {"another version",
         {{FL::kListEntry, listOf("1.0.6", {})},
          {FL::kSignatureEntry, FL::Sign(key.privatePem, listOf("1.0.6", {}))}},
         "the file list is of version 1.0.6 but the archive brings version \"1.0.5\""},
        {"a file it does not name",
         {{FL::kListEntry, listOf("1.0.5", {{"version.json", PS::Digest(version.data(), version.size())}})},
          {FL::kSignatureEntry,
           FL::Sign(key.privatePem,
                    listOf("1.0.5", {{"version.json", PS::Digest(version.data(), version.size())}}))}},
         "entry \"a.txt\" is not in the publisher's file list"},
        {"a file the archive lacks",
         {{FL::kListEntry, listOf("1.0.5", {{"a.txt", PS::Digest("new", 3)},
                                            {"b.txt", PS::Digest("b", 1)},
                                            {"version.json", PS::Digest(version.data(), version.size())}})},
          {FL::kSignatureEntry,
           FL::Sign(key.privatePem,
                    listOf("1.0.5", {{"a.txt", PS::Digest("new", 3)},
                                     {"b.txt", PS::Digest("b", 1)},
                                     {"version.json", PS::Digest(version.data(), version.size())}}))}},
         "the publisher's file list names \"b.txt\", which the archive lacks"},
        {"another digest",
         {{FL::kListEntry, listOf("1.0.5", {{"a.txt", PS::Digest("old", 3)},
                                            {"version.json", PS::Digest(version.data(), version.size())}})},
          {FL::kSignatureEntry,
           FL::Sign(key.privatePem,
                    listOf("1.0.5", {{"a.txt", PS::Digest("old", 3)},
                                     {"version.json", PS::Digest(version.data(), version.size())}}))}},
         "entry \"a.txt\" does not match the publisher's file list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto entries = c.extra;
        entries.push_back({"version.json", version});
        entries.push_back({"a.txt", "new"});
        MakeZip(root / "c.zip", entries);
        const auto before = RootDigests();
        const std::string error = CoolFramework::PatchArchive::Extract((root / "c.zip").string(),
                                                                       Res().string(), "", key.publicKey);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(RootDigests(), before);
    }
}

// nginx on 127.0.0.1 serving dir/files/ (the archive and its signature) and a patch list
// that names the patch for 1.0.4 and nothing after it.
kestrel::test::NginxProcess StartNginx(const fs::path& dir) {
    fs::create_directories(dir / "files");
    WriteAll(dir / "empty.json", R"({"code":0,"desc":"","data":[]})");
    return kestrel::test::NginxProcess(dir,
                                       {.http = R"(  types { application/zip zip; application/json json; }
  map $arg_version $list { "1.0.4" list-1.0.4.json; default empty.json; })",
                                        .server = fmt::format(R"(    root {};
    location = /ch/1111/patches {{ default_type application/json; try_files /$list =404; }}
    location /files/ {{ }})",
                                                              dir.string())});
}

TEST_F(SignedPatchTest, NginxServesSignedPatchesAndTheirRefusals) {
    struct Case {
        const char* what;
        bool sign;
        bool changeArchive;
        const char* refusal; // nullptr: the patch applies
    };
    const Case cases[] = {
        {"signed", true, false, nullptr},
        {"a changed byte", true, true, "does not match this archive at version 1.0.5"},
        {"no signature", false, false, "missing (HTTP 404)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = root / fmt::format("nginx-{}", &c - cases);
        const kestrel::test::NginxProcess nginx = StartNginx(dir);
        ASSERT_TRUE(nginx.Ready()) << nginx.Error();
        Sign();
        std::string served = archive;
        if (c.changeArchive)
            served[served.size() / 2] ^= 1;
        WriteAll(dir / "files" / "p105.zip", served);
        if (c.sign)
            fs::copy_file(root / "server" / "p105.zip.sig", dir / "files" / "p105.zip.sig");
        WriteAll(dir / "list-1.0.4.json",
                 fmt::format(
                     R"({{"code":0,"desc":"","data":[{{"version":"1.0.5","url":"http://{}/files/p105.zip",)"
                     R"("file":"p105.zip","size":{}}}]}})",
                     nginx.Host(), served.size()));

        fs::remove_all(Res());
        SetLocalVersion("1.0.4");
        WriteAll(Res() / "a.txt", "old");
        HotLoadManager::Reset();
        DataManager::endpoints().testHost1 = nginx.Host();
        DataManager::patchPublicKey = key.publicKey;
        log->Clear();
        auto* main = StartMain();
        if (c.refusal) {
            ExpectRefusedAndUnchanged(c.refusal);
        } else {
            ASSERT_TRUE(PumpUntilLog(kHandOver));
            EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.5"})");
            EXPECT_EQ(ReadAll(Res() / "a.txt"), "new");
        }
        engine::Object::DestroyImmediate(main->gameObject());
    }
}

// A signed archive whose files cannot all be put in place is refused before anything
// moves: the root keeps every file and folder it had and gains no empty folder, the
// download is discarded, and the next start applies the good patch the server then has.
TEST_F(SignedPatchTest, AnArchiveThatMeetsTheRootsFoldersIsRefusedWholeAndAGoodPatchFollows) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries;
        std::string why;
    };
    const std::string res = Res().string();
    const Case cases[] = {
        {{{"added/new.txt", "x"}, {"demo", "a file"}},
         "entry \"demo\" is a file but " + res + "/demo is a folder"},
        {{{"added/new.txt", "x"}, {"a.txt/inner.txt", "x"}},
         "entry \"a.txt/\" needs a folder where " + res + "/a.txt is a file"},
        {{{"added/new.txt", "x"}, {"x", "1"}, {"x/y", "2"}}, "entry \"x\" is both a file and a folder"},
    };
    DataManager::patchPublicKey = key.publicKey;
    WriteAll(Res() / "demo" / "scene.bin", "demo scene");
    WriteAll(Res() / "CopyResEndFile.json", "{}"); // as StartMain leaves them
    WriteAll(Res() / "EndFile", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AddPatch("p105.zip", "1.0.5", c.entries);
        Sign();
        const auto before = RootDigests();
        log->Clear();
        HotLoadManager::Reset();
        auto* main = StartMain();
        auto* popup = engine::GameObject::Create("PopUp");
        popup->SetActive(false);
        main->PopUpGo = popup;
        ASSERT_TRUE(PumpUntilLog("Zip--解压失败："));
        Pump([] { return false; }, 0.2);
        EXPECT_TRUE(popup->ActiveSelf()) << "the player is told the patch failed";
        EXPECT_TRUE(LogHas("patch 1.0.5: the publisher's signature is good"));
        EXPECT_TRUE(LogHas(c.why)) << ::testing::PrintToString(log->Texts());
        EXPECT_EQ(RootDigests(), before);
        EXPECT_TRUE(fs::is_empty(Temp()));
        EXPECT_FALSE(LogHas("再次请求！！！"));
        engine::Object::DestroyImmediate(main->gameObject());
        engine::Object::DestroyImmediate(popup);
    }
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "new"}, {"demo/scene.bin", "new scene"}});
    Sign();
    log->Clear();
    HotLoadManager::Reset();
    StartMain();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_EQ(ReadAll(Res() / "version.json"), R"({"version":"1.0.5"})");
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "new");
    EXPECT_EQ(ReadAll(Res() / "demo" / "scene.bin"), "new scene");
}

} // namespace
} // namespace launcher::testing
