// The insertion-ordered text maps the table tools and the map editor keep their tables
// in: the same table of edits on both kinds of storage.
#include "engine/core/OrderedMap.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, int>>;

// Copies the entries out in iteration order, so that maps with different storage can be compared
// with one plain list.
template <class Map> Entries EntriesOf(const Map& map) {
    return Entries(map.begin(), map.end());
}

// One edit and, for those that answer, what it answers.
struct Step {
    // Set and Clear have no answer to check. An Erase that expects false must still spell out a
    // value of 0, as the fields are filled by position.
    enum Kind { Set, TryAdd, Erase, Clear } kind;
    const char* key = "";
    int value = 0;
    bool answer = true; // TryAdd: added; Erase: was there
};

// The steps run in order on an empty map, and expected is the full content afterwards, in order.
struct EditCase {
    const char* name;
    std::vector<Step> steps;
    Entries expected;
};

// In the second case c, a, d, b loses c and becomes a, d, b. Erasing c again answers false, and
// setting it once more puts it after b instead of back in front. The third case erases the final
// entry, where nothing behind it has to move.
const EditCase kEditCases[] = {
    {"assigning keeps the place",
     {{Step::Set, "c", 0},
      {Step::Set, "a", 1},
      {Step::Set, "d", 2},
      {Step::Set, "b", 3},
      {Step::Set, "a", 10}},
     {{"c", 0}, {"a", 10}, {"d", 2}, {"b", 3}}},
    {"erase closes the gap and a re-added key goes last",
     {{Step::Set, "c", 0},
      {Step::Set, "a", 1},
      {Step::Set, "d", 2},
      {Step::Set, "b", 3},
      {Step::Set, "a", 10},
      {Step::Erase, "c"},
      {Step::Erase, "c", 0, false},
      {Step::Set, "c", 20}},
     {{"a", 10}, {"d", 2}, {"b", 3}, {"c", 20}}},
    {"erasing the last entry",
     {{Step::Set, "a", 1}, {Step::Set, "b", 2}, {Step::Erase, "b"}, {Step::Set, "c", 3}},
     {{"a", 1}, {"c", 3}}},
    {"TryAdd leaves a present key alone",
     {{Step::TryAdd, "x", 1}, {Step::TryAdd, "y", 2}, {Step::TryAdd, "x", 5, false}},
     {{"x", 1}, {"y", 2}}},
    {"clear forgets keys and entries",
     {{Step::Set, "a", 1}, {Step::Clear}, {Step::Set, "b", 2}, {Step::Erase, "a", 0, false}},
     {{"b", 2}}},
};

template <class Map> class OrderedMapTest : public ::testing::Test {};
using Storages = ::testing::Types<engine::OrderedMap<int>, engine::StableOrderedMap<int>>;
// Every TYPED_TEST below runs once for each storage, with TypeParam as the map type.
TYPED_TEST_SUITE(OrderedMapTest, Storages);

TYPED_TEST(OrderedMapTest, EntriesComeBackInTheOrderTheirKeysWereFirstAdded) {
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        TypeParam map;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Set:
                // The subscript adds a missing key at the end and otherwise overwrites the value
                // where it stands.
                map[step.key] = step.value;
                break;
            case Step::TryAdd:
                EXPECT_EQ(map.TryAdd(step.key, step.value).second, step.answer) << step.key;
                break;
            case Step::Erase:
                EXPECT_EQ(map.Erase(step.key), step.answer) << step.key;
                break;
            case Step::Clear:
                map.Clear();
                break;
            }
        }
        EXPECT_EQ(EntriesOf(map), c.expected);
        EXPECT_EQ(map.size(), c.expected.size());
        // The index follows every move: each key finds its own value, and nothing else is there.
        for (const auto& [key, value] : c.expected) {
            // Stops the test on a missing key, because the next line dereferences the result.
            ASSERT_NE(map.Find(key), nullptr) << key;
            EXPECT_EQ(*map.Find(key), value) << key;
            EXPECT_TRUE(map.Contains(key)) << key;
        }
        // Lookups of a missing key give null or the caller's fallback. The size is compared again
        // afterwards because a lookup built on the subscript would insert the key.
        EXPECT_EQ(map.Find("absent"), nullptr);
        EXPECT_EQ(map.Get("absent", -1), -1);
        EXPECT_EQ(map.size(), c.expected.size()) << "lookups add nothing";
    }
}

TYPED_TEST(OrderedMapTest, AnInitializerListKeepsTheFirstPlaceAndTheLastValueOfARepeatedKey) {
    const TypeParam map{{"b", 1}, {"a", 2}, {"b", 3}};
    // The inner parentheses keep the commas of the braced list from being taken as separate macro
    // arguments.
    EXPECT_EQ(EntriesOf(map), (Entries{{"b", 3}, {"a", 2}}));
}

TYPED_TEST(OrderedMapTest, CopiesAreIndependentAndEqualityAsksForTheSameOrder) {
    TypeParam map{{"a", 1}, {"b", 2}};
    TypeParam copy = map;
    EXPECT_EQ(copy, map);
    // Emptying the copy must leave the source's entries and index alone. Assigning map to it again
    // then checks that a cleared map can be refilled.
    copy.Clear();
    EXPECT_TRUE(map.Contains("a"));
    copy = map;
    copy["a"] = 5;
    EXPECT_EQ(map.Get("a", 0), 1);
    EXPECT_FALSE(copy == map);
    // Holds the same pairs as map in the other order, which must count as different.
    EXPECT_FALSE((TypeParam{{"b", 2}, {"a", 1}} == map));
    TypeParam moved = std::move(copy);
    EXPECT_EQ(moved.Get("a", 0), 5);
    // Looking up by key after the move shows that the index moved along with the entries and still
    // leads to the right ones.
    EXPECT_EQ(*moved.Find("b"), 2);
    moved = map;
    EXPECT_EQ(moved, map);
}

TEST(StableOrderedMapTest, ValuesStayPutWhileEntriesAreAdded) {
    engine::StableOrderedMap<std::vector<std::string>> map;
    // The pointer is taken before 4,999 more keys go in. Storage that moved its values while
    // growing would leave it dangling, so both the address and the content seen through the old
    // pointer are checked.
    std::vector<std::string>* first = &map["0"];
    first->push_back("kept");
    for (int i = 1; i < 5000; ++i)
        map[std::to_string(i)].push_back(std::to_string(i));
    EXPECT_EQ(first, map.Find("0"));
    EXPECT_THAT(*first, ::testing::ElementsAre("kept"));
}

} // namespace
