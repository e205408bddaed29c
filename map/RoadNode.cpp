#include "map/RoadNode.h"

#include "map/MapDataManager.h"

#include <fmt/format.h>

namespace Map {

std::string RoadNode::ToString() const {
    return fmt::format("Cx:{} Cy:{} F:{} G:{} H:{} S:{}", Cx, Cy, F, G, H, S);
}

RoadNode::Table RoadNode::MakeTable(const GridDataTable& cells) {
    Table table;
    table.reserve(cells.size());
    for (const auto& [key, cell] : cells) {
        RoadNode node;
        node.Cx = cell.WordPosX;
        node.Cy = cell.WordPosY;
        node.Pass = !MapDataManager::LandBlocksWalking(cell.Land);
        table.emplace(key, node);
    }
    return table;
}

} // namespace Map
