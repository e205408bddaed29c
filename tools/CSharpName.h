// CSharpName: what the table tools accept as names that become C# source, file names
// and XML attribute names, and how text is written into generated C# source.
#pragma once

#include <string>
#include <string_view>

namespace CoolFramework {

class CSharpName {
public:
    // A C# identifier without the '@' prefix, as the language's grammar has it: a
    // letter character (Unicode Lu Ll Lt Lm Lo Nl) or '_', then letter, decimal digit
    // (Nd), connecting (Pc) and combining (Mn Mc) characters; not a keyword, the
    // compiler's own __arglist, __makeref, __reftype and __refvalue included.
    // Formatting characters (Cf) are refused: the compiler ignores them when comparing
    // names, so they would make two different-looking names one; so are characters
    // beyond U+FFFF, which mcs does not take in a name. Such a name holds no
    // path separator, dot or space, so it always names a file inside its folder.
    static bool IsIdentifier(std::string_view name);

    // An XML name without a namespace colon (what an attribute name may be).
    static bool IsXmlName(std::string_view name);

    // UTF-8 text usable as one file name inside a folder: not empty, not "." or "..",
    // no '/', '\', ':' or control character.
    static bool IsFileName(std::string_view name);

    // text as a C# regular string literal, quotes included.
    static std::string StringLiteral(std::string_view text);

    // text with every C# line terminator replaced by a space, so it stays inside a
    // line comment.
    static std::string CommentText(std::string_view text);
};

} // namespace CoolFramework
