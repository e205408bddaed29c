/*
 * Turns manifest text into a Manifest and back, and reads single numbers out of its version
 * string. Text that is not JSON, or an Assets member of the wrong shape, ends in a RecordError.
 * Version stays plain text until a getter splits it, so a malformed version passes FromJson and
 * throws only when a field is asked for.
 */
#include "launcher/update/Manifest.h"

#include "launcher/update/UpdateRecords.h"

#include "engine/core/JsonReader.h"

#include <fmt/format.h>

#include <charconv>

namespace CoolFramework {

Manifest Manifest::FromJson(const std::string& text) {
    nlohmann::ordered_json j;
    try {
        // A manifest lists every file of the resources: the library's own ordered parser
        // would take time quadratic in their number.
        j = engine::ReadOrderedJson(text);
    } catch (const engine::JsonTextError& e) {
        throw RecordError(fmt::format("Manifest: not valid JSON ({})", e.what()));
    }
    if (!j.is_object())
        throw RecordError("Manifest: expected a JSON object");
    // This copy sorts its keys, which does not matter for the two members read from it; Assets is
    // taken from j, which keeps the file's order.
    const nlohmann::json plain = j;
    Manifest m;
    records::Read(plain, "Manifest", "Version", m.Version);
    records::Read(plain, "Manifest", "PackageUrl", m.PackageUrl);
    auto it = j.find("Assets");
    if (it == j.end() || it->is_null())
        return m;
    if (!it->is_object())
        throw RecordError("Manifest: member \"Assets\" must be an object");
    for (const auto& [key, value] : it->items()) {
        ABData d;
        if (value.is_object()) {
            const nlohmann::json v = value;
            const std::string name = "ABData " + key;
            records::Read(v, name.c_str(), "Name", d.Name);
            records::Read(v, name.c_str(), "Path", d.Path);
            records::Read(v, name.c_str(), "MD5", d.MD5);
            records::Read(v, name.c_str(), "Size", d.Size);
        } else if (!value.is_null()) {
            throw RecordError(fmt::format("Manifest: entry \"{}\" must be an object", key));
        }
        // A null entry still adds its key, with an ABData left at its defaults.
        m.Assets.emplace_back(key, std::move(d));
    }
    return m;
}

std::string Manifest::ToJson() const {
    nlohmann::ordered_json j;
    // Set up front so that an empty list is written as {} and not as null.
    j["Assets"] = nlohmann::ordered_json::object();
    for (const auto& [key, d] : Assets)
        j["Assets"][key] = {{"Name", d.Name}, {"Path", d.Path}, {"MD5", d.MD5}, {"Size", d.Size}};
    j["Version"] = Version;
    j["PackageUrl"] = PackageUrl;
    return j.dump();
}

namespace {

// Skips index dots, then converts up to the next one: for "1.20.3" and index 1, start is 2, end is
// 4 and the value is 20.
int32_t Field(const std::string& version, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = version.find('.', start);
        if (start == std::string::npos)
            throw RecordError(fmt::format("Manifest: version \"{}\" has no field {}", version, index + 1));
        ++start;
    }
    // After the last field find gives npos, the largest size_t, so min falls back to the end of
    // the text.
    const size_t end = std::min(version.find('.', start), version.size());
    int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(version.data() + start, version.data() + end, value);
    // The ptr test refuses a field with a tail such as "3b"; an empty field, as in "1..2", already
    // fails in ec.
    if (ec != std::errc() || ptr != version.data() + end)
        throw RecordError(
            fmt::format("Manifest: version \"{}\" field {} is not a number", version, index + 1));
    return value;
}

} // namespace

int32_t Manifest::GetFirstVersion() const {
    return Field(Version, 0);
}
int32_t Manifest::GetSecondVersion() const {
    return Field(Version, 1);
}
int32_t Manifest::GetThirdVersion() const {
    return Field(Version, 2);
}

} // namespace CoolFramework
