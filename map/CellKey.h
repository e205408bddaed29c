// The key of a map cell: decimal x, "_", decimal y ("3_-2"). Map cells, cell items and
// road nodes are all found by it.
#pragma once

#include <fmt/format.h>

#include <string>

namespace Map {

inline std::string CellKey(int x, int y) {
    return fmt::format("{}_{}", x, y);
}

} // namespace Map
