// The tools' file writes: whole or not at all, through a temporary nobody can predict.
#include "tools/ToolFile.h"

#include "tests/tools/ToolTestSupport.h"
#include "tools/TableDataError.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace CoolFramework;
using namespace tooltest;
namespace fs = std::filesystem;

namespace {

// Adds nothing to the base; it only gives these tests a suite name of their own.
class ToolFileTest : public WorkFolderTest {};

TEST_F(ToolFileTest, ALinkPlantedAtTheOldTemporaryNameIsNotWrittenThrough) {
    const fs::path target = work / "Hero.xml";
    const fs::path victim = work / "victim.txt";
    writeText(victim, "keep me");
    writeText(target, "old");
    // The link sits at a name that can be worked out from the target and the process id. A writer
    // that opened this name for its temporary would follow the link and overwrite victim.txt.
    fs::create_symlink(victim, fmt::format("{}.{}.tmp", target.string(), ::getpid()));
    ToolFile::WriteReplacing(target.string(), "new");
    EXPECT_EQ(readText(target), "new");
    EXPECT_EQ(readText(victim), "keep me");
    // Counting the entries catches a temporary file left behind under whatever name it had.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(work))
        ++entries;
    EXPECT_EQ(entries, 3u) << "the target, the victim and the planted link; no temporary left";
}

} // namespace
