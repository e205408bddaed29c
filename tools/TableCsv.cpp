/*
 * Turns table rows into CSV text and back. Writing walks the template's columns for the header and
 * again for each row, so both share one order. Reading goes in stages: a leading byte-order mark
 * is dropped, the whole text is tested as UTF-8, then a Reader hands out records one at a time.
 * The first record is matched to the template's columns, and that mapping places the fields of the
 * records after it. A fault in any stage throws, so the caller gets either the full list of rows
 * or none.
 */
#include "tools/TableCsv.h"

#include "tools/TableDataError.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

namespace CoolFramework {

namespace {

// Quotes the value only when it holds a character that would otherwise end or break the field: a"b
// goes out as "a""b", while a plain word or an empty value goes out unchanged.
void appendField(std::string& out, std::string_view value) {
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += value;
        return;
    }
    out += '"';
    for (const char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Offset of the first byte that is not part of well-formed UTF-8, npos when all are.
size_t badUtf8(std::string_view text) {
    // Each pass handles one character, so i rests on a lead byte. The lead's high bits give the
    // length, and each further byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9. C0 AF gives
    // 0x2F, below the two-byte least of 0x80, and is refused.
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        size_t len = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
        } else {
            return i;
        }
        // Must come before the loop below, which reads up to text[i + len - 1]; a character cut
        // off by the end of the text counts as bad.
        if (i + len > text.size())
            return i;
        for (size_t k = 1; k < len; ++k) {
            const auto c = static_cast<uint8_t>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        const uint32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += len;
    }
    return std::string_view::npos;
}

struct Record {
    size_t line = 0;
    std::vector<std::string> fields;
};

// Keeps a view of the text and a reference to the file name, so both must outlive it. m_at and
// m_line move forward together, and a line break has to be counted wherever it is consumed, in
// endLine() or inside a quoted field.
class Reader {
public:
    Reader(std::string_view text, const std::string& file) : m_text(text), m_file(file) {}

    // The next record, false at the end of the text. Empty lines are skipped.
    bool next(Record& record) {
        while (m_at < m_text.size() && (m_text[m_at] == '\n' || m_text[m_at] == '\r')) {
            endLine();
        }
        if (m_at >= m_text.size())
            return false;
        // Taken before the fields are read, since a quoted field may span lines and move m_line
        // on.
        record.line = m_line;
        record.fields.clear();
        while (true) {
            // field() stops at a comma, a line break or the end of the text. After a comma the
            // loop reads again even at the end of the text, so "a," gives two fields, the second
            // empty.
            record.fields.push_back(field());
            if (m_at >= m_text.size())
                return true;
            const char c = m_text[m_at];
            if (c == ',') {
                ++m_at;
                continue;
            }
            endLine();
            return true;
        }
    }

    // Public because parse() reports its own faults through it. The loop in field() relies on it
    // not returning: otherwise an unclosed quote would read past the end of the text.
    [[noreturn]] void fail(size_t line, const std::string& what) const {
        throw TableDataError(fmt::format("{}:{}: {}", m_file, line, what));
    }

private:
    // Steps over one CRLF, LF or lone CR.
    void endLine() {
        if (m_text[m_at] == '\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n')
            ++m_at;
        ++m_at;
        ++m_line;
    }

    std::string field() {
        std::string value;
        if (m_at < m_text.size() && m_text[m_at] == '"') {
            // Kept for the message: by the time a missing quote is noticed, m_line may be far past
            // the line where the field began.
            const size_t opened = m_line;
            ++m_at;
            while (true) {
                if (m_at >= m_text.size())
                    fail(opened, "a quoted field is not closed");
                const char c = m_text[m_at++];
                if (c == '"') {
                    if (m_at < m_text.size() && m_text[m_at] == '"') {
                        value += '"';
                        ++m_at;
                        continue;
                    }
                    break;
                }
                // A CR followed by LF is not counted here, as the LF counts on the next pass; CRLF
                // is thus one line, and both bytes stay in the value.
                if (c == '\n' || (c == '\r' && (m_at >= m_text.size() || m_text[m_at] != '\n')))
                    ++m_line;
                value += c;
            }
            if (m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != '\r' && m_text[m_at] != '\n')
                fail(m_line, "a closing quote is followed by more than a comma or the end of the line");
            return value;
        }
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == ',' || c == '\r' || c == '\n')
                break;
            if (c == '"')
                fail(m_line, "a quote inside a field that does not start with one");
            value += c;
            ++m_at;
        }
        return value;
    }

    std::string_view m_text;
    const std::string& m_file;
    size_t m_at = 0;
    size_t m_line = 1;
};

} // namespace

std::string TableCsv::text(const XMLTempVO& vo, const std::vector<ItemDic>& rows) {
    std::string out;
    for (size_t c = 0; c < vo.titleList.size(); ++c) {
        if (c > 0)
            out += ',';
        appendField(out, vo.titleList[c].titName);
    }
    out += "\r\n";
    for (const ItemDic& row : rows) {
        for (size_t c = 0; c < vo.titleList.size(); ++c) {
            if (c > 0)
                out += ',';
            appendField(out, row.Get(vo.titleList[c].titName, vo.titleList[c].mrValue));
        }
        out += "\r\n";
    }
    return out;
}

std::vector<ItemDic> TableCsv::parse(const XMLTempVO& vo, std::string_view csv, const std::string& file,
                                     std::vector<size_t>* lines) {
    if (csv.starts_with("\xEF\xBB\xBF"))
        csv.remove_prefix(3);
    // Done before any splitting and on the text without its mark. In well-formed UTF-8 the bytes
    // of a multi-byte character are all 0x80 or above, so Reader can look for commas, quotes and
    // line breaks byte by byte.
    if (const size_t bad = badUtf8(csv); bad != std::string_view::npos)
        throw TableDataError(fmt::format("{}:{}: not valid UTF-8", file,
                                         1 + std::count(csv.begin(), csv.begin() + bad, '\n')));
    Reader reader(csv, file);
    Record header;
    if (!reader.next(header))
        reader.fail(1, "no header row of column names");
    // For each header field, the template column it names.
    std::vector<size_t> columnOf;
    std::vector<bool> named(vo.titleList.size(), false);
    for (const std::string& name : header.fields) {
        const auto it = std::find_if(vo.titleList.begin(), vo.titleList.end(),
                                     [&](const TitleVO& tit) { return tit.titName == name; });
        if (it == vo.titleList.end())
            reader.fail(header.line,
                        fmt::format("\"{}\" is not a column of table \"{}\"", name, vo.tempName));
        const auto c = static_cast<size_t>(it - vo.titleList.begin());
        if (named[c])
            reader.fail(header.line, fmt::format("column \"{}\" is named twice", name));
        named[c] = true;
        columnOf.push_back(c);
    }
    // Unknown and repeated names have already thrown, so passing this check means columnOf holds
    // each column index exactly once.
    for (size_t c = 0; c < vo.titleList.size(); ++c)
        if (!named[c])
            reader.fail(header.line, fmt::format("the header lacks column \"{}\"", vo.titleList[c].titName));

    std::vector<ItemDic> rows;
    for (Record record; reader.next(record);) {
        if (record.fields.size() != columnOf.size())
            reader.fail(record.line, fmt::format("{} fields where the header has {}", record.fields.size(),
                                                 columnOf.size()));
        // Fields arrive in header order and are stored in template order. With columns id, name
        // and the header name,id, columnOf is {1, 0}, so the record Bob,7 puts 7 in cells[0] and
        // Bob in cells[1]. No pointer stays null, because the field count matched.
        std::vector<std::string*> cells(vo.titleList.size());
        for (size_t f = 0; f < columnOf.size(); ++f)
            cells[columnOf[f]] = &record.fields[f];
        ItemDic row;
        row.Reserve(vo.titleList.size());
        // Moves the strings out of record.fields, which is fine because next() clears the fields
        // before it fills them again.
        for (size_t c = 0; c < vo.titleList.size(); ++c)
            row[vo.titleList[c].titName] = std::move(*cells[c]);
        rows.push_back(std::move(row));
        // Appends without clearing, so entries match rows by index only when the caller passes an
        // empty vector.
        if (lines)
            lines->push_back(record.line);
    }
    return rows;
}

} // namespace CoolFramework
