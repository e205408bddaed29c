/*
 * Moves a map between its JSON text, the flat record and the map in memory. FromJson checks the
 * shape of the document and collects cell strings without looking inside them; ToMapData then
 * parses each one and indexes it by position. In the other direction ToJson builds an ordered
 * document, dumps it and rewrites the short escapes. Problems on either way surface as
 * MapFormatError, with the path of the offending member where one is known.
 */
#include "map/MapSaveData.h"

#include "map/CellKey.h"
#include "map/MapData.h"
#include "map/MapFormatError.h"

#include "engine/core/JsonReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace Map {
namespace {

using Json = nlohmann::ordered_json;

// what in English for the message, userWhat in the editor's language.
[[noreturn]] void Fail(std::string_view where, std::string_view what, std::string_view userWhat) {
    throw MapFormatError(fmt::format("map text: {} {}", where, what),
                         where == "the document" ? fmt::format("文件内容{}", userWhat)
                                                 : fmt::format("{} {}", where, userWhat));
}

// Returns its argument, so a caller can check and iterate in one expression.
const Json& RequireObject(const Json& value, std::string_view where) {
    if (!value.is_object())
        Fail(where, "is not a JSON object", "不是 JSON 对象");
    return value;
}

const Json& RequireArray(const Json& value, std::string_view where) {
    if (!value.is_array())
        Fail(where, "is not a JSON array", "不是 JSON 数组");
    return value;
}

// The library keeps parsed non-negative integers as unsigned and negative ones as signed, so each
// kind has its own range check. A number with a fraction or exponent, such as 3.0, is neither and
// fails.
int ReadInt(const Json& value, std::string_view where) {
    constexpr int64_t lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    if (value.is_number_unsigned() && value.get<uint64_t>() <= static_cast<uint64_t>(highest))
        return static_cast<int>(value.get<uint64_t>());
    // is_number_integer is true for unsigned values as well; without the second test an unsigned
    // value too large for int64_t would be converted before its range is checked.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const int64_t v = value.get<int64_t>();
        if (v >= lowest && v <= highest)
            return static_cast<int>(v);
    }
    Fail(where, "is not a 32-bit integer", "不是 32 位整数");
}

std::vector<std::string> ReadStrings(const Json& value, const std::string& where) {
    std::vector<std::string> out;
    out.reserve(RequireArray(value, where).size());
    for (const Json& item : value) {
        // One string is pushed per item, so out.size() is the index of the item being read: a
        // number in third place is reported as "GridDataList"[2].
        if (!item.is_string())
            Fail(fmt::format("{}[{}]", where, out.size()), "is not a string", "不是字符串");
        out.push_back(item.get<std::string>());
    }
    return out;
}

// The path of a member in messages: "RegionDataDictionary"."7"."RefreshCount".
std::string MemberPath(std::string_view where, std::string_view name) {
    // An empty where marks a member of the document itself, which gets no leading dot.
    return where.empty() ? fmt::format("\"{}\"", name) : fmt::format("{}.\"{}\"", where, name);
}

// Calls read(memberValue, memberPath) when the object has the member.
template <class Read> void IfMember(const Json& object, const char* name, std::string_view where, Read read) {
    // A missing member is no error: read is not called and the target keeps its default.
    if (auto it = object.find(name); it != object.end())
        read(*it, MemberPath(where, name));
}

RegionData ReadRegion(const Json& value, const std::string& where) {
    RegionData region;
    // Needed before the lookups: find on a JSON value that is not an object returns end(), so a
    // region written as [] would otherwise pass as an empty one.
    RequireObject(value, where);
    IfMember(value, "RefreshCount", where, [&](const Json& counts, const std::string& at) {
        for (const auto& [kind, count] : RequireObject(counts, at).items())
            region.RefreshCount[kind] = ReadInt(count, MemberPath(at, kind));
    });
    IfMember(value, "RefreshProbability", where, [&](const Json& lists, const std::string& at) {
        for (const auto& [kind, list] : RequireObject(lists, at).items())
            region.RefreshProbability[kind] = ReadStrings(list, MemberPath(at, kind));
    });
    return region;
}

Json RegionToJson(const RegionData& region) {
    Json counts = Json::object();
    for (const auto& [kind, count] : region.RefreshCount)
        engine::AppendMember(counts, kind, count);
    Json lists = Json::object();
    for (const auto& [kind, list] : region.RefreshProbability)
        engine::AppendMember(lists, kind, list);
    Json out = Json::object();
    out["RefreshCount"] = std::move(counts);
    out["RefreshProbability"] = std::move(lists);
    return out;
}

// The library writes \b, \t, \n, \f and \r in their short forms; the map file has
// every character outside printable ASCII as a \u escape. Outside strings a dump has no
// backslashes, so each one starts an escape.
std::string WithUnicodeEscapes(const std::string& dumped) {
    std::string out;
    out.reserve(dumped.size());
    for (size_t i = 0; i < dumped.size(); ++i) {
        if (dumped[i] != '\\' || i + 1 == dumped.size()) {
            out += dumped[i];
            continue;
        }
        // Takes the escape as a pair. In the dumped text \\n, an escaped backslash followed by the
        // letter n, the first backslash consumes the second, so the n is copied as a plain letter
        // and not taken for a line feed.
        const char kind = dumped[++i];
        const char* code = kind == 'b'   ? "0008"
                           : kind == 't' ? "0009"
                           : kind == 'n' ? "000a"
                           : kind == 'f' ? "000c"
                           : kind == 'r' ? "000d"
                                         : nullptr;
        if (code) {
            out += "\\u";
            out += code;
        } else {
            out += '\\';
            out += kind;
        }
    }
    return out;
}

} // namespace

MapData MapSaveData::ToMapData() const {
    MapData map;
    map.GridWidth = GridWidth;
    map.GridHeight = GridHeight;
    // The table is shared, not copied: a region changed through the map changes in this record
    // too.
    map.RegionDataDictionary = RegionDataDictionary;
    for (const std::string& cellString : GridDataList) {
        GridData cell(cellString);
        // The key is built before the cell is moved into the table, and the messages below still
        // need it.
        std::string key = CellKey(cell.WordPosX, cell.WordPosY);
        // Only the position decides: "7____1_0" and "a2____1_0" both have the key "1_0", so the
        // second one throws and the partly filled map is dropped.
        if (!map.GridDataDictionary->TryAdd(key, std::move(cell)).second)
            throw MapFormatError(fmt::format("cell string \"{}\": a second cell at {}", cellString, key),
                                 fmt::format("格子 \"{}\"：{} 处已有一个格子", cellString, key));
    }
    return map;
}

std::string MapSaveData::ToJson() const {
    // The tables' keys are unique: members are appended without looking them up.
    Json regions = Json::object();
    // Without a region table the member is still written, as {}.
    if (RegionDataDictionary)
        for (const auto& [key, region] : *RegionDataDictionary)
            engine::AppendMember(regions, key, RegionToJson(region));
    Json doc = Json::object();
    doc["GridWidth"] = GridWidth;
    doc["GridHeight"] = GridHeight;
    doc["GridDataList"] = GridDataList;
    doc["RegionDataDictionary"] = std::move(regions);
    try {
        // Indent -1 puts the document on one line. With ensure_ascii the dump is pure ASCII, so
        // the escape pass can work byte by byte; text that is not valid UTF-8 makes dump throw.
        return WithUnicodeEscapes(doc.dump(-1, ' ', /*ensure_ascii=*/true));
    } catch (const nlohmann::json::exception& e) {
        // Text that is not UTF-8 (typed into a free-text field) cannot be written as JSON.
        throw MapFormatError(fmt::format("map text not written: {}", e.what()),
                             "地图内容无法写出：有文字不是 UTF-8");
    }
}

MapSaveData MapSaveData::FromJson(std::string_view text) {
    Json doc;
    try {
        doc = engine::ReadOrderedJson(text);
    } catch (const engine::JsonTextError& e) {
        // A number too large to read is reported by its member when the reader knows it; other
        // errors have only the byte position to point at.
        if (e.NumberOutOfRange() && !e.Member().empty())
            Fail(e.Member(), fmt::format("holds a number out of range (at byte {})", e.Byte()),
                 fmt::format("的数值超出范围（第 {} 字节）", e.Byte()));
        throw MapFormatError(fmt::format("map text is not JSON: {}", e.what()),
                             fmt::format("内容不是 JSON（第 {} 字节起有误）", e.Byte()));
    }
    // Valid JSON such as [] or 5 stops here; the lookups below would find no members in it and
    // return an empty map.
    RequireObject(doc, "the document");
    MapSaveData save;
    IfMember(doc, "GridWidth", "",
             [&](const Json& v, const std::string& at) { save.GridWidth = ReadInt(v, at); });
    IfMember(doc, "GridHeight", "",
             [&](const Json& v, const std::string& at) { save.GridHeight = ReadInt(v, at); });
    IfMember(doc, "GridDataList", "",
             [&](const Json& v, const std::string& at) { save.GridDataList = ReadStrings(v, at); });
    // Each region is read under its full path, so a bad count is reported as
    // "RegionDataDictionary"."7"."RefreshCount"."0".
    IfMember(doc, "RegionDataDictionary", "", [&](const Json& v, const std::string& at) {
        for (const auto& [key, region] : RequireObject(v, at).items())
            (*save.RegionDataDictionary)[key] = ReadRegion(region, MemberPath(at, key));
    });
    return save;
}

} // namespace Map
