// kestrel-pack on folders that hold symbolic links: a link that stays inside the input is
// packed under its own name, one that leads outside stops the run with an error naming
// the link and its target, and no archive or bundle is written.
#include "tests/apps/kestrel-pack/PackRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using packtest::ReadFile;
using packtest::WriteFile;

// Builds a small folder tree for each test, runs the real packer on it through RunPack, and judges
// the run by exit code, exact stderr text and what then lies on disk. SetUp makes two sibling
// folders: in, the input, and elsewhere, the place links must not reach. A test adds links, calls
// Pack and reads err, which the next call overwrites. Archives, bundles and captured output land
// beside in, not within it, so one run's results are not the next run's input.
class PackTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / "elsewhere/outside.txt", "not for the archive");
        WriteFile(dir / "in/version.json", R"({"version": "1.2.3"})");
        WriteFile(dir / "in/a.txt", "inside");
    }

    // Runs kestrel-pack with args; its exit code, stderr in err.
    int Pack(const std::string& args) {
        std::string out;
        return packtest::RunPack(args, dir.path(), out, err);
    }

    // name -> content of every entry of the archive.
    std::vector<std::pair<std::string, std::string>> Entries(const fs::path& archive) {
        std::vector<std::pair<std::string, std::string>> out;
        int error = 0;
        zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
        // ADD_FAILURE records the failure without leaving the function, as the ASSERT macros need
        // a void one. The empty list then fails the caller's comparison too.
        if (!z) {
            ADD_FAILURE() << archive << " does not open";
            return out;
        }
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
            // The size in the entry's stat is the uncompressed one, so the buffer fits the whole
            // content.
            std::string data(st.size, '\0');
            zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
            // Entries keep their archive order, so comparing the lists checks the order as well as
            // the content.
            out.emplace_back(st.name, data);
        }
        zip_close(z);
        return out;
    }

    // Links within the temporary path are resolved too, as in the target the program prints. The
    // path must exist, or fs::canonical throws.
    std::string Canonical(const fs::path& p) { return fs::canonical(p).string(); }

    kestrel::test::TempDir dir{"kestrel-pack"};
    std::string err;
};

TEST_F(PackTest, PatchPacksALinkInsideTheFolderUnderItsOwnName) {
    fs::create_symlink("a.txt", dir / "in/alias.txt");
    fs::create_directories(dir / "in/sub");
    // A relative target is resolved from the link's own folder: ../a.txt in in/sub is in/a.txt.
    fs::create_symlink("../a.txt", dir / "in/sub/up.txt");
    ASSERT_EQ(Pack("patch " + (dir / "in").string() + " " + (dir / "p.zip").string()), 0) << err;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a.txt", "inside"},
        {"alias.txt", "inside"},
        {"sub/up.txt", "inside"},
        {"version.json", R"({"version": "1.2.3"})"},
    };
    EXPECT_EQ(Entries(dir / "p.zip"), expected);
}

TEST_F(PackTest, PatchRefusesLinksLeadingOutsideTheFolder) {
    // An empty target stands for the absolute path of elsewhere/outside.txt, filled in by the
    // loop.
    const struct {
        const char* what;
        const char* link;
        fs::path target;
        bool directory;
    } cases[] = {
        {"a file", "outside.txt", "../elsewhere/outside.txt", false},
        {"a file, deeper", "sub/deep/x.txt", "../../../elsewhere/outside.txt", false},
        {"a folder", "shared", "../elsewhere", true},
        {"an absolute path", "abs.txt", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path link = dir / "in" / c.link;
        fs::create_directories(link.parent_path());
        const fs::path target = c.target.empty() ? dir / "elsewhere/outside.txt" : c.target;
        if (c.directory)
            fs::create_directory_symlink(target, link);
        else
            fs::create_symlink(target, link);
        // The error names the resolved target rather than the link's text, so ../elsewhere is
        // expected as the full path of elsewhere.
        const std::string leadsTo =
            Canonical(c.directory ? dir / "elsewhere" : dir / "elsewhere/outside.txt");

        EXPECT_EQ(Pack("patch " + (dir / "in").string() + " " + (dir / "p.zip").string()), 1);
        EXPECT_EQ(err, "kestrel-pack patch: " + std::string(c.link) + ": a symbolic link to " + leadsTo +
                           ", outside " + (dir / "in").string() + "; nothing outside the folder is packed\n");
        EXPECT_FALSE(fs::exists(dir / "p.zip"));
        EXPECT_FALSE(fs::exists(dir / "p.zip.tmp"));
        // Removes the link, not its target. Left in place, it would be a second outside link in
        // the next case, whose error must name that case's own link.
        fs::remove(link);
    }
}

TEST_F(PackTest, BundleRefusesAssetsReachedThroughLinksLeadingOutside) {
    // All three links stay in the folder for every case, so alias.txt must build although
    // secret.txt and shared lie beside it: only the assets content.json names count.
    fs::create_symlink(dir / "elsewhere/outside.txt", dir / "in/secret.txt");
    fs::create_directory_symlink("../elsewhere", dir / "in/shared");
    fs::create_symlink("a.txt", dir / "in/alias.txt");
    const struct {
        const char* file;
        std::string error; // empty: built
    } cases[] = {
        {"secret.txt", "secret.txt leads outside the content folder through a symbolic link, to " +
                           Canonical(dir / "elsewhere/outside.txt")},
        {"shared/outside.txt", "shared/outside.txt leads outside the content folder through a symbolic "
                               "link, to " +
                                   Canonical(dir / "elsewhere/outside.txt")},
        {"alias.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(dir / "in/content.json",
                  std::string(R"({"bundles": [{"name": "ui", "assets": [{"type": "text", "file": ")") +
                      c.file + R"("}]}]})");
        // Clears the last run's result, so that out can exist below only if this run made it.
        fs::remove_all(dir / "out");
        const int code = Pack("bundle " + (dir / "in/content.json").string() + " " + (dir / "out").string());
        if (c.error.empty()) {
            EXPECT_EQ(code, 0) << err;
            EXPECT_TRUE(fs::exists(dir / "out/ui"));
        } else {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(err, "kestrel-pack bundle: bundle ui: asset file " + c.error + "\n");
            EXPECT_FALSE(fs::exists(dir / "out"));
        }
    }
}

} // namespace
