/*
 * Reads table files, in which each element under the root is a row and its attributes are the
 * cells, writes rows back as such XML, and orders rows by an integer key. Reading goes through
 * parse, which scans the raw markup, lets pugixml build the tree, and then applies the checks a
 * lenient parser leaves out, so the readers can rely on one root and on unique attributes per row.
 * Writing builds the complete text, escaping and checking as it goes, before ToolFile replaces the
 * file. Faults in content are thrown with a log wording and a display wording.
 */
#include "tools/XMLTable.h"

#include "tools/CSharpName.h"
#include "tools/TableDataError.h"
#include "tools/ToolFile.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace CoolFramework {
namespace {

size_t lineAt(std::string_view data, size_t offset) {
    const auto end = data.begin() + static_cast<std::ptrdiff_t>(std::min(offset, data.size()));
    return static_cast<size_t>(std::count(data.begin(), end, '\n')) + 1;
}

// what in the log's and the command line's words, shown in the scenes'.
XmlFormError notWellFormed(const std::string& path, std::string_view data, size_t offset,
                           const std::string& what, const std::string& shown) {
    const size_t line = lineAt(data, offset);
    return XmlFormError(fmt::format("{}:{}: not well-formed XML ({})", path, line, what), line, what,
                        fmt::format("{} 第 {} 行不是格式正确的 XML（{}）", path, line, shown), shown);
}

// The parser's own account of a fault, in our words: what and how the scenes say it.
std::pair<const char*, const char*> parseFault(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_unrecognized_tag:
        return {"a tag that is no XML tag", "有不是 XML 标签的标签"};
    case pugi::status_bad_pi:
        return {"a broken processing instruction or declaration", "处理指令或声明有错"};
    case pugi::status_bad_comment:
        return {"a broken comment", "注释有错"};
    case pugi::status_bad_cdata:
        return {"a broken CDATA section", "CDATA 段有错"};
    case pugi::status_bad_doctype:
        return {"a broken document type declaration", "文档类型声明有错"};
    case pugi::status_bad_pcdata:
        return {"broken text between tags", "标签之间的文本有错"};
    case pugi::status_bad_start_element:
        return {"a broken start tag", "开始标签有错"};
    case pugi::status_bad_attribute:
        return {"a broken attribute", "属性有错"};
    case pugi::status_bad_end_element:
        return {"a broken end tag", "结束标签有错"};
    case pugi::status_end_element_mismatch:
        return {"an end tag that does not match its start tag", "结束标签与开始标签不一致"};
    case pugi::status_no_document_element:
        return {"no root element", "没有根元素"};
    // Also takes the statuses that describe no markup fault, such as running out of memory.
    default:
        return {"the file cannot be parsed", "无法解析"};
    }
}

// The Char range of XML 1.0: no control characters but tab, line feed and carriage return, no
// surrogates, and neither U+FFFE nor U+FFFF. Zero is outside it too, so &#0; is refused.
bool isXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The reference starting with '&' at data[at]: one of the five predefined entities or
// a character reference to a character XML allows. Returns the offset after its ';'.
size_t checkReference(const std::string& path, std::string_view data, size_t at) {
    const size_t semi = data.find(';', at + 1);
    const std::string_view name =
        semi == std::string_view::npos ? std::string_view() : data.substr(at + 1, semi - at - 1);
    // The ';' found may belong to text much further on, as in "a & b; c", where the name would be
    // " b". The blank, quote and length tests catch that, and a missing ';' arrives here as an
    // empty name.
    const bool plain =
        !name.empty() && name.size() <= 32 && name.find_first_of(" \t\r\n<&\"'") == std::string_view::npos;
    if (!plain)
        throw notWellFormed(path, data, at, "'&' that starts no reference; write it as &amp;",
                            "“&”不是引用的开头，请写成 &amp;");
    if (name.front() != '#') {
        for (const char* known : {"amp", "lt", "gt", "quot", "apos"})
            if (name == known)
                return semi + 1;
        throw notWellFormed(path, data, at, fmt::format("undefined entity &{};", name),
                            fmt::format("未定义的实体 &{};", name));
    }
    // Only a lower-case x marks hexadecimal, as XML has it: "#x41" gives the digits "41" and the
    // value 65, while "#X41" is read as decimal and fails at the X.
    const bool hex = name.size() > 1 && name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    uint32_t value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // All digits must be consumed and the number must fit 32 bits: "12a" stops early, "#" alone
    // has no digits, and a longer number sets ec. from_chars takes no sign for an unsigned type,
    // so "-5" fails as well.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !isXmlChar(value))
        throw notWellFormed(path, data, at, fmt::format("&{}; is not a character XML allows", name),
                            fmt::format("&{}; 不是 XML 允许的字符", name));
    return semi + 1;
}

// pugixml takes a raw '<' inside an attribute value and keeps an unknown entity as
// text; a conforming reader refuses both, and so does this scan of the markup, which
// runs before pugixml. Comments, CDATA, processing instructions and the document type
// declaration are skipped; anything else malformed is left to pugixml to report.
void checkMarkup(const std::string& path, std::string_view data) {
    const auto skipPast = [&](size_t from, std::string_view end) {
        const size_t at = data.find(end, from);
        // An unterminated section ends the scan at the end of the data; pugixml then meets the
        // same section and reports it.
        return at == std::string_view::npos ? data.size() : at + end.size();
    };
    size_t i = 0;
    while (i < data.size()) {
        const char c = data[i];
        if (c == '&') {
            i = checkReference(path, data, i);
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = data.substr(i);
        // The longer openings must be tested first, since comments and CDATA sections also begin
        // with "<!" and would otherwise be scanned as a document type declaration.
        if (rest.starts_with("<!--")) {
            i = skipPast(i + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            i = skipPast(i + 2, "?>");
        } else if (rest.starts_with("<!")) {
            // The document type declaration, with its internal subset in brackets.
            int depth = 0;
            char quote = 0;
            // A '>' ends the declaration only outside quotes and brackets. In <!DOCTYPE xml
            // [<!ENTITY a "x">]> the first '>' lies at depth 1 and is passed over; the one after
            // ']' ends it.
            for (++i; i < data.size(); ++i) {
                const char d = data[i];
                if (quote) {
                    quote = d == quote ? 0 : quote;
                } else if (d == '"' || d == '\'') {
                    quote = d;
                } else if (d == '[') {
                    ++depth;
                } else if (d == ']') {
                    --depth;
                } else if (d == '>' && depth <= 0) {
                    ++i;
                    break;
                }
            }
        } else {
            // A start or end tag: attribute values are between quotes.
            char quote = 0;
            // A '>' inside quotes belongs to the value and does not end the tag. On leaving, i is
            // at the closing '>' or at the end of the data, and the increment after the loop steps
            // over it.
            for (++i; i < data.size(); ++i) {
                const char d = data[i];
                if (!quote) {
                    if (d == '"' || d == '\'')
                        quote = d;
                    else if (d == '>')
                        break;
                    else if (d == '<')
                        throw notWellFormed(path, data, i, "'<' inside a tag", "标签里有“<”");
                    continue;
                }
                if (d == quote)
                    quote = 0;
                else if (d == '<')
                    throw notWellFormed(path, data, i, "raw '<' in an attribute value; write it as &lt;",
                                        "属性值里有“<”，请写成 &lt;");
                else if (d == '&')
                    i = checkReference(path, data, i) - 1;
            }
            ++i;
        }
    }
}

// Deeper documents are refused: nothing a table holds nests near this, and code that
// walks the tree recursively would run out of stack on a document nested thousands deep.
constexpr size_t kMaxXmlDepth = 256;

// Walks the tree in document order with parent and sibling links instead of recursion, so the
// check itself needs no stack on a deep document. The root element is level 1, so level 256 still
// passes and an element on level 257 is refused.
void checkDepth(const std::string& path, std::string_view data, const pugi::xml_document& doc) {
    size_t depth = 1;
    for (pugi::xml_node n = doc.first_child(); n;) {
        if (n.type() == pugi::node_element && depth > kMaxXmlDepth)
            throw notWellFormed(path, data, static_cast<size_t>(n.offset_debug()),
                                fmt::format("elements nested deeper than {} levels", kMaxXmlDepth),
                                fmt::format("元素嵌套超过 {} 层", kMaxXmlDepth));
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        // Climbs until a node has a sibling left to visit. doc has to stop the climb: reaching it
        // means the whole tree is done, and the next line then ends the outer loop with a null
        // node.
        while (n != doc && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        n = n == doc ? pugi::xml_node() : n.next_sibling();
    }
}

// Fills doc and data for the caller, who needs data afterwards to turn node offsets into line
// numbers. The order matters: the raw scan sees what pugixml would accept silently, and the later
// checks need the finished tree.
void parse(const std::string& path, pugi::xml_document& doc, std::string& data) {
    data = ToolFile::ReadAll(path);
    checkMarkup(path, data);
    // parse_default leaves out comments, declarations and text that is only white space, so line
    // breaks around the root element do not count as stray text below.
    const pugi::xml_parse_result result =
        doc.load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_fragment);
    if (!result) {
        const auto [what, shown] = parseFault(result.status);
        throw notWellFormed(path, data, static_cast<size_t>(result.offset),
                            fmt::format("{} at byte {}", what, result.offset),
                            fmt::format("第 {} 个字节处{}", result.offset, shown));
    }
    checkDepth(path, data, doc);
    // Fragment parsing keeps stray top-level text visible; the parser is lenient about
    // it, about several roots and about repeated attributes, and a table relies on all.
    int roots = 0;
    for (const pugi::xml_node node : doc.children()) {
        const auto at = static_cast<size_t>(node.offset_debug());
        if (node.type() == pugi::node_element && ++roots > 1)
            throw notWellFormed(path, data, at, "more than one root element", "有多个根元素");
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            throw notWellFormed(path, data, at, "text outside the root element", "根元素外有文本");
    }
    // parse_fragment makes pugixml accept a document without a root element, an empty file
    // included, so this has to be checked here.
    if (roots == 0)
        throw notWellFormed(path, data, data.size(), "no root element", "没有根元素");
    size_t row = 0;
    std::unordered_set<std::string_view> names;
    for (const pugi::xml_node item : doc.document_element().children()) {
        if (item.type() != pugi::node_element)
            continue;
        ++row;
        names.clear();
        // Only the rows are checked, not the root's own attributes or deeper elements. The set
        // holds views of names stored in doc and is emptied for each row, as a name may well recur
        // in the next.
        for (const pugi::xml_attribute a : item.attributes())
            if (!names.insert(a.name()).second)
                throw notWellFormed(path, data, static_cast<size_t>(item.offset_debug()),
                                    fmt::format("row {} has the attribute \"{}\" twice", row, a.name()),
                                    fmt::format("第 {} 行的属性“{}”出现了两次", row, a.name()));
    }
}

// row counts from 0 here and is shown from 1. A single quote is left as it is, because text puts
// values between double quotes.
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
            // The cast keeps UTF-8 text working: where char is signed, bytes from 0x80 up are
            // negative and would be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                throw TableDataError(
                    fmt::format("row {}, column \"{}\": the value holds control character {:#04x}, "
                                "which an XML file cannot carry",
                                row + 1, column, static_cast<unsigned>(c)),
                    fmt::format("第 {} 行 列“{}”：值里有控制字符 {:#04x}，XML 文件存不下", row + 1, column,
                                static_cast<unsigned>(c)));
            out += c;
        }
    }
}

// One row per element under the file's root element, made by rowOf; with lines, the
// line each row starts on.
template <class RowOf>
std::vector<ItemDic> readRows(const std::string& path, RowOf rowOf, std::vector<size_t>* lines = nullptr) {
    // doc and data live only during this call, so rowOf must copy what it takes from a node into
    // the row.
    pugi::xml_document doc;
    std::string data;
    parse(path, doc, data);
    std::vector<ItemDic> rows;
    if (lines)
        lines->clear();
    size_t line = 1;
    size_t counted = 0;
    for (const pugi::xml_node item : doc.document_element().children()) {
        if (item.type() != pugi::node_element)
            continue;
        rows.push_back(rowOf(item));
        if (lines) {
            // Offsets grow through the document, so counting runs once over the text.
            const size_t at = std::min(static_cast<size_t>(item.offset_debug()), data.size());
            line += static_cast<size_t>(std::count(data.begin() + static_cast<std::ptrdiff_t>(counted),
                                                   data.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
            counted = at;
            lines->push_back(line);
        }
    }
    return rows;
}

} // namespace

std::vector<ItemDic> XMLTable::read(const std::string& path, const XMLTempVO& vo, std::string* showKey,
                                    std::string* keyTitName, std::vector<size_t>* lines) {
    // pugixml finds an attribute by walking the row's list: with many columns and many
    // attributes that is a product of both, so each row's attributes are indexed once.
    std::unordered_map<std::string_view, const char*> values;
    std::vector<ItemDic> rows = readRows(
        path,
        [&](const pugi::xml_node item) {
            // Without this a row lacking an attribute would take the previous row's value. The
            // entries point into the document owned by readRows, so values must not be used after
            // that call returns.
            values.clear();
            for (const pugi::xml_attribute a : item.attributes())
                values.emplace(a.name(), a.value());
            ItemDic row;
            row.Reserve(vo.titleList.size());
            for (const TitleVO& tit : vo.titleList) {
                const auto it = values.find(tit.titName);
                // An absent attribute gets the column's mrValue, while one that is present but
                // empty stays empty. Attributes the template does not name are dropped.
                row[tit.titName] = it != values.end() ? it->second : tit.mrValue;
            }
            return row;
        },
        lines);
    // For a table without rows both strings keep what the caller had in them; either pointer may
    // be null.
    if (!rows.empty()) {
        if (showKey)
            *showKey = vo.mustTitName();
        if (keyTitName)
            *keyTitName = vo.keyTitName();
    }
    return rows;
}

// Stores all cells end to end in one string, with ends holding where each stops. Cell c of row r
// has index k = r * columns + c and runs from ends[k - 1], or 0 for the first, to ends[k]. Rows
// ("ab", "") and ("c", "de") give the text "abcde" and the ends 2, 2, 3, 5.
TableCells XMLTable::readCells(const std::string& path, const XMLTempVO& vo) {
    pugi::xml_document doc;
    std::string data;
    parse(path, doc, data);
    TableCells cells;
    cells.columns = vo.titleList.size();
    // The first column of each name takes the attribute, as read's map gives.
    std::unordered_map<std::string_view, size_t> column;
    // Runs from the last column to the first, so for a repeated name the lowest index is stored
    // last and stays.
    for (size_t c = vo.titleList.size(); c-- > 0;)
        column[vo.titleList[c].titName] = c;
    // The column a name at c stands for: the first of that name.
    std::vector<size_t> first(cells.columns);
    for (size_t c = 0; c < cells.columns; ++c)
        first[c] = column.find(vo.titleList[c].titName)->second;
    std::vector<const char*> values(cells.columns);
    size_t line = 1;
    size_t counted = 0;
    cells.text.reserve(data.size());
    size_t elements = 0;
    // An extra pass over the rows, so that ends and lines are allocated once at their final size.
    for (const pugi::xml_node item : doc.document_element().children())
        elements += item.type() == pugi::node_element;
    cells.ends.reserve(elements * cells.columns);
    cells.lines.reserve(elements);
    for (const pugi::xml_node item : doc.document_element().children()) {
        if (item.type() != pugi::node_element)
            continue;
        // Null marks a column whose attribute is absent, which is not the same as an empty value:
        // only null falls back to mrValue below.
        std::fill(values.begin(), values.end(), nullptr);
        size_t position = 0;
        for (const pugi::xml_attribute a : item.attributes()) {
            // Files the tools wrote hold the columns in template order: try that first.
            size_t c = position++;
            // The guess holds only if the name matches and c is the first column of that name;
            // otherwise the map decides. With columns id, name and attributes in the order name,
            // id, position 0 fails the comparison and the map gives 1. An unknown attribute shifts
            // the later positions, which costs lookups but does not change the result.
            if (c >= cells.columns || vo.titleList[c].titName != a.name() || first[c] != c) {
                const auto it = column.find(a.name());
                if (it == column.end())
                    continue;
                c = it->second;
            }
            if (!values[c])
                values[c] = a.value();
        }
        for (size_t c = 0; c < cells.columns; ++c) {
            if (values[c])
                cells.text += values[c];
            else
                cells.text += vo.titleList[c].mrValue;
            // Pushed for empty cells too, repeating the previous end; leaving one out would shift
            // the index of the cells after it.
            cells.ends.push_back(cells.text.size());
        }
        const size_t at = std::min(static_cast<size_t>(item.offset_debug()), data.size());
        line += static_cast<size_t>(std::count(data.begin() + static_cast<std::ptrdiff_t>(counted),
                                               data.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        counted = at;
        cells.lines.push_back(line);
    }
    return cells;
}

// Works without a template: rows keep the attributes they have, so they may differ in their
// columns, and no defaults are filled in.
std::vector<ItemDic> XMLTable::readAttributes(const std::string& path) {
    return readRows(path, [](const pugi::xml_node item) {
        ItemDic row;
        for (const pugi::xml_attribute attr : item.attributes())
            row[attr.name()] = attr.value();
        return row;
    });
}

namespace {

// The pointers refer to the elements of rows and hold only until that vector is resized, reordered
// or destroyed.
std::vector<const ItemDic*> pointersTo(const std::vector<ItemDic>& rows) {
    std::vector<const ItemDic*> out;
    out.reserve(rows.size());
    for (const ItemDic& row : rows)
        out.push_back(&row);
    return out;
}

} // namespace

std::string XMLTable::text(const std::vector<ItemDic>& rows) {
    return text(pointersTo(rows));
}

// No rows still give a complete document with an empty <xml> element. The result depends on
// nothing but the rows, and a name or value that XML cannot carry throws before anything is
// returned.
std::string XMLTable::text(const std::vector<const ItemDic*>& rows) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xml>\n";
    size_t guess = 0;
    if (!rows.empty())
        for (const auto& [name, value] : *rows.front())
            guess += name.size() + value.size() + 4;
    out.reserve(out.size() + rows.size() * (guess + 10) + 8);
    for (size_t r = 0; r < rows.size(); ++r) {
        out += "<item ";
        bool first = true;
        for (const auto& [name, value] : *rows[r]) {
            // Names are written without escaping, so this check is what keeps a space or a quote
            // in a column name from breaking the tag.
            if (!CSharpName::IsXmlName(name))
                throw TableDataError(
                    fmt::format("row {}: column name \"{}\" is not a valid name", r + 1, name),
                    fmt::format("第 {} 行：列名“{}”不是合法的名称", r + 1, name));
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
    write(path, pointersTo(rows));
}

void XMLTable::write(const std::string& path, const std::vector<const ItemDic*>& rows) {
    std::string data;
    try {
        // text knows no path, so its errors are thrown again with the path in front. It finishes
        // before WriteReplacing is called, so rows that cannot be written leave the existing file
        // alone.
        data = text(rows);
    } catch (const TableDataError& e) {
        throw TableDataError(fmt::format("{}: not written: {}", path, e.what()),
                             fmt::format("{}：未写入：{}", path, e.shown()));
    }
    ToolFile::WriteReplacing(path, data);
}

// Accepts a decimal 32-bit integer with blanks around it and a leading '+': " +7 " gives 7, while
// "", "1.5", "+ 5" and "2147483648" return false. Use value only when the result is true, because
// "12ab" fails after 12 has been stored.
bool XMLTable::parseKey(std::string_view text, int32_t& value) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars neither skips blanks nor accepts a '+', so both are removed by hand; a second '+'
    // is refused.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Returns for each place in the sorted table the index of the row that belongs there: keys 30, 10,
// 20 give 1, 2, 0. The rows are not moved, and a key that cannot be parsed throws before sorting
// starts.
std::vector<size_t> XMLTable::keyOrder(const std::vector<const ItemDic*>& rows, const std::string& key,
                                       const std::string& source) {
    std::vector<int32_t> keys(rows.size());
    static const std::string kNone;
    for (size_t i = 0; i < rows.size(); ++i) {
        // kNone is empty and parseKey refuses empty text, so a row that falls back to it is
        // reported as having a bad key.
        const std::string& value = rows[i]->Get(key, kNone);
        if (!parseKey(value, keys[i]))
            throw TableDataError(
                fmt::format("{}: row {}: key \"{}\" of column \"{}\" is not a 32-bit integer", source, i + 1,
                            value, key),
                fmt::format("{}：第 {} 行 列“{}”的键“{}”不是 32 位整数", source, i + 1, key, value));
    }
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // With no two keys alike every sort gives the exchange sort's order, so an
    // n log n one serves; equal keys take the exchange sort itself, whose order
    // among them is the one the tools have always written.
    std::vector<int32_t> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        return order;
    }
    // Not stable, which is why std::stable_sort cannot replace it. Rows A, B, C with keys 2, 2, 1
    // become C, B, A, since C changes places with A; a stable sort would give C, A, B. keys and
    // order are swapped together so that keys[i] stays the key of row order[i].
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = i + 1; j < rows.size(); ++j) {
            if (keys[j] >= keys[i])
                continue;
            std::swap(keys[i], keys[j]);
            std::swap(order[i], order[j]);
        }
    }
    return order;
}

// Reorders rows in place and returns where the row at index tracked ended up, or -1 when tracked
// is negative or past the end. With keys 30, 10, 20 and tracked 0 the result is 2.
int XMLTable::sortByKey(std::vector<ItemDic>& rows, const std::string& key, int tracked,
                        const std::string& source) {
    // Runs before any row is moved, so a bad key throws and leaves rows as they were.
    const std::vector<size_t> order = keyOrder(pointersTo(rows), key, source);
    std::vector<ItemDic> sorted;
    sorted.reserve(rows.size());
    int at = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(rows[order[i]]));
        if (tracked >= 0 && order[i] == static_cast<size_t>(tracked))
            at = static_cast<int>(i);
    }
    rows = std::move(sorted);
    return at;
}

} // namespace CoolFramework
