// TableDataError: bad input met by the table tools (a template file, table file or
// typed name that cannot be used). The message names the file or name and the fault;
// the operation that raised it has changed nothing.
#pragma once

#include <stdexcept>
#include <string>

namespace CoolFramework {

class TableDataError : public std::runtime_error {
public:
    explicit TableDataError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace CoolFramework
