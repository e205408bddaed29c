// TableDataError: bad input met by the table tools (a template file, table file or
// typed name that cannot be used). The message names the file or name and the fault;
// the operation that raised it has changed nothing.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace CoolFramework {

class TableDataError : public std::runtime_error {
public:
    explicit TableDataError(const std::string& message, std::string shown = {})
        : std::runtime_error(message), m_shown(std::move(shown)) {}
    // The message in the table tools' scenes' words, what() where none was given.
    std::string shown() const { return m_shown.empty() ? what() : m_shown; }

private:
    std::string m_shown;
};

// A table file that is not well-formed XML: the message is "file:line: not
// well-formed XML (detail)"; line and detail are kept for callers that report
// in their own form.
class XmlFormError : public TableDataError {
public:
    XmlFormError(const std::string& message, size_t line, std::string detail, std::string shown = {},
                 std::string shownDetail = {})
        : TableDataError(message, std::move(shown)), line(line), detail(std::move(detail)),
          shownDetail(std::move(shownDetail)) {}
    size_t line;
    std::string detail;
    std::string shownDetail; // detail in the scenes' words
};

} // namespace CoolFramework
