// AStarRoadSeeker: A* over the map's diamond cells with eight neighbours, integer step
// costs and a short step limit. When the target is not reached within the limit, or
// cannot be reached at all, the route goes to the expanded cell nearest to the target.
//
//   auto nodes = std::make_shared<Map::RoadNodeTable>(Map::RoadNode::MakeTable(cells));
//   Map::AStarRoadSeeker seeker(nodes);
//   std::vector<Map::RoadNode*> route;   // start first
//   auto result = seeker.SeekPath(false, &nodes->at("0_0"), &nodes->at("5_3"), route);
//
// A seeker serves one search; it keeps its lists (pointing into the table) until it is
// dropped. Ties: among open nodes of equal F the one opened first is expanded first (a
// node whose route improves keeps its place), and among expanded nodes of equal S and F
// the nearest cell is the one expanded first. Inside SeekPath the open list is an array
// of (F, opening order) kept sorted, on the table's grid, and whether a cell is open or
// closed is the table's mark; _openList (in the order the nodes were opened) and
// _closeList (in expansion order, or sorted by S and F when the target was not reached)
// are filled when the search ends.
// The members called one by one work on the lists themselves, by the same rule.
#pragma once

#include "map/RoadNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Map {

class AStarRoadSeeker {
public:
    enum class Result { Unreachable = 0, Reachable = 1, OutOfStepRange = 2 };

    static constexpr int COST_STRAIGHT = 10; // a step that keeps x or y
    static constexpr int COST_DIAGONAL = 14; // a step that changes both
    int maxStep = 50; // the loop stops when its counter reaches this: at most 49 expansions

    std::vector<RoadNode*> _openList;  // reached, not expanded
    std::vector<RoadNode*> _closeList; // expanded, in expansion order
    RoadNode* _startNode = nullptr;
    RoadNode* _currentNode = nullptr;
    RoadNode* _targetNode = nullptr;
    std::shared_ptr<RoadNodeTable> _roadNodes;
    // Neighbour offsets (dx, dy), in the order they are visited.
    static constexpr std::array<std::pair<int, int>, 8> _round{
        {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

    explicit AStarRoadSeeker(std::shared_ptr<RoadNodeTable> roadNodes);

    // Fills roadNodes with the route from startNode to targetNode (Reachable) or to the
    // nearest expanded cell (Unreachable), start first. Both nodes belong to the table.
    // OutOfStepRange is never returned: a reached step limit is Unreachable too.
    Result SeekPath(bool isFly, RoadNode* startNode, RoadNode* targetNode, std::vector<RoadNode*>& roadNodes);
    // The route to the expanded node of least S, ties broken by least F; the start alone
    // when nothing was expanded (a step limit below 2).
    std::vector<RoadNode*> SeekNearestPath();
    // The route from the start to targetNode along the parents, start first.
    std::vector<RoadNode*> GetPath(RoadNode* targetNode) const;
    // Scores each neighbour of node that is in the table, not expanded, and passable
    // (always, when flying).
    void SearchRoundNodes(RoadNode* node, bool isFly);
    // Opens the start node with G 0.
    void SetFirstNodeF();
    // Scores node as a neighbour of the current node, opening it or improving its route.
    void SetNodeF(RoadNode* node);

private:
    // The search on the table's grid, for a start the grid holds.
    Result SeekOnGrid(bool isFly, int startCell, std::vector<RoadNode*>& roadNodes);
    // The search on the lists, for a start outside the grid.
    Result SeekOnLists(bool isFly, std::vector<RoadNode*>& roadNodes);
    // Scores the neighbour in cell next of the current node; keeps m_open in step.
    void ScoreOnGrid(RoadNode* node, int next);
    // Copies the opened cells not expanded into _openList.
    void KeepOpenList();
    void SetDistances(RoadNode* node) const;

    // The open list: F in the high half and the cell's opening order (an index of
    // m_opened) in the low half, sorted from the greatest to the least, so the last entry
    // is the least F and, of equal F, the first opened. A cell whose F drops gets a second
    // entry under the same order; the first one comes up only after the cell was expanded
    // and is dropped then.
    std::vector<uint64_t> m_open;
    std::vector<int> m_opened; // cells, in the order they were opened
};

} // namespace Map
