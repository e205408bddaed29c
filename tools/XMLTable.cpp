#include "tools/XMLTable.h"

#include "tools/CSharpName.h"
#include "tools/TableDataError.h"
#include "tools/ToolFile.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <charconv>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace CoolFramework {
namespace {

void parse(const std::string& path, pugi::xml_document& doc) {
    const std::string data = ToolFile::ReadAll(path);
    const pugi::xml_parse_result result =
        doc.load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_fragment);
    if (!result)
        throw TableDataError(fmt::format("{}: not well-formed XML ({} at byte {})", path,
                                         result.description(), result.offset));
    // Fragment parsing keeps stray top-level text visible; the parser is lenient about
    // it, about several roots and about repeated attributes, and a table relies on all.
    int roots = 0;
    for (const pugi::xml_node node : doc.children()) {
        if (node.type() == pugi::node_element)
            ++roots;
        else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            throw TableDataError(
                fmt::format("{}: not well-formed XML (text outside the root element)", path));
    }
    if (roots != 1)
        throw TableDataError(fmt::format("{}: not well-formed XML ({})", path,
                                         roots == 0 ? "no root element" : "more than one root element"));
    size_t row = 0;
    std::unordered_set<std::string_view> names;
    for (const pugi::xml_node item : doc.document_element().children()) {
        if (item.type() != pugi::node_element)
            continue;
        ++row;
        names.clear();
        for (const pugi::xml_attribute a : item.attributes())
            if (!names.insert(a.name()).second)
                throw TableDataError(fmt::format(
                    "{}: not well-formed XML (row {} has the attribute \"{}\" twice)", path, row, a.name()));
    }
}

void appendEscaped(std::string& out, const std::string& value, const std::string& column, size_t row) {
    for (const char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // A parser turns raw tabs and line breaks in attributes into spaces.
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                throw TableDataError(
                    fmt::format("row {}, column \"{}\": the value holds control character {:#04x}, "
                                "which an XML file cannot carry",
                                row + 1, column, static_cast<unsigned>(c)));
            out += c;
        }
    }
}

// One row per element under the file's root element, made by rowOf.
template <class RowOf> std::vector<ItemDic> readRows(const std::string& path, RowOf rowOf) {
    pugi::xml_document doc;
    parse(path, doc);
    std::vector<ItemDic> rows;
    for (const pugi::xml_node item : doc.document_element().children())
        if (item.type() == pugi::node_element)
            rows.push_back(rowOf(item));
    return rows;
}

} // namespace

std::vector<ItemDic> XMLTable::read(const std::string& path, const XMLTempVO& vo, std::string* showKey,
                                    std::string* keyTitName) {
    // pugixml finds an attribute by walking the row's list: with many columns and many
    // attributes that is a product of both, so each row's attributes are indexed once.
    std::unordered_map<std::string_view, const char*> values;
    std::vector<ItemDic> rows = readRows(path, [&](const pugi::xml_node item) {
        values.clear();
        for (const pugi::xml_attribute a : item.attributes())
            values.emplace(a.name(), a.value());
        ItemDic row;
        row.reserve(vo.titleList.size());
        for (const TitleVO& tit : vo.titleList) {
            const auto it = values.find(tit.titName);
            row[tit.titName] = it != values.end() ? it->second : tit.mrValue;
        }
        return row;
    });
    if (!rows.empty()) {
        if (showKey)
            *showKey = vo.mustTitName();
        if (keyTitName)
            *keyTitName = vo.keyTitName();
    }
    return rows;
}

std::vector<ItemDic> XMLTable::readAttributes(const std::string& path) {
    return readRows(path, [](const pugi::xml_node item) {
        ItemDic row;
        for (const pugi::xml_attribute attr : item.attributes())
            row[attr.name()] = attr.value();
        return row;
    });
}

std::string XMLTable::text(const std::vector<ItemDic>& rows) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xml>\n";
    size_t guess = 0;
    if (!rows.empty())
        for (const auto& [name, value] : rows.front())
            guess += name.size() + value.size() + 4;
    out.reserve(out.size() + rows.size() * (guess + 10) + 8);
    for (size_t r = 0; r < rows.size(); ++r) {
        out += "<item ";
        bool first = true;
        for (const auto& [name, value] : rows[r]) {
            if (!CSharpName::IsIdentifier(name))
                throw TableDataError(
                    fmt::format("row {}: column name \"{}\" is not a valid name", r + 1, name));
            if (!first)
                out += ' ';
            first = false;
            out += name;
            out += "=\"";
            appendEscaped(out, value, name, r);
            out += '"';
        }
        out += "/>\n";
    }
    out += "</xml>\n";
    return out;
}

void XMLTable::write(const std::string& path, const std::vector<ItemDic>& rows) {
    std::string data;
    try {
        data = text(rows);
    } catch (const TableDataError& e) {
        throw TableDataError(fmt::format("{}: not written: {}", path, e.what()));
    }
    ToolFile::WriteReplacing(path, data);
}

bool XMLTable::parseKey(std::string_view text, int32_t& value) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

int XMLTable::sortByKey(std::vector<ItemDic>& rows, const std::string& key, int tracked,
                        const std::string& source) {
    std::vector<int32_t> keys(rows.size());
    static const std::string kNone;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string& value = rows[i].get(key, kNone);
        if (!parseKey(value, keys[i]))
            throw TableDataError(
                fmt::format("{}: row {}: key \"{}\" of column \"{}\" is not a 32-bit integer", source, i + 1,
                            value, key));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = i + 1; j < rows.size(); ++j) {
            if (keys[j] >= keys[i])
                continue;
            std::swap(keys[i], keys[j]);
            std::swap(rows[i], rows[j]);
            if (tracked == static_cast<int>(i))
                tracked = static_cast<int>(j);
            else if (tracked == static_cast<int>(j))
                tracked = static_cast<int>(i);
        }
    }
    return tracked;
}

} // namespace CoolFramework
