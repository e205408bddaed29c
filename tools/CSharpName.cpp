#include "tools/CSharpName.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace CoolFramework {
namespace {

constexpr std::string_view kKeywords[] = {
    "abstract",  "as",         "base",      "bool",     "break",    "byte",      "case",      "catch",
    "char",      "checked",    "class",     "const",    "continue", "decimal",   "default",   "delegate",
    "do",        "double",     "else",      "enum",     "event",    "explicit",  "extern",    "false",
    "finally",   "fixed",      "float",     "for",      "foreach",  "goto",      "if",        "implicit",
    "in",        "int",        "interface", "internal", "is",       "lock",      "long",      "namespace",
    "new",       "null",       "object",    "operator", "out",      "override",  "params",    "private",
    "protected", "public",     "readonly",  "ref",      "return",   "sbyte",     "sealed",    "short",
    "sizeof",    "stackalloc", "static",    "string",   "struct",   "switch",    "this",      "throw",
    "true",      "try",        "typeof",    "uint",     "ulong",    "unchecked", "unsafe",    "ushort",
    "using",     "virtual",    "void",      "volatile", "while",    "__arglist", "__makeref", "__reftype",
    "__refvalue"};

struct CodeRange {
    char32_t first, last;
};

#include "tools/IdentifierTable.inc"

template <size_t N> bool inRanges(const CodeRange (&ranges)[N], char32_t cp) {
    const auto it = std::upper_bound(std::begin(ranges), std::end(ranges), cp,
                                     [](char32_t c, const CodeRange& r) { return c < r.first; });
    return it != std::begin(ranges) && cp <= std::prev(it)->last;
}

// Decodes one UTF-8 sequence at text[pos]; returns its length, 0 when invalid.
size_t decodeUtf8(std::string_view text, size_t pos, char32_t& cp) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    size_t len = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (len == 0 || pos + len > text.size())
        return 0;
    cp = len == 1 ? lead : len == 2 ? (lead & 0x1F) : len == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (size_t i = 1; i < len; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool isIdentifierStart(char32_t cp) {
    if (cp < 0x80)
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '_';
    return inRanges(kIdentifierStart, cp);
}

bool isIdentifierPart(char32_t cp) {
    if (cp < 0x80)
        return isIdentifierStart(cp) || (cp >= '0' && cp <= '9');
    return inRanges(kIdentifierPart, cp);
}

// XML 1.0 (fifth edition) NameStartChar and NameChar, without ':'.
bool isXmlNameStart(char32_t c) {
    return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isXmlNamePart(char32_t c) {
    return isXmlNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Whether name is valid UTF-8 whose first code point passes start and every later
// one passes part.
template <class Start, class Part> bool everyCodePoint(std::string_view name, Start start, Part part) {
    if (name.empty())
        return false;
    for (size_t pos = 0; pos < name.size();) {
        char32_t cp = 0;
        const size_t len = decodeUtf8(name, pos, cp);
        if (len == 0 || !(pos == 0 ? start(cp) : part(cp)))
            return false;
        pos += len;
    }
    return true;
}

// Length of the C# line terminator at text[i] (CR, LF, U+0085, U+2028, U+2029), or 0.
size_t lineBreakLength(std::string_view text, size_t i) {
    if (text[i] == '\n' || text[i] == '\r')
        return 1;
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("\xC2\x85"))
        return 2;
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9"))
        return 3;
    return 0;
}

char32_t lineBreakCodePoint(std::string_view text, size_t i) {
    char32_t cp = 0;
    decodeUtf8(text, i, cp);
    return cp;
}

} // namespace

bool CSharpName::IsIdentifier(std::string_view name) {
    if (std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords))
        return false;
    return everyCodePoint(name, isIdentifierStart, isIdentifierPart);
}

bool CSharpName::IsXmlName(std::string_view name) {
    return everyCodePoint(name, isXmlNameStart, isXmlNamePart);
}

bool CSharpName::IsFileName(std::string_view name) {
    if (name == "." || name == "..")
        return false;
    const auto allowed = [](char32_t c) {
        return c >= 0x20 && c != 0x7F && c != '/' && c != '\\' && c != ':';
    };
    return everyCodePoint(name, allowed, allowed);
}

std::string CSharpName::StringLiteral(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (const size_t len = lineBreakLength(text, i); len > 1) {
            out += fmt::format("\\u{:04x}", static_cast<unsigned>(lineBreakCodePoint(text, i)));
            i += len - 1;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

std::string CSharpName::CommentText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (const size_t len = lineBreakLength(text, i); len > 0) {
            out += ' ';
            i += len - 1;
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace CoolFramework
