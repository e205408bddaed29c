// OrderedDictionary<V>: the map editor's insertion-ordered text map; the map tables
// (cells, regions, refresh settings) are written to the map file in this order. A value
// stays where it is while entries are added. See engine/core/OrderedMap.h.
//
//   Map::OrderedDictionary<int> counts;
//   counts["3"] = 2;                       // adds "3", or replaces its value
//   if (!counts.TryAdd("3", 5).second) ... // "3" is there already; nothing changes
#pragma once

#include "engine/core/OrderedMap.h"

namespace Map {

template <class V> using OrderedDictionary = engine::StableOrderedMap<V>;

} // namespace Map
