/*
 * Converts the five string fields of Config from and to a JSON object whose members carry the
 * field names.
 */
#include "launcher/update/Config.h"

#include "launcher/update/UpdateRecords.h"

namespace CoolFramework {

Config Config::FromJson(const std::string& text) {
    const auto j = records::ParseObject(text, "Config");
    Config c;
    records::Read(j, "Config", "Ver", c.Ver);
    records::Read(j, "Config", "Path", c.Path);
    records::Read(j, "Config", "DllMd5", c.DllMd5);
    records::Read(j, "Config", "PdbMd5", c.PdbMd5);
    records::Read(j, "Config", "ManifestMd5", c.ManifestMd5);
    return c;
}

std::string Config::ToJson() const {
    // ordered_json keeps members in insertion order, so the dumped text starts with Ver and ends
    // with ManifestMd5.
    nlohmann::ordered_json j;
    j["Ver"] = Ver;
    j["Path"] = Path;
    j["DllMd5"] = DllMd5;
    j["PdbMd5"] = PdbMd5;
    j["ManifestMd5"] = ManifestMd5;
    return j.dump();
}

} // namespace CoolFramework
