// The journal of an unpack cut short, as the next start reads it: a journal that cannot
// be read is reported, naming the file and where it goes wrong, and nothing is moved.
#include "launcher/update/PatchArchive.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using CoolFramework::PatchArchive;

TEST(PatchJournal, AnUnreadableJournalIsReportedAndLeftInPlace) {
    const struct {
        std::string text;
        std::string fault;
    } cases[] = {
        {R"({"moves":[)", "unreadable (syntax error at byte 11"},
        {R"({"moves":)" + std::string(10'000, '['), "unreadable (nested deeper than 256 levels at byte 265)"},
        {R"({"folders":[]})", "unreadable ("},
        {R"({"moves":["../outside"]})", "entry \"../outside\" leads outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 24));
        kestrel::test::TempDir root("kestrel-journal");
        const fs::path journal = root / ".kpatch-journal";
        std::ofstream(journal, std::ios::binary) << c.text;
        std::ofstream(root / "kept.txt") << "old";

        PatchArchive::Recovered recovered;
        const std::string error = PatchArchive::Recover(root.path().string(), &recovered);
        EXPECT_EQ(error.rfind(journal.string() + ": " + c.fault, 0), 0u) << error;
        EXPECT_FALSE(recovered.completed || recovered.undone);
        EXPECT_TRUE(fs::exists(journal));
        EXPECT_TRUE(fs::exists(root / "kept.txt"));
    }
}

} // namespace
