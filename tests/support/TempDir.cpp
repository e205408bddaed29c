#include "tests/support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace kestrel::test {

TempDir::TempDir(std::string_view prefix) {
    // mkdtemp picks the name and makes the folder in one step, so two suites started at
    // the same moment never share one.
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    m_path = pattern;
}

TempDir::~TempDir() {
    if (m_keep)
        return;
    std::error_code ec; // a folder that is already gone is no failure of the test
    std::filesystem::remove_all(m_path, ec);
}

} // namespace kestrel::test
