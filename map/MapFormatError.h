// MapFormatError: the text of a cell or of a map file is not what the editor writes.
// The message names the input and what is wrong with it.
#pragma once

#include <stdexcept>

namespace Map {

class MapFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Map
