#include "map/RoadNode.h"

#include "map/MapDataManager.h"

#include <algorithm>
#include <charconv>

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

namespace {

// A decimal integer as CellKey writes it: no sign but a leading '-', no leading zero,
// no "-0".
bool ParseCanonical(const char* first, const char* last, int& out) {
    if (first == last)
        return false;
    const char* digits = *first == '-' ? first + 1 : first;
    if (digits == last || (*digits == '0' && (last - digits > 1 || digits != first)))
        return false;
    auto [end, error] = std::from_chars(first, last, out);
    return error == std::errc() && end == last;
}

// The position a key ("3_-2") names; false for any text no position's key equals.
bool KeyPosition(const std::string& key, int& x, int& y) {
    const size_t bar = key.find('_');
    return bar != std::string::npos && ParseCanonical(key.data(), key.data() + bar, x) &&
           ParseCanonical(key.data() + bar + 1, key.data() + key.size(), y);
}

} // namespace

RoadNodeTable& RoadNodeTable::operator=(const RoadNodeTable& other) {
    if (this != &other) {
        unordered_map::operator=(other);
        m_indexedSize = SIZE_MAX;
    }
    return *this;
}

// The nodes move with the map, so the grid stays right; the table left behind builds
// its own when it is used again.
RoadNodeTable::RoadNodeTable(RoadNodeTable&& other) noexcept
    : unordered_map(std::move(other)), m_indexedSize(other.m_indexedSize), m_minX(other.m_minX),
      m_minY(other.m_minY), m_width(other.m_width), m_height(other.m_height),
      m_nodes(std::move(other.m_nodes)), m_marks(std::move(other.m_marks)), m_order(std::move(other.m_order)),
      m_search(other.m_search) {
    other.m_indexedSize = SIZE_MAX;
}

RoadNodeTable& RoadNodeTable::operator=(RoadNodeTable&& other) noexcept {
    if (this == &other)
        return *this;
    unordered_map::operator=(std::move(other));
    m_indexedSize = other.m_indexedSize;
    m_minX = other.m_minX;
    m_minY = other.m_minY;
    m_width = other.m_width;
    m_height = other.m_height;
    m_nodes = std::move(other.m_nodes);
    m_marks = std::move(other.m_marks);
    m_order = std::move(other.m_order);
    m_search = other.m_search;
    other.m_indexedSize = SIZE_MAX;
    return *this;
}

void RoadNodeTable::Index() {
    m_indexedSize = size();
    bool any = false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0, x = 0, y = 0;
    for (const auto& [key, node] : *this) {
        if (!KeyPosition(key, x, y))
            continue;
        minX = any ? std::min(minX, x) : x;
        minY = any ? std::min(minY, y) : y;
        maxX = any ? std::max(maxX, x) : x;
        maxY = any ? std::max(maxY, y) : y;
        any = true;
    }
    // One empty cell on every side. Positions are ints, so the sizes are worked out in
    // 64 bits. Cells scattered far apart get no grid: the search then goes by key.
    const int64_t width = any ? int64_t{maxX} - minX + 3 : 0;
    const int64_t height = any ? int64_t{maxY} - minY + 3 : 0;
    if (width * height > 16 * static_cast<int64_t>(size()) + 4096) {
        m_minX = m_minY = m_width = m_height = 0;
        m_nodes.clear();
        m_marks.clear();
        m_order.clear();
        return;
    }
    m_minX = int64_t{minX} - 1;
    m_minY = int64_t{minY} - 1;
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    m_nodes.assign(static_cast<size_t>(width * height), nullptr);
    for (auto& [key, node] : *this)
        if (KeyPosition(key, x, y))
            m_nodes[static_cast<size_t>(y - m_minY) * static_cast<size_t>(m_width) +
                    static_cast<size_t>(x - m_minX)] = &node;
    m_marks.assign(m_nodes.size(), 0);
    m_order.assign(m_nodes.size(), 0);
    m_search = 1;
}

int RoadNodeTable::CellAt(int x, int y) {
    if (m_indexedSize != size())
        Index();
    const int64_t col = x - m_minX, row = y - m_minY;
    if (col < 0 || row < 0 || col >= m_width || row >= m_height)
        return -1;
    const int cell = static_cast<int>(row * m_width + col);
    return m_nodes[static_cast<size_t>(cell)] ? cell : -1;
}

int RoadNodeTable::CellOf(const RoadNode* node) {
    if (!node)
        return -1;
    // A node usually sits at the position its key names, which is its own position.
    if (const int cell = CellAt(node->Cx, node->Cy); cell >= 0 && m_nodes[static_cast<size_t>(cell)] == node)
        return cell;
    const auto it = std::find(m_nodes.begin(), m_nodes.end(), node);
    return it == m_nodes.end() ? -1 : static_cast<int>(it - m_nodes.begin());
}

void RoadNodeTable::NewSearch() {
    if (m_indexedSize != size())
        Index();
    ++m_search;
}

} // namespace Map
