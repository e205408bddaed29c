// The insertion-ordered text map the table tools and the map editor keep their tables in.
#include "engine/core/OrderedMap.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::OrderedMap;
using Entries = std::vector<std::pair<std::string, int>>;

Entries EntriesOf(const OrderedMap<int>& map) {
    return Entries(map.begin(), map.end());
}

struct OrderCase {
    const char* name;
    std::function<void(OrderedMap<int>&)> edit;
    Entries expected;
};

class OrderedMapOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderedMapOrderTest, EntriesComeBackInTheOrderTheirKeysWereFirstAdded) {
    OrderedMap<int> map;
    GetParam().edit(map);
    EXPECT_EQ(EntriesOf(map), GetParam().expected);
    EXPECT_EQ(map.size(), GetParam().expected.size());
    // The index follows every move: each key still finds its own value.
    for (const auto& [key, value] : GetParam().expected) {
        ASSERT_NE(map.Find(key), nullptr) << key;
        EXPECT_EQ(*map.Find(key), value) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, OrderedMapOrderTest,
                         ::testing::Values(OrderCase{"AssigningKeepsThePlace",
                                                     [](OrderedMap<int>& m) {
                                                         for (const char* key : {"c", "a", "d", "b"})
                                                             m[key] = static_cast<int>(m.size());
                                                         m["a"] = 10;
                                                     },
                                                     {{"c", 0}, {"a", 10}, {"d", 2}, {"b", 3}}},
                                           OrderCase{"EraseClosesTheGapAndAReAddedKeyGoesLast",
                                                     [](OrderedMap<int>& m) {
                                                         for (const char* key : {"c", "a", "d", "b"})
                                                             m[key] = static_cast<int>(m.size());
                                                         m["a"] = 10;
                                                         EXPECT_TRUE(m.Erase("c"));
                                                         EXPECT_FALSE(m.Erase("c"));
                                                         m["c"] = 20;
                                                     },
                                                     {{"a", 10}, {"d", 2}, {"b", 3}, {"c", 20}}},
                                           OrderCase{"TryAddLeavesAPresentKeyAlone",
                                                     [](OrderedMap<int>& m) {
                                                         EXPECT_TRUE(m.TryAdd("x", 1).second);
                                                         EXPECT_TRUE(m.TryAdd("y", 2).second);
                                                         const auto [value, added] = m.TryAdd("x", 5);
                                                         EXPECT_FALSE(added);
                                                         EXPECT_EQ(*value, 1);
                                                     },
                                                     {{"x", 1}, {"y", 2}}},
                                           OrderCase{"ALookupAddsNothing",
                                                     [](OrderedMap<int>& m) {
                                                         m["k"] = 1;
                                                         EXPECT_EQ(m.Find("z"), nullptr);
                                                         EXPECT_FALSE(m.Contains("z"));
                                                         EXPECT_EQ(m.Get("z", -1), -1);
                                                         EXPECT_EQ(m.Get("k", -1), 1);
                                                     },
                                                     {{"k", 1}}},
                                           OrderCase{"ClearEmptiesKeysAndEntries",
                                                     [](OrderedMap<int>& m) {
                                                         m["a"] = 1;
                                                         m.Clear();
                                                         EXPECT_TRUE(m.empty());
                                                         EXPECT_FALSE(m.Contains("a"));
                                                         m["b"] = 2;
                                                     },
                                                     {{"b", 2}}}),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(OrderedMapTest, AnInitializerListKeepsTheFirstPlaceAndTheLastValueOfARepeatedKey) {
    const OrderedMap<int> map{{"b", 1}, {"a", 2}, {"b", 3}};
    EXPECT_EQ(EntriesOf(map), (Entries{{"b", 3}, {"a", 2}}));
}

TEST(OrderedMapTest, ValuesStayPutWhileEntriesAreAdded) {
    OrderedMap<std::vector<std::string>> map;
    std::vector<std::string>* first = &map["0"];
    first->push_back("kept");
    for (int i = 1; i < 5000; ++i)
        map[std::to_string(i)].push_back(std::to_string(i));
    EXPECT_EQ(first, map.Find("0"));
    EXPECT_THAT(*first, ::testing::ElementsAre("kept"));
}

TEST(OrderedMapTest, CopiesAreIndependentAndEqualityAsksForTheSameOrder) {
    OrderedMap<int> map{{"a", 1}, {"b", 2}};
    OrderedMap<int> copy = map;
    EXPECT_EQ(copy, map);
    copy.Clear();
    EXPECT_TRUE(map.Contains("a"));
    copy = map;
    copy["a"] = 5;
    EXPECT_EQ(map.Get("a", 0), 1);
    EXPECT_FALSE(copy == map);
    EXPECT_FALSE((OrderedMap<int>{{"b", 2}, {"a", 1}} == map));
    OrderedMap<int> moved = std::move(copy);
    EXPECT_EQ(moved.Get("a", 0), 5);
    EXPECT_EQ(*moved.Find("b"), 2);
}

} // namespace
