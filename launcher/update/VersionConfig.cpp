/*
 * Converts a version record to and from a one-member JSON object; a missing or null version keeps
 * the class default, "0.0.0".
 */
#include "launcher/update/VersionConfig.h"

#include "launcher/update/UpdateRecords.h"

namespace CoolFramework {

VersionConfig VersionConfig::FromJson(const std::string& text) {
    const auto j = records::ParseObject(text, "VersionConfig");
    VersionConfig v;
    records::Read(j, "VersionConfig", "version", v.version);
    return v;
}

std::string VersionConfig::ToJson() const {
    nlohmann::ordered_json j;
    j["version"] = version;
    return j.dump();
}

} // namespace CoolFramework
