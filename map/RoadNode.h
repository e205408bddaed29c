// RoadNode: one map cell as the road search sees it — its position, whether it may be
// walked on, and the costs and predecessor the search writes into it. A node table holds
// one node per cell of the map under the cell's key and serves one search.
//
//   auto nodes = std::make_shared<Map::RoadNodeTable>(Map::RoadNode::MakeTable(*state.GridDataDictionary));
#pragma once

#include "map/GridData.h"

#include <string>
#include <unordered_map>

namespace Map {

struct RoadNode {
    int Cx = 0; // diamond x of the cell
    int Cy = 0; // diamond y of the cell
    int F = 0;  // G + H, the order of the open list
    int G = 0;  // cost of the best known route from the start
    int H = 0;  // 10 × (|dx| + |dy|) to the target; dx, dy = target's position minus the node's
    // Octile distance to the target, 14 × min(|dx|, |dy|) + 10 × (max − min); picks the
    // nearest cell when the target is not reached.
    int S = 0;
    bool Pass = false;          // the cell may be walked on
    RoadNode* Parent = nullptr; // predecessor on the best known route

    // "Cx:3 Cy:-2 F:40 G:10 H:30 S:24"
    std::string ToString() const;

    using Table = std::unordered_map<std::string, RoadNode>;

    // A fresh node per cell of the map, under the cell's key: its position, Pass unless
    // the terrain blocks walking, no costs, no parent.
    static Table MakeTable(const GridDataTable& cells);
};

// Nodes by cell key. Nodes never move while the table lives, so the search keeps
// pointers to them.
using RoadNodeTable = RoadNode::Table;

} // namespace Map
