/*
 * Checks the road search from three sides: small maps whose routes, scores and lists are written
 * out by hand, random maps compared with outside yardsticks, and one recorded number for 2,000
 * routes. The yardsticks are a plain rewrite of the search, which must agree down to the node
 * fields, and a cheapest-walk calculation, which bounds the cost. A search keeps its scores and
 * parents in the nodes of the table it is given, so routes are pointers into that table and a
 * later search on it starts among the leftovers of earlier ones. Several tests use this on
 * purpose, running many searches on one table.
 */
#include "map/AStarRoadSeeker.h"

#include "map/CellKey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <unordered_map>

using Map::AStarRoadSeeker;
using Map::CellKey;
using Map::GridData;
using Map::GridDataTable;
using Map::RoadNode;
using Map::RoadNodeTable;
using Result = Map::AStarRoadSeeker::Result;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// A map of every cell from (x0, y0) to (x1, y1); cells named in mountains are terrain 2.
std::shared_ptr<RoadNodeTable> Grid(int x0, int y0, int x1, int y1,
                                    const std::set<std::string>& mountains = {},
                                    const std::set<std::string>& missing = {}) {
    GridDataTable cells;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            const std::string key = CellKey(x, y);
            if (missing.count(key))
                continue;
            GridData cell;
            cell.WordPosX = x;
            cell.WordPosY = y;
            // Only these two terrain values appear on the grids: 2 gives a node whose Pass is
            // false, 0 one that can be walked on. A missing cell differs from a mountain in having
            // no node at all, so even flying cannot enter it.
            cell.Land = mountains.count(key) ? 2 : 0;
            cells[key] = cell;
        }
    return std::make_shared<RoadNodeTable>(RoadNode::MakeTable(cells));
}

// Names nodes by their own position, not by the key they are stored under. That lets routes from
// different tables be compared, where the pointers would differ. When a node sits under a foreign
// key, KeysOf is the one that tells it apart.
std::vector<std::string> Keys(const std::vector<RoadNode*>& route) {
    std::vector<std::string> keys;
    for (const RoadNode* node : route)
        keys.push_back(CellKey(node->Cx, node->Cy));
    return keys;
}

struct Search {
    // Must stay declared before seeker, whose initializer reads it: members are initialized in
    // declaration order. Holding the table here also keeps the pointers in route valid for as long
    // as the Search lives.
    std::shared_ptr<RoadNodeTable> nodes;
    AStarRoadSeeker seeker{nodes};
    std::vector<RoadNode*> route;
    Result result = Result::OutOfStepRange;

    Search(std::shared_ptr<RoadNodeTable> table, const std::string& from, const std::string& to,
           bool isFly = false)
        : nodes(std::move(table)) {
        // Goes through nodes because table has been moved from by now.
        result = seeker.SeekPath(isFly, &nodes->at(from), &nodes->at(to), route);
    }
};

TEST(AStarRoadSeekerTest, NodeTableAndNodeText) {
    GridDataTable cells;
    cells["3_-2"] = GridData("_2___3_-2");
    cells["0_0"] = GridData("_3___0_0");
    cells["1_0"] = GridData("_4___1_0");
    const RoadNodeTable table = RoadNode::MakeTable(cells);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_FALSE(table.at("3_-2").Pass);
    EXPECT_FALSE(table.at("0_0").Pass);
    EXPECT_TRUE(table.at("1_0").Pass);
    EXPECT_EQ(table.at("3_-2").ToString(), "Cx:3 Cy:-2 F:0 G:0 H:0 S:0");
    // The positional values pin the field order Cx, Cy, F, G, H, S, Pass, Parent. The text leaves
    // out the last two, which is why TableText adds them itself.
    RoadNode node{3, -2, 40, 10, 30, 24, true, nullptr};
    EXPECT_EQ(node.ToString(), "Cx:3 Cy:-2 F:40 G:10 H:30 S:24");
    // RouteDigest folds these numbers in, so renumbering the results would change the recorded
    // digest as well.
    EXPECT_EQ(static_cast<int>(Result::Unreachable), 0);
    EXPECT_EQ(static_cast<int>(Result::Reachable), 1);
    EXPECT_EQ(static_cast<int>(Result::OutOfStepRange), 2);
}

TEST(AStarRoadSeekerTest, ACopiedOrMovedTableSearchesItsOwnNodes) {
    auto original = Grid(0, 0, 4, 0);
    const auto expected = Keys(Search(original, "0_0", "4_0").route); // the original's grid is built
    const std::string before = original->at("2_0").ToString();

    auto copy = std::make_shared<RoadNodeTable>(*original);
    // Searching backwards turns the parents round: 1_0 now comes from 2_0, where the forward
    // search came from 0_0. Comparing with the address of the copy's own 2_0 also catches links
    // that lead into the original table.
    Search onCopy(copy, "4_0", "0_0");
    EXPECT_THAT(Keys(onCopy.route), ElementsAre("4_0", "3_0", "2_0", "1_0", "0_0"));
    EXPECT_EQ(copy->at("1_0").Parent, &copy->at("2_0"));
    EXPECT_EQ(original->at("2_0").ToString(), before) << "the search wrote into the copy's nodes only";

    // The target starts with two cells and ends with five, so 4_0 is found only if the search
    // looks at the assigned contents and not at the earlier size.
    auto assigned = Grid(0, 0, 1, 0);
    *assigned = *original;
    EXPECT_EQ(Keys(Search(assigned, "0_0", "4_0").route), expected);
    EXPECT_EQ(assigned->at("4_0").Parent, &assigned->at("3_0"));

    // Comes last because original is not used again once it has been moved from.
    auto moved = std::make_shared<RoadNodeTable>(std::move(*original));
    EXPECT_EQ(Keys(Search(moved, "0_0", "4_0").route), expected);
}

TEST(AStarRoadSeekerTest, CellsFarApartAreSearchedByKey) {
    // A grid over both would hold billions of empty cells.
    auto nodes = Grid(-1, -1, 4, 1, {"2_0", "2_1"});
    RoadNode far;
    far.Cx = 1000000000;
    far.Pass = true;
    nodes->emplace(CellKey(1000000000, 0), far);
    Search s(nodes, "0_0", "4_0");
    // The same map without the far node is the yardstick. Comparing the closed and open lists as
    // well shows that the cells were visited in the same order, not merely that the routes agree.
    Search near(Grid(-1, -1, 4, 1, {"2_0", "2_1"}), "0_0", "4_0");
    EXPECT_EQ(s.result, Result::Reachable);
    EXPECT_EQ(Keys(s.route), Keys(near.route));
    EXPECT_EQ(Keys(s.seeker._closeList), Keys(near.seeker._closeList));
    EXPECT_EQ(Keys(s.seeker._openList), Keys(near.seeker._openList));
    // The far cell has no neighbours, so the search ends after expanding the start, and the route
    // to the nearest expanded cell is the start alone.
    Search alone(nodes, "1000000000_0", "0_0");
    EXPECT_EQ(alone.result, Result::Unreachable);
    EXPECT_THAT(Keys(alone.route), ElementsAre("1000000000_0"));
}

TEST(AStarRoadSeekerTest, NeighboursAreScoredInOrderWithStraightAndDiagonalCosts) {
    auto nodes = Grid(-2, -2, 2, 2);
    AStarRoadSeeker seeker(nodes);
    // Sets by hand what SeekPath would set, to look at a single round of neighbours. SetFirstNodeF
    // opens the start and nothing takes it out again, hence 0_0 at the head of the open list
    // below.
    seeker._startNode = seeker._currentNode = &nodes->at("0_0");
    seeker._targetNode = &nodes->at("2_1");
    seeker.SetFirstNodeF();
    seeker.SearchRoundNodes(seeker._currentNode, false);
    // The order runs from (0, -1) round to (-1, -1). Equal F is settled by who was opened first,
    // so changing this order changes routes.
    EXPECT_THAT(Keys(seeker._openList),
                ElementsAre("0_0", "0_-1", "1_-1", "1_0", "1_1", "0_1", "-1_1", "-1_0", "-1_-1"));
    // From (0, 0) to (2, 1), H is 10 * (2 + 1) = 30, while S counts one diagonal and one straight
    // step, 14 + 10 = 24. F adds G to H and not to S.
    EXPECT_EQ(nodes->at("0_0").ToString(), "Cx:0 Cy:0 F:30 G:0 H:30 S:24");
    EXPECT_EQ(nodes->at("1_0").ToString(), "Cx:1 Cy:0 F:30 G:10 H:20 S:14");
    EXPECT_EQ(nodes->at("1_1").ToString(), "Cx:1 Cy:1 F:24 G:14 H:10 S:10");
    EXPECT_EQ(nodes->at("-1_-1").ToString(), "Cx:-1 Cy:-1 F:64 G:14 H:50 S:38");
    EXPECT_EQ(nodes->at("1_1").Parent, &nodes->at("0_0"));
}

TEST(AStarRoadSeekerTest, AShorterRouteReplacesTheParentAndALongerOneDoesNot) {
    auto nodes = Grid(0, 0, 3, 0);
    AStarRoadSeeker seeker(nodes);
    RoadNode& a = nodes->at("0_0");
    RoadNode& b = nodes->at("1_0");
    RoadNode& n = nodes->at("2_0");
    seeker._targetNode = &nodes->at("3_0");
    // Stands for a node already opened at cost 30. It has to be in the open list for its old G to
    // count: a node met for the first time takes whatever cost it is offered.
    n.G = 30;
    seeker._openList = {&n};
    a.G = 25;
    seeker._currentNode = &a;
    // The step is priced by whether the two cells share a row or column, not by their distance, so
    // from (0, 0) to (2, 0) it costs 10 and the offer is 25 + 10 = 35.
    seeker.SetNodeF(&n);
    EXPECT_EQ(n.ToString(), "Cx:2 Cy:0 F:0 G:30 H:0 S:0") << "g 35 is no better than 30";
    EXPECT_EQ(n.Parent, nullptr);
    b.G = 0;
    seeker._currentNode = &b;
    // The offer is now 0 + 10 = 10, below 30, so G, the parent and the scores are all replaced.
    // The node keeps its one entry in the open list, and with it its place among ties.
    seeker.SetNodeF(&n);
    EXPECT_EQ(n.ToString(), "Cx:2 Cy:0 F:20 G:10 H:10 S:10");
    EXPECT_EQ(n.Parent, &b);
    EXPECT_EQ(seeker._openList.size(), 1u);
}

TEST(AStarRoadSeekerTest, StartIsTheTarget) {
    Search s(Grid(-3, -3, 3, 3), "0_0", "0_0");
    EXPECT_EQ(s.result, Result::Reachable);
    EXPECT_THAT(Keys(s.route), ElementsAre("0_0"));
    // The start is expanded like any other node before it is recognised as the target, which
    // leaves exactly one closed node.
    EXPECT_EQ(s.seeker._closeList.size(), 1u);
}

TEST(AStarRoadSeekerTest, TargetBesideTheStart) {
    Search straight(Grid(-3, -3, 3, 3), "0_0", "1_0");
    EXPECT_EQ(straight.result, Result::Reachable);
    EXPECT_THAT(Keys(straight.route), ElementsAre("0_0", "1_0"));
    EXPECT_EQ(straight.route.back()->G, 10);

    Search diagonal(Grid(-3, -3, 3, 3), "0_0", "-1_1");
    EXPECT_EQ(diagonal.result, Result::Reachable);
    EXPECT_THAT(Keys(diagonal.route), ElementsAre("0_0", "-1_1"));
    EXPECT_EQ(diagonal.route.back()->G, 14);
    // The target's own neighbours were scored before the search ended.
    EXPECT_EQ(diagonal.nodes->at("-2_2").Parent, &diagonal.nodes->at("-1_1"));
}

TEST(AStarRoadSeekerTest, RouteAroundAWall) {
    // A wall at x = 2 from y = -1 to 2; the way round passes (2, -2).
    Search s(Grid(-1, -4, 5, 4, {"2_-1", "2_0", "2_1", "2_2"}), "0_0", "4_0");
    EXPECT_EQ(s.result, Result::Reachable);
    EXPECT_THAT(Keys(s.route), ElementsAre("0_0", "1_-1", "2_-2", "3_-1", "4_0"));
    // Four diagonal steps at 14 each.
    EXPECT_EQ(s.route.back()->G, 56);
}

TEST(AStarRoadSeekerTest, DiagonalStepsPassBetweenTwoBlockedCells) {
    // Only the cell being entered has to be passable; the two cells a diagonal step squeezes
    // between are not looked at.
    Search s(Grid(0, 0, 1, 1, {"1_0", "0_1"}), "0_0", "1_1");
    EXPECT_EQ(s.result, Result::Reachable);
    EXPECT_THAT(Keys(s.route), ElementsAre("0_0", "1_1"));
}

TEST(AStarRoadSeekerTest, BlockedTargetGivesTheRouteToTheNearestExpandedCell) {
    Search s(Grid(-5, -5, 8, 5, {"3_0"}), "0_0", "3_0");
    EXPECT_EQ(s.result, Result::Unreachable);
    // The cells straight beside the target all have S 10, so F decides: 2_0 has 20 + 10 = 30,
    // while (3, 1) costs at least 34 to reach and has F 44 or more.
    EXPECT_THAT(Keys(s.route), ElementsAre("0_0", "1_0", "2_0"));
    EXPECT_EQ(s.nodes->at("3_0").G, 0) << "the target was never opened";
    // The grid holds 154 cells, so it is the step limit that ends this search and not an empty
    // open list.
    EXPECT_EQ(s.seeker._closeList.size(), 49u);
}

TEST(AStarRoadSeekerTest, EnclosedStartStaysWhereItIs) {
    // Blocked on four sides, missing on the other four.
    Search s(Grid(-1, -1, 3, 1, {"0_-1", "1_0", "0_1", "-1_0"}, {"1_-1", "1_1", "-1_1", "-1_-1"}), "0_0",
             "3_0");
    EXPECT_EQ(s.result, Result::Unreachable);
    EXPECT_THAT(Keys(s.route), ElementsAre("0_0"));
    EXPECT_THAT(Keys(s.seeker._closeList), ElementsAre("0_0"));
    // The empty open list tells this ending from one by the step limit; the result is Unreachable
    // in both cases.
    EXPECT_TRUE(s.seeker._openList.empty());
}

TEST(AStarRoadSeekerTest, TargetBeyondFortyNineExpansions) {
    Search s(Grid(-2, -2, 100, 2), "0_0", "100_0");
    EXPECT_EQ(s.result, Result::Unreachable);
    EXPECT_EQ(s.seeker._closeList.size(), 49u);
    std::vector<std::string> line;
    for (int x = 0; x <= 48; ++x)
        line.push_back(CellKey(x, 0));
    // Each step along the row moves 10 from H to G, so F stays 1000, while the diagonal neighbour
    // (1, 1) has 14 + 1000 = 1014. All 49 expansions therefore follow the row and end at (48, 0),
    // 52 straight steps or S 520 from the target.
    EXPECT_THAT(Keys(s.route), ElementsAreArray(line));
    EXPECT_EQ(s.route.back()->S, 520);

    // The start uses up the first expansion, so the 49th falls on (48, 0), the last target this
    // row allows.
    Search near(Grid(-2, -2, 100, 2), "0_0", "48_0");
    EXPECT_EQ(near.result, Result::Reachable) << "49 expansions reach 48 steps away";
    EXPECT_EQ(near.route.size(), 49u);
}

TEST(AStarRoadSeekerTest, FlyingIgnoresBlockedTerrain) {
    const std::set<std::string> wall{"2_-2", "2_-1", "2_0", "2_1", "2_2"};
    Search flying(Grid(-1, -4, 5, 4, wall), "0_0", "4_0", true);
    Search open(Grid(-1, -4, 5, 4), "0_0", "4_0", true);
    EXPECT_EQ(flying.result, Result::Reachable);
    EXPECT_EQ(Keys(flying.route), Keys(open.route));
    EXPECT_THAT(Keys(flying.route), ElementsAre("0_0", "1_0", "2_0", "3_0", "4_0"));

    Search walking(Grid(-1, -4, 5, 4, wall), "0_0", "4_0");
    EXPECT_EQ(walking.result, Result::Reachable);
    // The gaps are at (2, -3) and (2, 3), three rows off the direct line: at least three steps out
    // and three back, which with the start makes seven nodes.
    EXPECT_EQ(walking.route.size(), 7u);
}

} // namespace

namespace {

// 2,000 searches between random cells of a 60 × 40 map with random mountains and holes,
// walking and flying, on one table: every route and result folded into one number,
// recorded under the tie rule (of equal F the node opened first is expanded first). A
// change to how the search works inside must leave it as it is.
uint64_t RouteDigest() {
    // The standard fixes the numbers this generator yields for a seed. They are reduced with %
    // because the library's distributions may differ between implementations, and the digest would
    // differ with them.
    std::mt19937 random(20261224);
    std::set<std::string> mountains, missing;
    for (int x = -30; x < 30; ++x)
        for (int y = -20; y < 20; ++y) {
            const int roll = static_cast<int>(random() % 100);
            if (roll < 22)
                mountains.insert(CellKey(x, y));
            else if (roll < 25)
                missing.insert(CellKey(x, y));
        }
    // Grid includes its end cells, while the loops above stop before theirs, hence 29 and 19 for
    // the same 60 × 40 area.
    auto nodes = Grid(-30, -20, 29, 19, mountains, missing);
    std::vector<std::string> keys;
    for (const auto& [key, node] : *nodes)
        keys.push_back(key);
    // Sorted so that a random index picks the same cell whatever order the table is iterated in.
    std::sort(keys.begin(), keys.end());
    uint64_t digest = 1469598103934665603ull;
    // Each value is mixed in before the multiplication, so the order of the values matters too.
    // The arithmetic is unsigned and simply wraps on overflow.
    auto fold = [&digest](int64_t v) { digest = (digest ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
    for (int i = 0; i < 2000; ++i) {
        const std::string& from = keys[random() % keys.size()];
        const std::string& to = keys[random() % keys.size()];
        // The seeker is new for each search but the table is not: results must not depend on the G
        // and Parent values earlier searches left behind. Mountains are among the keys, so a start
        // or target may itself be blocked.
        AStarRoadSeeker seeker(nodes);
        std::vector<RoadNode*> route;
        fold(static_cast<int>(seeker.SeekPath(i % 5 == 0, &nodes->at(from), &nodes->at(to), route)));
        for (const RoadNode* node : route) {
            fold(node->Cx);
            fold(node->Cy);
        }
        fold(-1);
    }
    return digest;
}

TEST(AStarRoadSeekerTest, RoutesStayAsTheyWere) {
    // The number also depends on the seed, the order of the draws, the map size and the fold, so
    // touching any of those changes it without any change in the search.
    EXPECT_EQ(RouteDigest(), 12990209136641850703ull);
}

} // namespace

namespace {

TEST(AStarRoadSeekerTest, ANodeUnderAKeyNoPositionWritesIsNeverANeighbour) {
    // "01_0", "+1_0" or "-0_1" name no position: the search sees a hole there.
    for (const char* odd : {"01_0", "+1_0", "1_00"}) {
        SCOPED_TRACE(odd);
        // Position (1, 0) is a hole in both maps, so the route has to go round through (1, -1). If
        // the stray node were found by its Cx and Cy, the route would run straight through it.
        auto holed = Grid(0, -1, 2, 1, {}, {"1_0"});
        RoadNode stray;
        stray.Cx = 1;
        stray.Pass = true;
        holed->emplace(odd, stray);
        auto reference = Grid(0, -1, 2, 1, {}, {"1_0"});
        EXPECT_EQ(Keys(Search(holed, "0_0", "2_0").route), Keys(Search(reference, "0_0", "2_0").route));
    }
}

} // namespace

namespace {

// The tie rule written plainly: nodes found by key, the open list kept in the order the
// nodes were opened and the first node of least F taken from it, membership by scanning
// the lists, the nearest cell the first expanded of least S and then F.
struct ReferenceSeeker {
    // Scores and parents are written into this table, so it must be a separate copy from the one
    // the real seeker works on.
    RoadNodeTable& nodes;
    int maxStep = 50;
    std::vector<RoadNode*> open, closed;
    RoadNode* start = nullptr;
    RoadNode* current = nullptr;
    RoadNode* target = nullptr;

    static bool In(const std::vector<RoadNode*>& list, const RoadNode* node) {
        return std::find(list.begin(), list.end(), node) != list.end();
    }
    // Needs G to be set beforehand, since F is built from it. For dx 4 and dy 1, H is 50 and S is
    // 14 + 30 = 44.
    void Score(RoadNode* node) const {
        const int dx = std::abs(target->Cx - node->Cx), dy = std::abs(target->Cy - node->Cy);
        node->H = 10 * (dx + dy);
        node->S = 14 * std::min(dx, dy) + 10 * (std::max(dx, dy) - std::min(dx, dy));
        node->F = node->G + node->H;
    }
    std::vector<RoadNode*> PathTo(RoadNode* node) const {
        std::vector<RoadNode*> path;
        // Stops at start and not at a null parent: Seek does not clear the start's Parent, which
        // may still point into the route of an earlier search on the same table.
        for (; node && node != start; node = node->Parent)
            path.insert(path.begin(), node);
        path.insert(path.begin(), start);
        return path;
    }
    Result Seek(bool isFly, RoadNode* from, RoadNode* to, std::vector<RoadNode*>& route) {
        start = current = from;
        target = to;
        open = {start};
        closed.clear();
        start->G = 0;
        Score(start);
        for (int step = 0; !open.empty();) {
            // Counts before expanding, so a limit of 50 allows 49 expansions and a limit of 1
            // allows none, leaving the start in the open list.
            if (++step >= maxStep)
                break;
            size_t first = 0;
            for (size_t i = 1; i < open.size(); ++i)
                if (open[i]->F < open[first]->F)
                    first = i;
            current = open[first];
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(first));
            closed.push_back(current);
            for (const auto& [dx, dy] : AStarRoadSeeker::_round) {
                auto it = nodes.find(CellKey(current->Cx + dx, current->Cy + dy));
                // A closed node is not opened again even if a cheaper way to it turns up, so the
                // cost its children were scored with stays true.
                if (it == nodes.end() || In(closed, &it->second) || !(isFly || it->second.Pass))
                    continue;
                RoadNode* n = &it->second;
                const int g = current->G + (n->Cx == current->Cx || n->Cy == current->Cy ? 10 : 14);
                // An equal cost does not replace the parent: the first route found stays.
                if (In(open, n) && g >= n->G)
                    continue;
                if (!In(open, n))
                    open.push_back(n);
                n->G = g;
                n->Parent = current;
                Score(n);
            }
            // Checked only after the neighbours were scored, so the target's round leaves its
            // marks in the table and in the open list. Checking earlier would give the same route
            // but different node fields.
            if (current == target) {
                route = PathTo(target);
                return Result::Reachable;
            }
        }
        // Reorders closed itself, so after a failed search the list runs from nearest to farthest
        // and no longer in order of expansion. Stable sorting leaves full ties in the order they
        // were expanded.
        std::stable_sort(closed.begin(), closed.end(), [](const RoadNode* a, const RoadNode* b) {
            return a->S != b->S ? a->S < b->S : a->F < b->F;
        });
        // closed is empty when maxStep is 1; the route is then just the start.
        route = closed.empty() ? std::vector<RoadNode*>{start} : PathTo(closed.front());
        return Result::Unreachable;
    }
};

// Cost of the cheapest walk from start to every cell it can reach, by key, with the
// search's step costs and no step limit.
std::map<const RoadNode*, int> Cheapest(RoadNodeTable& table, RoadNode* start, bool isFly) {
    // Works outward by true cost with no estimate, and keeps its costs here instead of in the
    // nodes, so it can run on a table without disturbing a search on it.
    std::map<const RoadNode*, int> cost{{start, 0}};
    using Item = std::pair<int, RoadNode*>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    queue.push({0, start});
    while (!queue.empty()) {
        const auto [g, node] = queue.top();
        queue.pop();
        // A cell is queued again whenever a cheaper way is found, and the older entry stays in the
        // queue. It surfaces later with a cost above the recorded one and is dropped here.
        if (g > cost.at(node))
            continue;
        for (const auto& [dx, dy] : AStarRoadSeeker::_round) {
            auto it = table.find(CellKey(node->Cx + dx, node->Cy + dy));
            if (it == table.end() || !(isFly || it->second.Pass))
                continue;
            const int next = g + (dx == 0 || dy == 0 ? 10 : 14);
            auto known = cost.find(&it->second);
            if (known == cost.end() || next < known->second) {
                cost[&it->second] = next;
                queue.push({next, &it->second});
            }
        }
    }
    return cost;
}

// Node texts by key, the parent named by its key: everything a search leaves in a table.
std::vector<std::string> TableText(const RoadNodeTable& table) {
    // Maps node addresses back to keys, since two nodes may claim the same position. A parent
    // pointing outside this table is not in the map, and at() then throws and fails the test.
    std::unordered_map<const RoadNode*, std::string> keyOf;
    for (const auto& [key, node] : table)
        keyOf[&node] = key;
    std::vector<std::string> text;
    for (const auto& [key, node] : table)
        text.push_back(key + " " + node.ToString() + (node.Pass ? " pass" : " blocked") + " parent " +
                       (node.Parent ? keyOf.at(node.Parent) : "-"));
    std::sort(text.begin(), text.end());
    return text;
}

std::vector<std::string> KeysOf(const RoadNodeTable& table, const std::vector<RoadNode*>& list) {
    std::unordered_map<const RoadNode*, std::string> keyOf;
    for (const auto& [key, node] : table)
        keyOf[&node] = key;
    std::vector<std::string> keys;
    for (const RoadNode* node : list)
        keys.push_back(keyOf.at(node));
    return keys;
}

// Random maps with mountains, holes, odd step limits and now and then a node kept under a
// key that names another position or none: a run of searches on one table gives the same
// results, routes, lists and node fields as the plain form of the tie rule on a copy of it.
TEST(AStarRoadSeekerTest, SearchesFollowTheTieRuleOnRandomMaps) {
    std::mt19937 random(4242);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int map = 0; map < 60; ++map) {
        const int x0 = below(21) - 10, y0 = below(21) - 10;
        const int x1 = x0 + below(map < 10 ? 4 : 30), y1 = y0 + below(map < 10 ? 4 : 20);
        // At most 44 % mountains and 14 % holes, so some cells can be walked on in a typical map,
        // though a tiny one may still come out empty.
        const int blocked = below(45), holes = below(15);
        std::set<std::string> mountains, missing;
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) {
                const int roll = below(100);
                if (roll < blocked)
                    mountains.insert(CellKey(x, y));
                else if (roll < blocked + holes)
                    missing.insert(CellKey(x, y));
            }
        auto ours = Grid(x0, y0, x1, y1, mountains, missing);
        if (map % 7 == 3) {
            // Under a key that is not its position: found by that key, neighbours around its own.
            RoadNode& moved = (*ours)[CellKey(x1 + 2, y0)];
            // Cells reach no further than column x1, so no neighbour offset leads to column x1 +
            // 2. This node takes part as a start or a target, and its position may coincide with
            // that of an ordinary cell.
            moved.Cx = x0 + below(x1 - x0 + 1);
            moved.Cy = y1;
            moved.Pass = true;
            // Under a key that names no position: never anyone's neighbour, but it can start.
            RoadNode odd;
            odd.Cx = x0;
            odd.Cy = y0 + 1;
            odd.Pass = true;
            ours->emplace("0" + CellKey(x0, y0 + 1), odd);
        }
        // Without keys there is nothing to pick, and below(0) would divide by zero.
        if (ours->empty())
            continue;
        // Copied before the first search. From here both tables go through the same 30 searches,
        // so the leftovers each search starts from must match as well.
        RoadNodeTable reference = *ours;
        std::vector<std::string> keys;
        for (const auto& [key, node] : *ours)
            keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        for (int search = 0; search < 30; ++search) {
            const std::string& from = keys[static_cast<size_t>(below(static_cast<int>(keys.size())))];
            // Searches 0, 9, 18 and 27 start on their own target.
            const std::string& to =
                search % 9 == 0 ? from : keys[static_cast<size_t>(below(static_cast<int>(keys.size())))];
            const bool isFly = below(4) == 0;
            // Limit 1 expands nothing, 2 only the start, 7 cuts most searches short, and 200 lets
            // small maps run until the open list is empty.
            const int maxStep = std::array{50, 50, 50, 1, 2, 7, 200}[static_cast<size_t>(below(7))];
            SCOPED_TRACE("map " + std::to_string(map) + " search " + std::to_string(search) + " from " +
                         from + " to " + to + (isFly ? " flying" : "") + " maxStep " +
                         std::to_string(maxStep));

            AStarRoadSeeker seeker(ours);
            seeker.maxStep = maxStep;
            std::vector<RoadNode*> route;
            const Result result = seeker.SeekPath(isFly, &ours->at(from), &ours->at(to), route);

            ReferenceSeeker expected{reference};
            expected.maxStep = maxStep;
            std::vector<RoadNode*> expectedRoute;
            const Result expectedResult =
                expected.Seek(isFly, &reference.at(from), &reference.at(to), expectedRoute);

            // Asserts and does not merely expect: once the two tables differ, every later search
            // on this map would differ because of it.
            ASSERT_EQ(result, expectedResult);
            ASSERT_EQ(KeysOf(*ours, route), KeysOf(reference, expectedRoute));
            ASSERT_EQ(KeysOf(*ours, seeker._closeList), KeysOf(reference, expected.closed));
            ASSERT_EQ(KeysOf(*ours, seeker._openList), KeysOf(reference, expected.open));
            ASSERT_EQ(TableText(*ours), TableText(reference));
        }
    }
}

} // namespace

namespace {

// Of the two diagonal cells of F 34 beside a mountain, (1, 1) is opened before (-1, 1)
// (neighbours are visited in the order of the offsets), so it is expanded first and the
// route goes round on its side.
TEST(AStarRoadSeekerTest, AmongEqualFTheNodeOpenedFirstIsExpandedFirst) {
    Search s(Grid(-3, -3, 3, 3, {"0_1"}), "0_0", "0_2");
    // Each costs 14 and is one column and one row from the target: 14 + 20 = 34.
    EXPECT_EQ(s.nodes->at("1_1").F, 34);
    EXPECT_EQ(s.nodes->at("-1_1").F, 34);
    EXPECT_EQ(s.result, Result::Reachable);
    // From (1, 1) the target is opened with G 28 and H 0. Its F of 28 beats the 34 of (-1, 1),
    // which is therefore still open at the end.
    EXPECT_THAT(Keys(s.seeker._closeList), ElementsAre("0_0", "1_1", "0_2"));
    EXPECT_THAT(Keys(s.route), ElementsAre("0_0", "1_1", "0_2"));
    // Left open, in the order they were opened.
    EXPECT_THAT(Keys(s.seeker._openList), ElementsAre("0_-1", "1_-1", "1_0", "-1_1", "-1_0", "-1_-1", "2_0",
                                                      "2_1", "2_2", "1_2", "1_3", "0_3", "-1_3", "-1_2"));
}

// On random maps every route is a walk of single steps over cells the search may enter,
// each node's G the cost of the walk to it and never below the cheapest walk there; the
// result is Reachable exactly when the target was expanded; and on maps where nothing
// blocks the way a reached target costs the cheapest walk. Around mountains F's Manhattan
// estimate, which overrates diagonal steps, can lead to a dearer route (about 3 % of the
// routes here), so there only the bound is checked.
TEST(AStarRoadSeekerTest, RoutesAreWalksAndShortestOnOpenMaps) {
    std::mt19937 random(99);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int reached = 0;
    for (int map = 0; map < 40; ++map) {
        const bool open = map % 2 == 0;
        const int x0 = -below(12), y0 = -below(12), x1 = below(12), y1 = below(12);
        std::set<std::string> mountains, missing;
        // On open maps the loop body does not run, so they have neither mountains nor holes.
        for (int x = x0; x <= x1 && !open; ++x)
            for (int y = y0; y <= y1; ++y) {
                const int roll = below(100);
                if (roll < 25)
                    mountains.insert(CellKey(x, y));
                else if (roll < 30)
                    missing.insert(CellKey(x, y));
            }
        auto nodes = Grid(x0, y0, x1, y1, mountains, missing);
        std::vector<std::string> keys;
        for (const auto& [key, node] : *nodes)
            keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        for (int search = 0; search < 25; ++search) {
            const std::string& from = keys[static_cast<size_t>(below(static_cast<int>(keys.size())))];
            const std::string& to = keys[static_cast<size_t>(below(static_cast<int>(keys.size())))];
            const bool isFly = below(4) == 0;
            SCOPED_TRACE("map " + std::to_string(map) + " from " + from + " to " + to +
                         (isFly ? " flying" : ""));
            RoadNode* start = &nodes->at(from);
            RoadNode* target = &nodes->at(to);
            const auto cheapest = Cheapest(*nodes, start, isFly);
            AStarRoadSeeker seeker(nodes);
            std::vector<RoadNode*> route;
            const Result result = seeker.SeekPath(isFly, start, target, route);
            ASSERT_FALSE(route.empty());
            ASSERT_EQ(route.front(), start);
            EXPECT_EQ(route.front()->G, 0);
            // Begins at the second node because the start is exempt: it may be a mountain, and
            // walking off it is allowed.
            for (size_t i = 1; i < route.size(); ++i) {
                const int dx = std::abs(route[i]->Cx - route[i - 1]->Cx);
                const int dy = std::abs(route[i]->Cy - route[i - 1]->Cy);
                ASSERT_LE(std::max(dx, dy), 1);
                ASSERT_GT(dx + dy, 0);
                ASSERT_TRUE(isFly || route[i]->Pass);
                ASSERT_EQ(route[i]->G, route[i - 1]->G + (dx + dy == 1 ? 10 : 14));
                // Looking the cell up also proves that it can be reached at all: a cell missing
                // from the map of costs makes at() throw.
                ASSERT_GE(route[i]->G, cheapest.at(route[i]));
            }
            const bool expanded = std::find(seeker._closeList.begin(), seeker._closeList.end(), target) !=
                                  seeker._closeList.end();
            ASSERT_EQ(result == Result::Reachable, expanded);
            if (result != Result::Reachable)
                continue;
            ASSERT_EQ(route.back(), target);
            ++reached;
            if (open) {
                ASSERT_EQ(route.back()->G, cheapest.at(target));
            }
        }
    }
    // Of 1,000 searches more than 400 must reach their target; otherwise the checks after the
    // continue would have run too rarely to mean much.
    EXPECT_GT(reached, 400);
}

} // namespace
