// OrderedDic<V>: the table tools' insertion-ordered text map (type maps, rows, packed
// tables), whose files write entries in map order. See engine/core/OrderedMap.h.
//
//   OrderedDic<std::string> dic;
//   dic["1"] = "warrior";
//   for (const auto& [key, value] : dic) ...
#pragma once

#include "engine/core/OrderedMap.h"

namespace CoolFramework {

template <class V> using OrderedDic = engine::OrderedMap<V>;

} // namespace CoolFramework
