#include "launcher/update/PatchFile.h"

#include "launcher/update/UpdateRecords.h"

#include <fmt/format.h>

namespace CoolFramework {

PatchFile PatchFile::FromJson(const std::string& text) {
    const auto j = records::ParseObject(text, "PatchFile");
    PatchFile p;
    records::Read(j, "PatchFile", "code", p.code);
    records::Read(j, "PatchFile", "desc", p.desc);
    auto it = j.find("data");
    if (it == j.end() || it->is_null())
        return p;
    if (!it->is_array())
        throw RecordError("PatchFile: member \"data\" must be an array");
    for (size_t i = 0; i < it->size(); ++i) {
        const auto& e = (*it)[i];
        const std::string name = fmt::format("PatchData[{}]", i);
        if (!e.is_object())
            throw RecordError(name + ": expected a JSON object");
        PatchData d;
        records::Read(e, name.c_str(), "version", d.version);
        records::Read(e, name.c_str(), "url", d.url);
        records::Read(e, name.c_str(), "file", d.file);
        records::Read(e, name.c_str(), "size", d.size);
        p.data.push_back(std::move(d));
    }
    return p;
}

std::string PatchFile::ToJson() const {
    nlohmann::ordered_json j;
    j["code"] = code;
    j["desc"] = desc;
    j["data"] = nlohmann::ordered_json::array();
    for (const auto& d : data)
        j["data"].push_back({{"version", d.version}, {"url", d.url}, {"file", d.file}, {"size", d.size}});
    return j.dump();
}

std::string PatchReport::ToJson() const {
    nlohmann::ordered_json j;
    j["url"] = url;
    j["size"] = static_cast<double>(size);
    j["cost"] = cost;
    return j.dump();
}

} // namespace CoolFramework
