#include "tools/XMLTempVO.h"

#include "tools/CSharpName.h"
#include "tools/TableDataError.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace CoolFramework {
namespace {

// The template file joins map entries with these; a key or value holding one would
// read back as different entries.
void checkMapText(const XMLTempVO& vo, const char* map, const std::string& text) {
    if (text.find_first_of(",=|@") != std::string::npos)
        throw TableDataError(
            fmt::format("template \"{}\": {} entry \"{}\" contains one of , = | @", vo.tempName, map, text));
}

// Columns are attributes of one element and fields of one class: names must differ.
void checkDistinctColumns(const XMLTempVO& vo) {
    std::unordered_map<std::string_view, size_t> seen;
    for (size_t i = 0; i < vo.titleList.size(); ++i) {
        const auto [at, added] = seen.emplace(vo.titleList[i].titName, i);
        if (!added)
            throw TableDataError(fmt::format("template \"{}\": columns {} and {} are both named \"{}\"",
                                             vo.tempName, at->second + 1, i + 1, vo.titleList[i].titName));
    }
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

std::vector<std::string> XMLTempVO::usageFaults() const {
    std::vector<std::string> faults;
    if (showName.empty())
        faults.push_back("the display name (showName) is empty");
    const auto isColumn = [&](const std::string& name) {
        return std::any_of(titleList.begin(), titleList.end(),
                           [&](const TitleVO& tit) { return tit.titName == name; });
    };
    for (const TitleVO& tit : titleList)
        if (!IsColumnType(tit.type))
            faults.push_back(fmt::format("column \"{}\": type code {} is none of {}", tit.titName, tit.type,
                                         kColumnTypeList));
    if (isCreatType == 1) {
        if (!isColumn(typeName))
            faults.push_back(fmt::format("type column \"{}\" (typeName) is no column", typeName));
        if (typeNum > 0 && typeDic.empty())
            faults.push_back(fmt::format("type count (typeNum) is {} but no type values are set", typeNum));
    }
    if (isCreatChildType == 1) {
        if (!isColumn(childTypeName))
            faults.push_back(
                fmt::format("child-type column \"{}\" (childTypeName) is no column", childTypeName));
        const bool counted = childTypeNum.find_first_of("123456789") != std::string::npos;
        bool anyChild = false;
        for (const auto& [key, inner] : childTypeDic)
            anyChild = anyChild || !inner.empty();
        if (counted && !anyChild)
            faults.push_back(fmt::format("child-type counts (childTypeNum) are \"{}\" but no child-type "
                                         "values are set",
                                         childTypeNum));
    }
    return faults;
}

void XMLTempVO::validateNames() const {
    if (!CSharpName::IsIdentifier(tempName))
        throw TableDataError(fmt::format("template name \"{}\" is not a valid C# identifier", tempName));
    for (const auto& tit : titleList) {
        if (!CSharpName::IsIdentifier(tit.titName))
            throw TableDataError(fmt::format(
                "template \"{}\": column name \"{}\" is not a valid C# identifier", tempName, tit.titName));
        if (!IsColumnType(tit.type))
            throw TableDataError(fmt::format("template \"{}\": column \"{}\" has type code {}, which has no "
                                             "C# type",
                                             tempName, tit.titName, tit.type));
        if (tit.titName == tempName)
            throw TableDataError(fmt::format(
                "template \"{}\": column \"{}\" has the name of its class, which C# does not allow", tempName,
                tit.titName));
    }
    checkDistinctColumns(*this);
}

void XMLTempVO::validate() const {
    if (!CSharpName::IsFileName(tempName))
        throw TableDataError(fmt::format("template name \"{}\" cannot be a file name", tempName));
    for (const auto& tit : titleList) {
        if (!CSharpName::IsXmlName(tit.titName))
            throw TableDataError(fmt::format("template \"{}\": column name \"{}\" is not a valid XML name",
                                             tempName, tit.titName));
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
    if (const std::vector<std::string> faults = usageFaults(); !faults.empty())
        throw TableDataError(fmt::format("template \"{}\": {}", tempName, faults.front()));
}

void XMLTempVO::validateMaps() const {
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
