// VersionConfig: the version record of "version.json" and "breakpointVersion.json".
#pragma once

#include <string>

namespace CoolFramework {

class VersionConfig {
public:
    std::string version = "0.0.0";

    // Throws RecordError for text that is not a VersionConfig.
    static VersionConfig FromJson(const std::string& text);
    // {"version":"1.0.5"}
    std::string ToJson() const;
};

} // namespace CoolFramework
