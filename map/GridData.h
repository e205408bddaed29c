// GridData: one cell of the map with everything painted on it, and its one-line text
// form, the cell string, in which the map file stores it.
//
//   a2|5|t1_3_4_1001_10_4_gate_a
//   area 2, region 5, treasure 1 | terrain 3 | fixed-point kind 4 | id 1001 | x 10 | y 4 | free text "gate_a"
//
// Zero values are left out (the positions always appear); the free text comes last and
// may itself contain underscores.
//
//   Map::GridData cell("t3____1_1");   // throws MapFormatError on a malformed string
//   cell.ToString();                    // "t3____1_1"
#pragma once

#include "map/OrderedDictionary.h"

#include <string>
#include <string_view>

namespace Map {

class GridData {
public:
    int Treasure = 0;  // treasure number; 0 = none
    int Area = 0;      // area number; 0 = none
    int Region = 0;    // region number; its refresh settings live under the same number in the region table
    int Land = 0;      // terrain code (MapDataManager::LandDescribe); 0 = plain, unpainted
    int Touch = 0;     // fixed-point kind (MapDataManager::FixedTouchDescribe); 0 = none
    int TouchId = 0;   // id of the object at the fixed point
    int WordPosX = 0;  // diamond x of the cell
    int WordPosY = 0;  // diamond y of the cell
    std::string Extra; // free text of the fixed point

    GridData() = default;
    // Reads a cell string; throws MapFormatError when it has fewer than six pieces or a
    // number that is not decimal text.
    explicit GridData(std::string_view cellString);

    std::string ToString() const;
    // The area/region/treasure field, always in that order: "a2|5|t1", "7", "t3", "".
    std::string AR2Str() const;
    // Reads an area/region/treasure field in any order ("5|t1|a2"); sets only what the
    // field holds, a later piece of a kind winning. Throws MapFormatError on a piece that
    // is not a number after its "a" or "t".
    void Str2AR(std::string_view text);

    bool operator==(const GridData&) const = default;
};

// The cells of a map by cell key, in the order they were added.
using GridDataTable = OrderedDictionary<GridData>;

} // namespace Map
