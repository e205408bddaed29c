// Readable type names: the demangled class name without its namespaces, as game code
// and log texts refer to classes ("MapDataManager", not "Map::MapDataManager").
#pragma once

#include <string>
#include <typeinfo>

namespace engine {

std::string DemangledName(const std::type_info& type);
std::string DemangledName(const char* mangled);
// "Map::MapDataManager" -> "MapDataManager"; template arguments are kept.
std::string SimpleName(const std::string& qualified);

template <class T> std::string SimpleTypeName() {
    return SimpleName(DemangledName(typeid(T)));
}

} // namespace engine
