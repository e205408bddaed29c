#include "launcher/update/PatchFile.h"

#include "launcher/update/UpdateRecords.h"

#include <fmt/format.h>

namespace CoolFramework {

namespace {

// A delta member that does not fit costs only the delta: the full patch stays usable.
void ReadDelta(const nlohmann::json& e, const std::string& name, PatchData& d) {
    const auto it = e.find("delta");
    if (it == e.end() || it->is_null())
        return;
    PatchDelta delta;
    const std::string record = name + ".delta";
    try {
        if (!it->is_object())
            throw RecordError(record + ": expected a JSON object");
        records::Read(*it, record.c_str(), "url", delta.url);
        records::Read(*it, record.c_str(), "file", delta.file);
        records::Read(*it, record.c_str(), "size", delta.size);
        records::Read(*it, record.c_str(), "from", delta.from);
    } catch (const RecordError& error) {
        delta.problem = error.what();
    }
    d.delta = std::move(delta);
}

} // namespace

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
        ReadDelta(e, name, d);
        p.data.push_back(std::move(d));
    }
    return p;
}

std::string PatchFile::ToJson() const {
    nlohmann::ordered_json j;
    j["code"] = code;
    j["desc"] = desc;
    j["data"] = nlohmann::ordered_json::array();
    for (const auto& d : data) {
        nlohmann::ordered_json e{{"version", d.version}, {"url", d.url}, {"file", d.file}, {"size", d.size}};
        if (d.delta && d.delta->problem.empty())
            e["delta"] = {{"url", d.delta->url},
                          {"file", d.delta->file},
                          {"size", d.delta->size},
                          {"from", d.delta->from}};
        j["data"].push_back(std::move(e));
    }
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
