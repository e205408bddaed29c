// RegionRandomData: what one row of the region popup edits — one random-content kind of
// one region.
#pragma once

namespace Map {

struct RegionRandomData {
    int ChildTag = 0; // random-content kind (index into MapDataManager::RandomTouchDescribe)
    int Region = 0;   // region number
};

} // namespace Map
