// JMVO: one table file to pack into the data model, and its dictionary key.
#pragma once

#include <string>

namespace CoolFramework {

struct JMVO {
    std::string url;  // path of the file to read
    std::string name; // dictionary key, normally the table name
};

} // namespace CoolFramework
