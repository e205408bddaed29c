// The shared temporary folder in the strings the map code takes and gives, and small
// file helpers for the map suites.
#pragma once

#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace maptest {

class TempDir {
public:
    // The directory with a trailing "/", followed by name.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    kestrel::test::TempDir m_dir{"kestrel-map"};
    std::string m_path = m_dir.path().string();
};

// Counts direct entries only: a subdirectory is one, whatever it contains.
inline size_t FileCount(const std::string& directory) {
    auto entries = std::filesystem::directory_iterator(directory);
    return static_cast<size_t>(std::distance(begin(entries), end(entries)));
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace maptest
