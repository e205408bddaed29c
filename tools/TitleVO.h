// TitleVO: one column of a table template — the XML attribute and generated field
// name, its value type, the display/key flags, the default and the table it refers to.
#pragma once

#include <cstdint>
#include <string>

namespace CoolFramework {

// Column type codes as the template file stores them. Float and bool follow the first
// four so that older files read as before.
enum ColumnType : int32_t {
    kTypeInt = 0,
    kTypeString = 1,
    kTypeIntArray = 2,
    kTypeIntArrays = 3,
    kTypeFloat = 4,
    kTypeBool = 5,
};

inline constexpr bool IsColumnType(int32_t code) {
    return code >= kTypeInt && code <= kTypeBool;
}

// The codes as messages list them.
inline constexpr const char* kColumnTypeList =
    "0 int, 1 string, 2 int array, 3 array of int arrays, 4 float, 5 bool";

struct TitleVO {
    std::string titName;     // XML attribute name and generated field name
    std::string showTitName; // display name
    int32_t type = 0;        // a ColumnType code
    int32_t isMust = 0;      // 1: labels the row in row lists
    int32_t isKey = 0;       // 1: rows are ordered and referred to by this column
    std::string msg;         // description, also the generated comment
    std::string mrValue;     // default for new rows and rows lacking the attribute
    std::string biaoName;    // tempName of the referenced table, "" for a plain value
    int32_t isMore = 0;      // with biaoName: 1 allows several references joined by "_"

    bool operator==(const TitleVO&) const = default;
};

} // namespace CoolFramework
