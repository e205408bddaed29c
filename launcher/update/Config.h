// Config: the root configuration fetched by HotLoadManager::SetConfig.
#pragma once

#include <string>

namespace CoolFramework {

class Config {
public:
    std::string Ver, Path, DllMd5, PdbMd5, ManifestMd5;

    static Config FromJson(const std::string& text);
    std::string ToJson() const;
};

} // namespace CoolFramework
