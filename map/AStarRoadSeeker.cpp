#include "map/AStarRoadSeeker.h"

#include "map/CellKey.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace Map {
namespace {

bool Contains(const std::vector<RoadNode*>& list, const RoadNode* node) {
    return std::find(list.begin(), list.end(), node) != list.end();
}

// H (Manhattan) and S (octile) of node towards target.
// Cells far apart (positions from game code may be anywhere in int's range) are
// worked out in 64 bits and held at a cap that leaves G + H room to stay an int.
inline void ScoreDistances(const RoadNode& target, RoadNode& node) {
    constexpr int64_t kCap = std::numeric_limits<int>::max() / 4;
    const int64_t dx = std::abs(int64_t(target.Cx) - node.Cx);
    const int64_t dy = std::abs(int64_t(target.Cy) - node.Cy);
    const int64_t h = AStarRoadSeeker::COST_STRAIGHT * (dx + dy);
    const int64_t s = AStarRoadSeeker::COST_DIAGONAL * std::min(dx, dy) +
                      AStarRoadSeeker::COST_STRAIGHT * (std::max(dx, dy) - std::min(dx, dy));
    node.H = static_cast<int>(std::min(h, kCap));
    node.S = static_cast<int>(std::min(s, kCap));
}

// Open-list entries: F above, the opening order below, so that entries compare as the
// tie rule orders them. F and the order are never negative.
inline uint64_t OpenEntry(int f, int order) {
    return uint64_t(static_cast<uint32_t>(f)) << 32 | static_cast<uint32_t>(order);
}
inline size_t EntryOrder(uint64_t entry) {
    return static_cast<uint32_t>(entry);
}
// The open entries are kept sorted from the greatest to the least, so the next node to
// expand is the last. A new entry is moved in from the back: its F is mostly near the
// least, so few entries move, fewer than a binary heap's sifting costs under the step
// limit of 49 expansions. (A step limit of thousands grows the front, and with it the
// list, so far that a heap would take half the time.)
inline void InsertEntry(std::vector<uint64_t>& open, uint64_t entry) {
    size_t i = open.size();
    open.push_back(entry);
    for (; i > 0 && open[i - 1] < entry; --i)
        open[i] = open[i - 1];
    open[i] = entry;
}

} // namespace

AStarRoadSeeker::AStarRoadSeeker(std::shared_ptr<RoadNodeTable> roadNodes)
    : _roadNodes(std::move(roadNodes)) {}

AStarRoadSeeker::Result AStarRoadSeeker::SeekPath(bool isFly, RoadNode* startNode, RoadNode* targetNode,
                                                  std::vector<RoadNode*>& roadNodes) {
    _startNode = startNode;
    _currentNode = startNode;
    _targetNode = targetNode;
    _openList.clear();
    _closeList.clear();
    if (const int cell = _roadNodes->CellOf(startNode); cell >= 0)
        return SeekOnGrid(isFly, cell, roadNodes);
    return SeekOnLists(isFly, roadNodes);
}

// Inline: it runs for every neighbour of every expansion.
inline void AStarRoadSeeker::ScoreOnGrid(RoadNode* node, int next) {
    const RoadNode* current = _currentNode;
    const int cost = node->Cx == current->Cx || node->Cy == current->Cy ? COST_STRAIGHT : COST_DIAGONAL;
    const int g = current->G + cost;
    RoadNodeTable& table = *_roadNodes;
    int order;
    if (table.IsOpen(next)) {
        if (g >= node->G)
            return;
        order = table.OpenOrder(next);
    } else {
        order = static_cast<int>(m_opened.size());
        m_opened.push_back(next);
        table.MarkOpen(next, order);
    }
    node->G = g;
    node->Parent = _currentNode;
    ScoreDistances(*_targetNode, *node);
    node->F = node->G + node->H;
    InsertEntry(m_open, OpenEntry(node->F, order));
}

AStarRoadSeeker::Result AStarRoadSeeker::SeekOnGrid(bool isFly, int startCell,
                                                    std::vector<RoadNode*>& roadNodes) {
    RoadNodeTable& table = *_roadNodes;
    table.NewSearch();
    m_open.clear();
    m_open.reserve(256);
    m_opened.clear();
    m_opened.reserve(256);
    _closeList.reserve(static_cast<size_t>(std::clamp(maxStep, 1, 256)));
    _startNode->G = 0;
    SetDistances(_startNode);
    _startNode->F = _startNode->G + _startNode->H;
    m_open.push_back(OpenEntry(_startNode->F, 0));
    m_opened.push_back(startCell);
    table.MarkOpen(startCell, 0);
    std::array<int, 8> strides{};
    for (size_t i = 0; i < _round.size(); ++i)
        strides[i] = table.Stride(_round[i].first, _round[i].second);
    for (int step = 0;;) {
        // Entries left behind by a drop in F come up after their cell was expanded.
        while (!m_open.empty() && table.IsClosed(m_opened[EntryOrder(m_open.back())]))
            m_open.pop_back();
        if (m_open.empty())
            break;
        if (++step >= maxStep)
            break;
        const int cell = m_opened[EntryOrder(m_open.back())];
        m_open.pop_back();
        RoadNode* current = table.NodeIn(cell);
        _currentNode = current;
        _closeList.push_back(current);
        table.MarkClosed(cell);
        // Neighbours are found around the node's own position; a node kept under another
        // position's key has its neighbours looked up one by one.
        const bool atOwnCell = table.CellAt(current->Cx, current->Cy) == cell;
        for (size_t i = 0; i < _round.size(); ++i) {
            const int next =
                atOwnCell ? cell + strides[i]
                          : table.CellAt(current->Cx + _round[i].first, current->Cy + _round[i].second);
            if (next < 0)
                continue;
            RoadNode* node = table.NodeIn(next);
            if (node && !table.IsClosed(next) && (isFly || node->Pass))
                ScoreOnGrid(node, next);
        }
        // Tested after scoring, so the target's neighbours are scored as well.
        if (current == _targetNode) {
            KeepOpenList();
            roadNodes = GetPath(_targetNode);
            return Result::Reachable;
        }
    }
    KeepOpenList();
    roadNodes = SeekNearestPath();
    return Result::Unreachable;
}

void AStarRoadSeeker::KeepOpenList() {
    _openList.clear();
    _openList.reserve(m_opened.size() - _closeList.size());
    for (const int cell : m_opened)
        if (!_roadNodes->IsClosed(cell))
            _openList.push_back(_roadNodes->NodeIn(cell));
}

AStarRoadSeeker::Result AStarRoadSeeker::SeekOnLists(bool isFly, std::vector<RoadNode*>& roadNodes) {
    SetFirstNodeF();
    for (int step = 0; !_openList.empty();) {
        if (++step >= maxStep)
            break;
        // The open list is in opening order, so the first of least F is the first opened.
        const auto first = std::min_element(_openList.begin(), _openList.end(),
                                            [](const RoadNode* a, const RoadNode* b) { return a->F < b->F; });
        _currentNode = *first;
        _openList.erase(first);
        _closeList.push_back(_currentNode);
        SearchRoundNodes(_currentNode, isFly);
        // Tested after scoring, so the target's neighbours are scored as well.
        if (_currentNode == _targetNode) {
            roadNodes = GetPath(_targetNode);
            return Result::Reachable;
        }
    }
    roadNodes = SeekNearestPath();
    return Result::Unreachable;
}

std::vector<RoadNode*> AStarRoadSeeker::SeekNearestPath() {
    // A step limit below 2 stops the search before the start is expanded.
    if (_closeList.empty())
        return GetPath(_startNode);
    // Stable: of equal S and F the node expanded first is the nearest.
    std::stable_sort(_closeList.begin(), _closeList.end(), [](const RoadNode* a, const RoadNode* b) {
        return a->S != b->S ? a->S < b->S : a->F < b->F;
    });
    return GetPath(_closeList.front());
}

std::vector<RoadNode*> AStarRoadSeeker::GetPath(RoadNode* targetNode) const {
    std::vector<RoadNode*> path;
    for (RoadNode* node = targetNode; node && node != _startNode; node = node->Parent)
        path.push_back(node);
    path.push_back(_startNode);
    std::reverse(path.begin(), path.end());
    return path;
}

void AStarRoadSeeker::SearchRoundNodes(RoadNode* node, bool isFly) {
    for (const auto& [dx, dy] : _round) {
        auto it = _roadNodes->find(CellKey(node->Cx + dx, node->Cy + dy));
        if (it == _roadNodes->end())
            continue;
        RoadNode* next = &it->second;
        if (!Contains(_closeList, next) && (isFly || next->Pass))
            SetNodeF(next);
    }
}

void AStarRoadSeeker::SetFirstNodeF() {
    _openList.push_back(_startNode);
    _startNode->G = 0;
    SetDistances(_startNode);
    _startNode->F = _startNode->G + _startNode->H;
}

void AStarRoadSeeker::SetNodeF(RoadNode* node) {
    const RoadNode* current = _currentNode;
    const int cost = node->Cx == current->Cx || node->Cy == current->Cy ? COST_STRAIGHT : COST_DIAGONAL;
    const int g = current->G + cost;
    if (Contains(_openList, node)) {
        if (g >= node->G)
            return;
        node->G = g;
    } else {
        node->G = g;
        _openList.push_back(node);
    }
    node->Parent = _currentNode;
    SetDistances(node);
    node->F = node->G + node->H;
}

void AStarRoadSeeker::SetDistances(RoadNode* node) const {
    ScoreDistances(*_targetNode, *node);
}

} // namespace Map
