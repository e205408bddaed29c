// CSharpName: what the table tools accept as names that become C# source, file names
// and XML attribute names, and how text is written into generated C# source.
#pragma once

#include <string>
#include <string_view>

namespace CoolFramework {

class CSharpName {
public:
    // A C# identifier without the '@' prefix: a letter or '_' followed by letters,
    // digits and '_', not a reserved keyword. Letters and digits beyond ASCII count
    // as the C library's UTF-8 classification says. Such a name holds no path
    // separator, dot or space, so it always names a file inside its folder.
    static bool IsIdentifier(std::string_view name);

    // text as a C# regular string literal, quotes included.
    static std::string StringLiteral(std::string_view text);

    // text with every C# line terminator replaced by a space, so it stays inside a
    // line comment.
    static std::string CommentText(std::string_view text);
};

} // namespace CoolFramework
