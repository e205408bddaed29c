#include "tools/XMLTempVO.h"

#include "tools/CSharpName.h"
#include "tools/TableDataError.h"

#include <fmt/format.h>

namespace CoolFramework {
namespace {

// The template file joins map entries with these; a key or value holding one would
// read back as different entries.
void checkMapText(const XMLTempVO& vo, const char* map, const std::string& text) {
    if (text.find_first_of(",=|@") != std::string::npos)
        throw TableDataError(
            fmt::format("template \"{}\": {} entry \"{}\" contains one of , = | @", vo.tempName, map, text));
}

} // namespace

std::string XMLTempVO::mustTitName() const {
    std::string name;
    for (const auto& tit : titleList)
        if (tit.isMust == 1)
            name = tit.titName;
    return name;
}

std::string XMLTempVO::keyTitName() const {
    std::string name;
    for (const auto& tit : titleList)
        if (tit.isKey == 1)
            name = tit.titName;
    return name;
}

void XMLTempVO::validateNames() const {
    if (!CSharpName::IsIdentifier(tempName))
        throw TableDataError(fmt::format("template name \"{}\" is not a valid C# identifier", tempName));
    for (const auto& tit : titleList)
        if (!CSharpName::IsIdentifier(tit.titName))
            throw TableDataError(fmt::format(
                "template \"{}\": column name \"{}\" is not a valid C# identifier", tempName, tit.titName));
}

void XMLTempVO::validate() const {
    validateNames();
    for (const auto& tit : titleList)
        if (!tit.biaoName.empty() && !CSharpName::IsIdentifier(tit.biaoName))
            throw TableDataError(
                fmt::format("template \"{}\": column \"{}\" refers to \"{}\", which is not a valid "
                            "table name",
                            tempName, tit.titName, tit.biaoName));
    // Only the maps the file holds need to survive it.
    if (isCreatType == 1)
        for (const auto& [key, value] : typeDic) {
            checkMapText(*this, "typeDic", key);
            checkMapText(*this, "typeDic", value);
        }
    if (isCreatChildType != 1)
        return;
    for (const auto& [key, inner] : childTypeDic) {
        checkMapText(*this, "childTypeDic", key);
        for (const auto& [childKey, value] : inner) {
            checkMapText(*this, "childTypeDic", childKey);
            checkMapText(*this, "childTypeDic", value);
        }
    }
}

} // namespace CoolFramework
