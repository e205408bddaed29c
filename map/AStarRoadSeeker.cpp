#include "map/AStarRoadSeeker.h"

#include "map/CellKey.h"

#include <algorithm>
#include <cstdlib>

namespace Map {
namespace {

bool Contains(const std::vector<RoadNode*>& list, const RoadNode* node) {
    return std::find(list.begin(), list.end(), node) != list.end();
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
    // Inside the search the lists change only here, so the table's marks follow them;
    // the members called from outside look at the lists themselves.
    _roadNodes->NewSearch();
    m_marked = true;
    SetFirstNodeF();
    for (int step = 0; !_openList.empty();) {
        if (++step >= maxStep)
            break;
        std::sort(_openList.begin(), _openList.end(),
                  [](const RoadNode* a, const RoadNode* b) { return a->F < b->F; });
        _currentNode = _openList.front();
        _openList.erase(_openList.begin());
        _closeList.push_back(_currentNode);
        if (const int cell = _roadNodes->CellOf(_currentNode); cell >= 0)
            _roadNodes->MarkClosed(cell);
        else
            m_marked = false; // a node the grid does not know: the lists decide from here
        SearchRoundNodes(_currentNode, isFly);
        // Tested after scoring, so the target's neighbours are scored as well.
        if (_currentNode == _targetNode) {
            m_marked = false;
            roadNodes = GetPath(_targetNode);
            return Result::Reachable;
        }
    }
    m_marked = false;
    roadNodes = SeekNearestPath();
    return Result::Unreachable;
}

std::vector<RoadNode*> AStarRoadSeeker::SeekNearestPath() {
    std::sort(_closeList.begin(), _closeList.end(),
              [](const RoadNode* a, const RoadNode* b) { return a->S != b->S ? a->S < b->S : a->F < b->F; });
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
    if (!m_marked) {
        for (const auto& [dx, dy] : _round) {
            auto it = _roadNodes->find(CellKey(node->Cx + dx, node->Cy + dy));
            if (it == _roadNodes->end())
                continue;
            RoadNode* next = &it->second;
            if (!Contains(_closeList, next) && (isFly || next->Pass))
                SetNodeF(next);
        }
        return;
    }
    for (const auto& [dx, dy] : _round) {
        const int cell = _roadNodes->CellAt(node->Cx + dx, node->Cy + dy);
        if (cell < 0)
            continue;
        RoadNode* next = _roadNodes->NodeIn(cell);
        if (!_roadNodes->IsClosed(cell) && (isFly || next->Pass))
            SetNodeF(next, cell);
    }
}

void AStarRoadSeeker::SetFirstNodeF() {
    _openList.push_back(_startNode);
    if (m_marked) {
        if (const int cell = _roadNodes->CellOf(_startNode); cell >= 0)
            _roadNodes->MarkOpen(cell);
        else
            m_marked = false;
    }
    _startNode->G = 0;
    SetDistances(_startNode);
    _startNode->F = _startNode->G + _startNode->H;
}

void AStarRoadSeeker::SetNodeF(RoadNode* node) {
    SetNodeF(node, -1);
}

void AStarRoadSeeker::SetNodeF(RoadNode* node, int cell) {
    const RoadNode* current = _currentNode;
    const int cost = node->Cx == current->Cx || node->Cy == current->Cy ? COST_STRAIGHT : COST_DIAGONAL;
    const int g = current->G + cost;
    const bool open = cell >= 0 ? _roadNodes->IsOpen(cell) : Contains(_openList, node);
    if (open) {
        if (g >= node->G)
            return;
        node->G = g;
    } else {
        node->G = g;
        _openList.push_back(node);
        if (cell >= 0)
            _roadNodes->MarkOpen(cell);
    }
    node->Parent = _currentNode;
    SetDistances(node);
    node->F = node->G + node->H;
}

void AStarRoadSeeker::SetDistances(RoadNode* node) const {
    const int dx = std::abs(_targetNode->Cx - node->Cx);
    const int dy = std::abs(_targetNode->Cy - node->Cy);
    node->H = COST_STRAIGHT * (dx + dy);
    node->S = COST_DIAGONAL * std::min(dx, dy) + COST_STRAIGHT * (std::max(dx, dy) - std::min(dx, dy));
}

} // namespace Map
