// kestrel-pack delta on real folders: the archive, applied over a copy of the old folder,
// gives exactly the new one (changed files as deltas, new ones whole, gone ones removed,
// a file giving way to a folder), and a rollback of it gives exactly the old one; a
// signed delta verifies at the new version and carries the publisher's list of what it
// leaves and removes; folders it cannot lead between are refused with nothing written.
#include "launcher/update/DeltaPatch.h"
#include "launcher/update/PatchFileList.h"
#include "launcher/update/PatchSignature.h"
#include "launcher/update/VersionRollback.h"
#include "tests/apps/kestrel-pack/PackRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using CoolFramework::DeltaEntry;
using CoolFramework::DeltaManifest;
using CoolFramework::DeltaPatch;

namespace {

using packtest::ReadFile;
using packtest::WriteFile;

std::string Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

// name -> digest of every file under a folder.
std::map<std::string, std::string> Tree(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) {
            const std::string data = ReadFile(e.path());
            out[e.path().lexically_relative(folder).generic_string()] =
                CoolFramework::PatchSignature::Digest(data.data(), data.size());
        }
    return out;
}

class DeltaCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string assembly = Noise(200'000, 1);
        std::string changed = assembly;
        changed.replace(100'000, 12, "a new line!\n");
        WriteFile(dir / "old/version.json", R"({"version":"1.0.4"})");
        WriteFile(dir / "new/version.json", R"({"version":"1.0.5"})");
        WriteFile(dir / "old/HotFix_Kestrel.dll", assembly);
        WriteFile(dir / "new/HotFix_Kestrel.dll", changed);
        WriteFile(dir / "old/ui/same.ab", "unchanged");
        WriteFile(dir / "new/ui/same.ab", "unchanged");
        WriteFile(dir / "old/ui/gone.ab", "removed in 1.0.5");
        WriteFile(dir / "new/ui/deep/added.ab", Noise(5000, 2));
        WriteFile(dir / "old/tiny.txt", "a");
        WriteFile(dir / "new/tiny.txt", "b"); // no delta is smaller than one byte
        WriteFile(dir / "old/became", "a file that gives way to a folder");
        WriteFile(dir / "new/became/inside.txt", "inside");
    }

    int Pack(const std::string& args) { return packtest::RunPack("delta " + args, dir.path(), out, err); }
    std::string Folders() const { return (dir / "old").string() + " " + (dir / "new").string(); }

    DeltaManifest Manifest(const fs::path& archive) {
        int error = 0;
        zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
        EXPECT_NE(z, nullptr);
        zip_stat_t st;
        zip_stat(z, "delta.json", 0, &st);
        std::string text(st.size, '\0');
        zip_file_t* f = zip_fopen(z, "delta.json", 0);
        zip_fread(f, text.data(), st.size);
        zip_fclose(f);
        zip_close(z);
        return DeltaManifest::FromJson(text);
    }

    kestrel::test::TempDir dir{"kestrel-delta"};
    std::string out, err;
};

TEST_F(DeltaCommandTest, AppliedOverTheOldFolderItGivesExactlyTheNewOne) {
    ASSERT_EQ(Pack(Folders() + " " + (dir / "d.zip").string()), 0) << err;
    EXPECT_EQ(out, (dir / "d.zip").string() + ": 1.0.4 to 1.0.5, 1 delta, 4 whole, 2 removed, 1 unchanged\n");
    std::map<std::string, DeltaEntry::Kind> kinds;
    for (const auto& e : Manifest(dir / "d.zip").entries)
        kinds[e.path] = e.kind;
    const std::map<std::string, DeltaEntry::Kind> expected{
        {"HotFix_Kestrel.dll", DeltaEntry::Kind::Delta}, {"became", DeltaEntry::Kind::Removed},
        {"became/inside.txt", DeltaEntry::Kind::Whole},  {"tiny.txt", DeltaEntry::Kind::Whole},
        {"ui/deep/added.ab", DeltaEntry::Kind::Whole},   {"ui/gone.ab", DeltaEntry::Kind::Removed},
        {"version.json", DeltaEntry::Kind::Whole},
    };
    EXPECT_EQ(kinds, expected);
    // A one-line change of the assembly travels in well under a kilobyte.
    EXPECT_LT(fs::file_size(dir / "d.zip"), fs::file_size(dir / "new/HotFix_Kestrel.dll") / 20);

    fs::copy(dir / "old", dir / "device", fs::copy_options::recursive);
    const auto result = DeltaPatch::Apply((dir / "d.zip").string(), (dir / "device").string(), "1.0.4",
                                          "1.0.5", "HotFix_Kestrel.dll");
    ASSERT_EQ(result.outcome, DeltaPatch::Outcome::Applied) << result.file << ": " << result.why;
    // The decoded assembly is the one the client may load.
    const std::string assembly = ReadFile(dir / "new/HotFix_Kestrel.dll");
    EXPECT_TRUE(CoolFramework::PatchSignature::IsTrustedAssembly(
        (dir / "device").string() + "/", "HotFix_Kestrel.dll",
        CoolFramework::PatchSignature::Digest(assembly.data(), assembly.size())));
    fs::remove(dir / "device/HotFix_Kestrel.dll.trusted");
    // The replaced and removed files wait there until the new version has started once.
    EXPECT_TRUE(fs::exists(dir / "device/.kpatch-previous/old/ui/gone.ab"));
    fs::remove_all(dir / "device/.kpatch-previous");
    EXPECT_EQ(Tree(dir / "device"), Tree(dir / "new"));
    EXPECT_FALSE(fs::exists(dir / "device/ui/gone.ab"));
}

// The version a delta installed goes back exactly: replaced files, removed ones (one where
// the delta made a folder) and added files and folders, as a rollback of a full patch does.
TEST_F(DeltaCommandTest, ARollbackOfTheDeltaGivesExactlyTheOldFolder) {
    ASSERT_EQ(Pack(Folders() + " " + (dir / "d.zip").string()), 0) << err;
    fs::copy(dir / "old", dir / "device", fs::copy_options::recursive);
    const auto result =
        DeltaPatch::Apply((dir / "d.zip").string(), (dir / "device").string(), "1.0.4", "1.0.5");
    ASSERT_EQ(result.outcome, DeltaPatch::Outcome::Applied) << result.file << ": " << result.why;
    ASSERT_TRUE(fs::is_directory(dir / "device/became"));
    ASSERT_EQ(CoolFramework::VersionRollback::RollBack((dir / "device").string(), "init failed"), "");
    EXPECT_EQ(CoolFramework::VersionRollback::Skipped((dir / "device").string()), "1.0.5");
    fs::remove(dir / "device/.kpatch-skip.json");
    EXPECT_EQ(Tree(dir / "device"), Tree(dir / "old"));
    EXPECT_FALSE(fs::exists(dir / "device/ui/deep"));
    EXPECT_FALSE(fs::exists(dir / "device/.kpatch-previous"));
}

TEST_F(DeltaCommandTest, ASignedDeltaVerifiesAtTheNewVersion) {
    namespace PS = CoolFramework::PatchSignature;
    PS::WriteKeyPair((dir / "k.key").string(), (dir / "k.pub").string());
    const std::string publicKey = ReadFile(dir / "k.pub").substr(0, 44);
    ASSERT_EQ(Pack(Folders() + " " + (dir / "d.zip").string() + " --sign " + (dir / "k.key").string()), 0)
        << err;
    EXPECT_NE(out.find(", signed\n"), std::string::npos) << out;
    const std::string signature = ReadFile(dir / "d.zip.sig");
    EXPECT_NO_THROW(PS::Verify(publicKey, "1.0.5", (dir / "d.zip").string(), signature));
    EXPECT_THROW(PS::Verify(publicKey, "1.0.4", (dir / "d.zip").string(), signature), std::exception);

    // It carries the publisher's list of the files it leaves, with their resulting digests,
    // and of those it removes: applied with the key, the list is kept in the root.
    namespace FL = CoolFramework::PatchFileList;
    fs::copy(dir / "old", dir / "device", fs::copy_options::recursive);
    const auto other = PS::GenerateKeyPair();
    EXPECT_EQ(DeltaPatch::Apply((dir / "d.zip").string(), (dir / "device").string(), "1.0.4", "1.0.5", {},
                                other.publicKey)
                  .why,
              "the file list of version 1.0.5 is not signed by this key");
    const auto result = DeltaPatch::Apply((dir / "d.zip").string(), (dir / "device").string(), "1.0.4",
                                          "1.0.5", {}, publicKey);
    ASSERT_EQ(result.outcome, DeltaPatch::Outcome::Applied) << result.file << ": " << result.why;
    const FL::FileList list = FL::Verify(publicKey, ReadFile(dir / "device" / FL::KeptListName("1.0.5")),
                                         ReadFile(dir / "device" / FL::KeptSignatureName("1.0.5")));
    auto expected = Tree(dir / "new");
    expected.erase("ui/same.ab"); // unchanged: not the delta's
    EXPECT_EQ(list.files, expected);
    EXPECT_EQ(list.removed, (std::set<std::string>{"became", "ui/gone.ab"}));
}

TEST_F(DeltaCommandTest, FoldersItCannotLeadBetweenAreRefusedWithNothingWritten) {
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::string error;
    } cases[] = {
        {"same version", [&] { WriteFile(dir / "new/version.json", R"({"version":"1.0.4"})"); },
         "both folders are at version 1.0.4; a delta leads from one to another"},
        {"a name the unpack keeps", [&] { WriteFile(dir / "new/.kpatch-files.json", "{}"); },
         ".kpatch-files.json: the unpack keeps names beginning with \".kpatch-\" for itself"},
        {"no version", [&] { fs::remove(dir / "old/version.json"); },
         (dir / "old/version.json").string() + ": missing; each folder must carry its version.json"},
        {"a folder becoming a file",
         [&] {
             WriteFile(dir / "old/ui/deep/x", "x");
             fs::remove_all(dir / "new/ui/deep");
             WriteFile(dir / "new/ui/deep", "now a file");
         },
         "ui/deep: a folder in " + (dir / "old").string() + " but a file in " + (dir / "new").string() +
             "; a delta cannot replace a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.prepare();
        EXPECT_EQ(Pack(Folders() + " " + (dir / "d.zip").string()), 1);
        EXPECT_EQ(err, "kestrel-pack delta: " + c.error + "\n");
        EXPECT_FALSE(fs::exists(dir / "d.zip"));
        EXPECT_FALSE(fs::exists(dir / "d.zip.tmp"));
        fs::remove_all(dir / "old");
        fs::remove_all(dir / "new");
    }
}

} // namespace
