// SavePopData: the two ids the save popup hands to the map view with its message.
#pragma once

namespace Map {

struct SavePopData {
    int MainLevel = 0;   // map id; names the map's two files
    int SecondLevel = 0; // second id, kept in memory only (never written to the map file)
};

} // namespace Map
