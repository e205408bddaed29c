// RoadNode: one map cell as the road search sees it — its position, whether it may be
// walked on, and the costs and predecessor the search writes into it. A node table holds
// one node per cell of the map under the cell's key and serves one search.
//
//   auto nodes = std::make_shared<Map::RoadNodeTable>(Map::RoadNode::MakeTable(*state.GridDataDictionary));
#pragma once

#include "map/GridData.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Map {

class RoadNodeTable;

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

    using Table = RoadNodeTable;

    // A fresh node per cell of the map, under the cell's key: its position, Pass unless
    // the terrain blocks walking, no costs, no parent.
    static Table MakeTable(const GridDataTable& cells);
};

// Nodes by cell key. Nodes never move while the table lives, so the search keeps
// pointers to them. For the search the table also keeps a grid of its nodes by the
// position their key names, with a border of empty cells so that a neighbour's cell is
// the cell plus a fixed stride, and a mark per cell that says whether the running search
// has opened or closed it. The grid is built on first use and again when the table's
// size changed; after replacing keys by as many others, make a new table. Cells spread
// so far apart that the grid would be mostly empty get none: the search goes by key.
class RoadNodeTable : public std::unordered_map<std::string, RoadNode> {
public:
    using std::unordered_map<std::string, RoadNode>::unordered_map;
    RoadNodeTable() = default;
    // A copy has nodes of its own: its grid is built again on first use.
    RoadNodeTable(const RoadNodeTable& other) : unordered_map(other) {}
    RoadNodeTable& operator=(const RoadNodeTable& other);
    RoadNodeTable(RoadNodeTable&& other) noexcept;
    RoadNodeTable& operator=(RoadNodeTable&& other) noexcept;
    ~RoadNodeTable() = default;

    // The cell of the grid at key position (x, y), or -1 when no node has that key.
    int CellAt(int x, int y);
    // The cell of a node of this table, or -1.
    int CellOf(const RoadNode* node);
    // The node in a cell; null for the border and for positions no key names.
    RoadNode* NodeIn(int cell) const { return m_nodes[static_cast<size_t>(cell)]; }
    // What to add to a cell to reach the cell at (x + dx, y + dy), for |dx|, |dy| <= 1:
    // every node's cell has all eight neighbours inside the grid.
    int Stride(int dx, int dy) const { return dy * m_width + dx; }

    // Marks of the running search: a new search forgets the old ones at once.
    void NewSearch();
    bool IsOpen(int cell) const { return m_marks[static_cast<size_t>(cell)] == m_search * 2; }
    bool IsClosed(int cell) const { return m_marks[static_cast<size_t>(cell)] == m_search * 2 + 1; }
    // order: where the search keeps the cell in its opening order, read back by OpenOrder.
    void MarkOpen(int cell, int order) {
        m_marks[static_cast<size_t>(cell)] = m_search * 2;
        m_order[static_cast<size_t>(cell)] = order;
    }
    int OpenOrder(int cell) const { return m_order[static_cast<size_t>(cell)]; }
    void MarkClosed(int cell) { m_marks[static_cast<size_t>(cell)] = m_search * 2 + 1; }

private:
    void Index();

    size_t m_indexedSize = SIZE_MAX;
    // Grid origin and size, border included: cell (y - minY) * width + (x - minX).
    int64_t m_minX = 0, m_minY = 0;
    int m_width = 0, m_height = 0;
    std::vector<RoadNode*> m_nodes;
    std::vector<uint64_t> m_marks; // 2 × search: open, 2 × search + 1: closed
    std::vector<int> m_order;      // of an open cell: its place in the opening order
    uint64_t m_search = 1;
};

} // namespace Map
