// The temporary folder the suites share: unique per object, and gone with its contents.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using kestrel::test::TempDir;

namespace {

// Creates TempDir objects on the real file system and looks at the disk before and after their
// destructors run. Where a folder is checked after its object has gone, the path is first copied
// out of an inner scope.
TEST(TempDirTest, MakesAnEmptyFolderAndRemovesItWithItsContents) {
    fs::path kept;
    {
        TempDir dir("kestrel-tempdir");
        kept = dir.path();
        ASSERT_TRUE(fs::is_directory(kept));
        EXPECT_TRUE(fs::is_empty(kept));
        EXPECT_EQ(kept.parent_path(), fs::temp_directory_path());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(kept.filename().string().rfind("kestrel-tempdir-", 0), 0u) << kept;
        EXPECT_EQ(dir / "a" / "b.txt", kept / "a" / "b.txt");
        EXPECT_FALSE(fs::exists(dir / "a")) << "joining makes nothing";
        fs::create_directories(dir / "a");
        std::ofstream(dir / "a" / "b.txt") << "text";
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TempDirTest, FoldersMadeAtTheSameTimeAreDistinct) {
    constexpr int kThreads = 8;
    constexpr int kEach = 16;
    // All are held until the count, so no name is freed and taken again in between.
    std::vector<std::vector<std::unique_ptr<TempDir>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            // Each thread appends only to its own inner vector, and the outer one is already full
            // size, so no lock is needed.
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(std::make_unique<TempDir>());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<fs::path> distinct;
    for (const auto& dirs : made)
        for (const auto& dir : dirs)
            distinct.insert(dir->path());
    // A repeated path would collapse in the set and leave fewer than 8 * 16 = 128.
    EXPECT_EQ(distinct.size(), size_t{kThreads * kEach});
}

TEST(TempDirTest, AKeptFolderOutlivesItsObject) {
    fs::path kept;
    {
        TempDir dir;
        kept = dir.path();
        std::ofstream(dir / "log.txt") << "text";
        dir.Keep();
    }
    EXPECT_TRUE(fs::exists(kept / "log.txt"));
    // After Keep the destructor leaves the folder, so the test deletes it.
    fs::remove_all(kept);
}

TEST(TempDirTest, AFolderAlreadyRemovedIsNoError) {
    TempDir dir;
    // The destructor then finds nothing to remove and must not throw.
    fs::remove_all(dir.path());
}

} // namespace
