// GLListVO: one row of a table that another table's column refers to, as offered in
// that column's value list.
#pragma once

#include <string>

namespace CoolFramework {

struct GLListVO {
    std::string key;      // the row's key-column value
    std::string showName; // the row's display-column value
    std::string typeName; // the row's type-column value, "" when the table has none

    bool operator==(const GLListVO&) const = default;
};

} // namespace CoolFramework
