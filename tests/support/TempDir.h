// A fresh folder under the system's temporary directory for one test or benchmark:
// made on construction with a name no other process or object holds (so suites may run
// in parallel), removed with everything in it on destruction.
//
//   kestrel::test::TempDir dir("kestrel-files");
//   std::ofstream(dir / "a.txt") << "text";
//   Paths::Configure({.persistentDataPath = dir.path().string()});
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel::test {

class TempDir {
public:
    // The folder's name starts with prefix; a random suffix makes it unique.
    explicit TempDir(std::string_view prefix = "kestrel-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Leaves the folder in place on destruction, for a failed run whose files are worth reading.
    void Keep() { m_keep = true; }
    // A path inside the folder; nothing is made there.
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }

private:
    std::filesystem::path m_path;
    bool m_keep = false;
};

} // namespace kestrel::test
