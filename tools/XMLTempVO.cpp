/*
 * Looks up a template's flagged columns and checks a template before it is saved or turned into a
 * C# class. validate is the widest check: it tests file and XML names itself, then calls
 * validateMaps, and adds the stricter validateNames when isCreatCode is 1. The checks stop at the
 * first fault by throwing TableDataError and leave the template unchanged, so a caller sees one
 * fault at a time.
 */
#include "tools/XMLTempVO.h"

#include "tools/CSharpName.h"
#include "tools/TableDataError.h"

#include <fmt/format.h>

#include <string_view>
#include <unordered_map>

namespace CoolFramework {
namespace {

// The template file joins map entries with these; a key or value holding one would
// read back as different entries.
void checkMapText(const XMLTempVO& vo, const char* map, const std::string& text) {
    // An empty text passes, as it holds no separator; "a=b" is refused as a key and as a value.
    if (text.find_first_of(",=|@") != std::string::npos)
        throw TableDataError(
            fmt::format("template \"{}\": {} entry \"{}\" contains one of , = | @", vo.tempName, map, text));
}

// Columns are attributes of one element and fields of one class: names must differ.
void checkDistinctColumns(const XMLTempVO& vo) {
    // The views point into the strings of titleList, so the list must not change while seen is in
    // use.
    std::unordered_map<std::string_view, size_t> seen;
    for (size_t i = 0; i < vo.titleList.size(); ++i) {
        const auto [at, added] = seen.emplace(vo.titleList[i].titName, i);
        // On a repeated name emplace keeps the first entry, so at->second is the earlier column.
        // Equal names at indexes 0 and 2 are reported as columns 1 and 3.
        if (!added)
            throw TableDataError(fmt::format("template \"{}\": columns {} and {} are both named \"{}\"",
                                             vo.tempName, at->second + 1, i + 1, vo.titleList[i].titName));
    }
}

} // namespace

std::string XMLTempVO::mustTitName() const {
    std::string name;
    // The loop runs on after a match, so a later flagged column replaces an earlier one. A flag
    // other than 1 counts as not set.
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
    for (const auto& tit : titleList) {
        if (!CSharpName::IsIdentifier(tit.titName))
            throw TableDataError(fmt::format(
                "template \"{}\": column name \"{}\" is not a valid C# identifier", tempName, tit.titName));
        if (tit.titName == tempName)
            throw TableDataError(fmt::format(
                "template \"{}\": column \"{}\" has the name of its class, which C# does not allow", tempName,
                tit.titName));
    }
    // Runs after the loop, so a malformed name is reported before a duplicate one.
    checkDistinctColumns(*this);
}

void XMLTempVO::validate() const {
    if (!CSharpName::IsFileName(tempName))
        throw TableDataError(fmt::format("template name \"{}\" cannot be a file name", tempName));
    for (const auto& tit : titleList) {
        if (!CSharpName::IsXmlName(tit.titName))
            throw TableDataError(fmt::format("template \"{}\": column name \"{}\" is not a valid XML name",
                                             tempName, tit.titName));
        // An empty biaoName means that the column refers to no table, so it is accepted.
        if (!tit.biaoName.empty() && !CSharpName::IsFileName(tit.biaoName))
            throw TableDataError(
                fmt::format("template \"{}\": column \"{}\" refers to \"{}\", which is not a valid "
                            "table name",
                            tempName, tit.titName, tit.biaoName));
    }
    checkDistinctColumns(*this);
    validateMaps();
    if (isCreatCode == 1)
        validateNames();
}

void XMLTempVO::validateMaps() const {
    // Only the maps the file holds need to survive it.
    if (isCreatType == 1)
        for (const auto& [key, value] : typeDic) {
            checkMapText(*this, "typeDic", key);
            checkMapText(*this, "typeDic", value);
        }
    // With the flag off, childTypeDic may hold separators without stopping a save.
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
