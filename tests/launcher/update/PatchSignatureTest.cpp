// The publisher's signatures of patch archives: key files, signing, the checks that
// refuse a wrong or malformed signature, and the record of assemblies the client may load.
#include "launcher/update/PatchSignature.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/PatchFileList.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace PS = CoolFramework::PatchSignature;
using CoolFramework::PatchSignatureError;

// A file that cannot be opened reads as an empty string instead of failing, so a missing file
// shows up as a content mismatch in the caller's comparison.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// GoogleTest builds a new fixture for each test, so each one starts with its own folder and a
// freshly written archive, and may damage that archive without affecting the others.
class PatchSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        archive = (dir / "patch.zip").string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file, so the archive is complete on disk before a test signs it. It is 100003 bytes
        // long.
        std::ofstream(archive, std::ios::binary) << std::string(100000, 'a') << "end";
    }
    kestrel::test::TempDir dir{"patch-signature"};
    std::string archive;
};

TEST_F(PatchSignatureTest, KeyFilesAreOwnerOnlyAndNeverWrittenOver) {
    const auto pair = PS::WriteKeyPair((dir / "k").string(), (dir / "k.pub").string());
    struct stat st {};
    ASSERT_EQ(::stat((dir / "k").c_str(), &st), 0);
    // The mask drops the file type bits that stat puts in the same field; what is left must be
    // read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadAll(dir / "k"), pair.privatePem);
    // The public key file is the key plus a newline, while the private file is the PEM text
    // unchanged.
    EXPECT_EQ(ReadAll(dir / "k.pub"), pair.publicKey + "\n");
    EXPECT_EQ(PS::CheckPublicKey(pair.publicKey), "");

    // Only the private path is taken here; the public one is new. The call must fail before it
    // writes either file, so the old key survives and no public file appears without its private
    // half.
    EXPECT_THROW(PS::WriteKeyPair((dir / "k").string(), (dir / "other.pub").string()), PatchSignatureError);
    EXPECT_EQ(ReadAll(dir / "k"), pair.privatePem);
    EXPECT_FALSE(fs::exists(dir / "other.pub"));
}

TEST_F(PatchSignatureTest, OnlyTheRightArchiveVersionAndKeyPass) {
    const auto key = PS::GenerateKeyPair();
    const auto other = PS::GenerateKeyPair();
    const std::string sig = PS::Sign(key.privatePem, "1.0.2", archive);
    EXPECT_NO_THROW(PS::Verify(key.publicKey, "1.0.2", archive, sig));
    // The last character of the signature, its line end, is swapped for CRLF: a signature file
    // with Windows line endings still verifies.
    EXPECT_NO_THROW(PS::Verify(key.publicKey, "1.0.2", archive, sig.substr(0, sig.size() - 1) + "\r\n"));

    struct Case {
        const char* what;
        std::string publicKey, version, signature, message;
    };
    // Each row spoils one thing and keeps the rest valid, so the message shows which check refused
    // it. Replacing four characters with "!!!!" keeps the length and breaks only the alphabet; 44
    // Base64 characters decode to at most 33 bytes, not 64; "AAAA" decodes to 3 bytes, not 32.
    const Case cases[] = {
        {"another version", key.publicKey, "1.0.3", sig, "does not match this archive at version 1.0.3"},
        {"another key", other.publicKey, "1.0.2", sig, "does not match"},
        {"another key's signature", key.publicKey, "1.0.2", PS::Sign(other.privatePem, "1.0.2", archive),
         "does not match"},
        {"empty", key.publicKey, "1.0.2", "", "the signature file is empty"},
        {"only a newline", key.publicKey, "1.0.2", "\n", "the signature file is empty"},
        {"not Base64", key.publicKey, "1.0.2", "!!!!" + sig.substr(4), "not one line of Base64"},
        {"two lines", key.publicKey, "1.0.2", sig + sig, "not one line of Base64"},
        {"too short", key.publicKey, "1.0.2", sig.substr(0, 44) + "\n", "64-byte signature"},
        {"over a KiB", key.publicKey, "1.0.2", std::string(2000, 'A'), "longer than 1024 bytes"},
        {"a bad public key", "abc", "1.0.2", sig, "the public key is not Base64"},
        {"a short public key", "AAAA", "1.0.2", sig, "3 bytes, an Ed25519 public key has 32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            PS::Verify(c.publicKey, c.version, archive, c.signature);
            // Reached only when Verify did not throw, which means a bad signature or key was let
            // through.
            ADD_FAILURE() << "accepted";
        } catch (const PatchSignatureError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }

    // One byte of the archive changed.
    std::fstream f(archive, std::ios::binary | std::ios::in | std::ios::out);
    // Offset 500 lies inside the run of 'a', so writing 'b' really changes the content while the
    // size stays the same. Opening with both in and out keeps the other bytes instead of
    // truncating the file.
    f.seekp(500);
    f.put('b');
    // Closing flushes the changed byte; without it Verify could still read the old archive and
    // accept it.
    f.close();
    EXPECT_THROW(PS::Verify(key.publicKey, "1.0.2", archive, sig), PatchSignatureError);
}

TEST_F(PatchSignatureTest, PublicKeySettingIsCheckedAndNamed) {
    const auto key = PS::GenerateKeyPair();
    // The settings are static and outlive a test, so they are reset here and again at the end to
    // keep this key out of other tests.
    DataManager::ResetToDefaults();
    EXPECT_TRUE(
        DataManager::ApplyBuildSettings(R"({"patchPublicKey": ")" + key.publicKey + R"("})", "t.json"));
    EXPECT_EQ(DataManager::patchPublicKey, key.publicKey);
    for (const char* bad : {R"({"patchPublicKey": "not base64!"})", R"({"patchPublicKey": "AAAA"})",
                            R"({"patchPublicKey": 5})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DataManager::ApplyBuildSettings(bad, "t.json"));
        // A refused setting must leave the earlier key in force, neither clearing it nor storing
        // the bad value.
        EXPECT_EQ(DataManager::patchPublicKey, key.publicKey);
    }
    EXPECT_TRUE(DataManager::ApplyBuildSettings(R"({"patchPublicKey": ""})", "t.json"));
    EXPECT_EQ(DataManager::patchPublicKey, "");
    DataManager::ResetToDefaults();
}

TEST_F(PatchSignatureTest, TrustRecordKeepsTheNewestDigests) {
    const std::string root = dir.path().string() + "/";
    // Hashes the bytes of the integer, a cheap way to get a distinct, repeatable digest for each
    // number.
    auto digest = [](int i) { return PS::Digest(&i, sizeof i); };
    EXPECT_FALSE(PS::IsTrustedAssembly(root, "A.dll", digest(0)));
    for (int i = 0; i < 10; ++i)
        PS::TrustAssembly(root, "A.dll", digest(i));
    PS::TrustAssembly(root, "A.dll", digest(5)); // again: moves to the newest, not twice
    // The record holds eight digests. Adding 0 to 9 pushes out 0 and 1; trusting 5 again must not
    // add a ninth entry, which would push out 2 and fail the check at i = 2.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(PS::IsTrustedAssembly(root, "A.dll", digest(i)), i >= 2) << i;
    // Eight entries of 65 bytes each: 64 hex digits and one separator, 520 bytes in all.
    EXPECT_EQ(ReadAll(root + "A.dll.trusted").size(), 8u * 65);
    // Trust belongs to the assembly's name as well as its digest: 9 is still on record for A.dll
    // but does not count for B.dll.
    EXPECT_FALSE(PS::IsTrustedAssembly(root, "B.dll", digest(9)));
}

} // namespace

// A file list that is not what the publisher's tool writes is refused, naming what is
// wrong; a kept list whose signature does not hold is passed over, not believed.
TEST_F(PatchSignatureTest, FileListsAreCheckedBeforeTheyAreBelieved) {
    namespace FL = CoolFramework::PatchFileList;
    // A well-formed digest, so the rows with a bad path are refused for the path alone.
    const std::string digest(64, 'a');
    struct Case {
        std::string text;
        const char* why;
    };
    // The version becomes part of the kept list's file name, so one with path parts in it must be
    // refused just like a bad file path.
    const Case cases[] = {
        {"{", "the file list is unreadable"},
        {R"({"version":"1.0","files":{}})", "version \"1.0\" is not three dot-separated numbers"},
        {R"({"version":"1.0.5/../x","files":{}})", "is not three dot-separated numbers"},
        {R"({"version":"1.0.5","files":{"../a":")" + digest + R"("}})",
         "names \"../a\", not a plain relative name"},
        {R"({"version":"1.0.5","files":{"/a":")" + digest + R"("}})", "names \"/a\""},
        {R"({"version":"1.0.5","files":{"a//b":")" + digest + R"("}})", "names \"a//b\""},
        {R"({"version":"1.0.5","files":{"a":"ABC"}})", "digest of \"a\" is not 64 lowercase hex digits"},
        {R"({"version":"1.0.5","files":{},"removed":["../a"]})",
         "removes \"../a\", not a plain relative name"},
        {R"({"version":"1.0.5","files":{"a":")" + digest + R"("},"removed":["a"]})",
         "both names and removes \"a\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            FL::FromJson(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const PatchSignatureError& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }

    const auto key = PS::GenerateKeyPair();
    const std::string root = dir.path().string();
    // Writes a list and its signature without checking either, so the test can plant bad pairs.
    // Keeping a version again overwrites its earlier pair.
    auto keep = [&](const std::string& version, const std::string& text, const std::string& signature) {
        fs::create_directories(dir / FL::kKeptFolder);
        std::ofstream(dir / FL::KeptListName(version), std::ios::binary) << text;
        std::ofstream(dir / FL::KeptSignatureName(version), std::ios::binary) << signature;
    };
    // The repeated digit stands for the version, so the digest returned tells which list answered.
    const std::string v5 = FL::ToJson({.version = "1.0.5", .files = {{"A.dll", std::string(64, '5')}}});
    keep("1.0.5", v5, FL::Sign(key.privatePem, v5));
    EXPECT_EQ(FL::SignedDigest(root, key.publicKey, "A.dll"), std::string(64, '5'));
    // A newer list: one signed by the key wins, one that is not is passed over.
    const std::string v6 = FL::ToJson({.version = "1.0.6", .files = {{"A.dll", std::string(64, '6')}}});
    keep("1.0.6", v6, FL::Sign(PS::GenerateKeyPair().privatePem, v6));
    std::vector<std::string> problems;
    EXPECT_EQ(FL::SignedDigest(root, key.publicKey, "A.dll", &problems), std::string(64, '5'));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("1.0.6.json: the file list of version 1.0.6 is not signed by this key"),
              std::string::npos)
        << problems[0];
    keep("1.0.6", v6, FL::Sign(key.privatePem, v6));
    // Same text as before, now with the right signature: only the signature decided whether this
    // list counted.
    EXPECT_EQ(FL::SignedDigest(root, key.publicKey, "A.dll"), std::string(64, '6'));
    // A good list kept under another version's name is not that version's.
    keep("1.0.7", v6, FL::Sign(key.privatePem, v6));
    // Drops the entry left by the earlier call, so the count below is for this lookup alone.
    problems.clear();
    EXPECT_EQ(FL::SignedDigest(root, key.publicKey, "A.dll", &problems), std::string(64, '6'));
    // The digest alone cannot show that the misnamed list was passed over, since 1.0.6 gives the
    // same one; the reported problem does.
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(FL::SignedDigest(root, key.publicKey, "B.dll"), std::nullopt);
    // A newer list that removes it: no older list vouches for it any more.
    const std::string v8 = FL::ToJson({.version = "1.0.8", .files = {}, .removed = {"A.dll"}});
    keep("1.0.8", v8, FL::Sign(key.privatePem, v8));
    // The signed lists of 1.0.5 and 1.0.6 are still in the folder, so falling back to them would
    // return a digest here.
    EXPECT_EQ(FL::SignedDigest(root, key.publicKey, "A.dll"), std::nullopt);
}
