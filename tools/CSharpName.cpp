#include "tools/CSharpName.h"

#include <fmt/format.h>

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <locale.h>

namespace CoolFramework {
namespace {

constexpr std::string_view kKeywords[] = {
    "abstract",  "as",         "base",      "bool",     "break",    "byte",      "case",    "catch",
    "char",      "checked",    "class",     "const",    "continue", "decimal",   "default", "delegate",
    "do",        "double",     "else",      "enum",     "event",    "explicit",  "extern",  "false",
    "finally",   "fixed",      "float",     "for",      "foreach",  "goto",      "if",      "implicit",
    "in",        "int",        "interface", "internal", "is",       "lock",      "long",    "namespace",
    "new",       "null",       "object",    "operator", "out",      "override",  "params",  "private",
    "protected", "public",     "readonly",  "ref",      "return",   "sbyte",     "sealed",  "short",
    "sizeof",    "stackalloc", "static",    "string",   "struct",   "switch",    "this",    "throw",
    "true",      "try",        "typeof",    "uint",     "ulong",    "unchecked", "unsafe",  "ushort",
    "using",     "virtual",    "void",      "volatile", "while"};

locale_t utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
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

bool isLetter(char32_t cp) {
    if (cp < 0x80)
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    const locale_t locale = utf8Locale();
    return locale && iswalpha_l(static_cast<wint_t>(cp), locale);
}

bool isDigit(char32_t cp) {
    if (cp < 0x80)
        return cp >= '0' && cp <= '9';
    const locale_t locale = utf8Locale();
    return locale && iswdigit_l(static_cast<wint_t>(cp), locale);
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
    if (name.empty())
        return false;
    if (std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords))
        return false;
    for (size_t pos = 0; pos < name.size();) {
        char32_t cp = 0;
        const size_t len = decodeUtf8(name, pos, cp);
        if (len == 0)
            return false;
        const bool ok = cp == '_' || isLetter(cp) || (pos > 0 && isDigit(cp));
        if (!ok)
            return false;
        pos += len;
    }
    return true;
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
