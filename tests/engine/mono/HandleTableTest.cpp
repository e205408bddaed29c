// HandleTable: handles are never reused, and a release asked for on another thread (the
// collector's) takes effect on the main thread, where the release hook then runs.
#include "engine/mono/HandleTable.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace engine::mono::testing {
namespace {

struct Item {
    int value = 0;
};

struct HandleTableTest : ::testing::Test {
    std::vector<int> released; // values, in release order
    std::vector<std::thread::id> releasedOn;
    HandleTable<Item> table{[this](Item& item) {
        released.push_back(item.value);
        releasedOn.push_back(std::this_thread::get_id());
    }};
};

TEST_F(HandleTableTest, HandlesStartAtOneAndAreNeverReused) {
    const int first = table.Add(std::make_shared<Item>(Item{10}));
    const int second = table.Add(std::make_shared<Item>(Item{20}));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    table.Release(first);
    const int third = table.Add(std::make_shared<Item>(Item{30}));
    EXPECT_EQ(third, 3);
    EXPECT_EQ(table.Find(first), nullptr);
    ASSERT_NE(table.Find(third), nullptr);
    EXPECT_EQ(table.Find(third)->value, 30);
    EXPECT_EQ(table.Find(0), nullptr);
    EXPECT_EQ(table.Find(99), nullptr);
}

TEST_F(HandleTableTest, ReleaseRunsTheHookOnceAndIgnoresUnknownHandles) {
    const int handle = table.Add(std::make_shared<Item>(Item{7}));
    table.Release(handle);
    table.Release(handle);
    table.Release(42);
    EXPECT_EQ(released, std::vector<int>{7});
    EXPECT_EQ(table.Size(), 0u);
}

TEST_F(HandleTableTest, ReleaseFromAnotherThreadWaitsForTheMainThread) {
    const int a = table.Add(std::make_shared<Item>(Item{1}));
    const int b = table.Add(std::make_shared<Item>(Item{2}));
    std::thread collector([&] {
        table.ReleaseLater(a);
        table.ReleaseLater(a); // a finalizer and a late second ask: released once
    });
    collector.join();
    // Queued only: the object and the table are untouched until the main thread looks.
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(table.Size(), 2u);

    EXPECT_EQ(table.Find(a), nullptr);
    EXPECT_EQ(released, std::vector<int>{1});
    EXPECT_EQ(releasedOn, std::vector<std::thread::id>{std::this_thread::get_id()});
    ASSERT_NE(table.Find(b), nullptr);
    EXPECT_EQ(table.Find(b)->value, 2);
}

} // namespace
} // namespace engine::mono::testing
