// MapFormatError: the text of a cell or of a map file is not what the editor writes.
// The message names the input and what is wrong with it; UserText says the same in the
// editor's language, for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace Map {

class MapFormatError : public std::runtime_error {
public:
    MapFormatError(const std::string& message, std::string userText)
        : std::runtime_error(message), m_userText(std::move(userText)) {}
    const std::string& UserText() const { return m_userText; }

private:
    std::string m_userText;
};

} // namespace Map
