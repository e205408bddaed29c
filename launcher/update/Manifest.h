// Manifest: the resource list of the packaged resources ("manifest.json"); ABData: one
// entry. The host uses the keys of Assets (paths beginning with "/"); the values are
// for hot-fix code.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CoolFramework {

struct ABData {
    std::string Name;
    std::string Path;
    std::string MD5;
    double Size = 0;
};

class Manifest {
public:
    // In the order the file lists them.
    std::vector<std::pair<std::string, ABData>> Assets;
    std::string Version = "0.0.0";
    std::string PackageUrl;

    static Manifest FromJson(const std::string& text);
    std::string ToJson() const;

    // The dot-separated fields of Version; throws RecordError when one is missing.
    int32_t GetFirstVersion() const;
    int32_t GetSecondVersion() const;
    int32_t GetThirdVersion() const;
};

} // namespace CoolFramework
