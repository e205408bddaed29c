/*
 * Checks a table template and reports what is wrong with it, each fault with an English and a
 * Chinese text. validate runs the name and reference checks column by column, then the checks for
 * distinct columns and map separators, then validateNames if a class is generated, and last the
 * usage faults. Those checks throw TableDataError at the first fault they meet, so the order of
 * calls decides which one the user sees. usageFaultsShown gathers its faults in a list instead of
 * throwing. Nothing here changes the template.
 */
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
    // Empty text holds no separator and passes, so an empty key or value is not refused here.
    if (text.find_first_of(",=|@") != std::string::npos)
        throw TableDataError(
            fmt::format("template \"{}\": {} entry \"{}\" contains one of , = | @", vo.tempName, map, text),
            fmt::format("模板“{}”：{} 的项“{}”含有 , = | @ 之一", vo.tempName, map, text));
}

// Columns are attributes of one element and fields of one class: names must differ.
void checkDistinctColumns(const XMLTempVO& vo) {
    // The keys are views into the strings of titleList, so the list must not change while seen is
    // in use.
    std::unordered_map<std::string_view, size_t> seen;
    for (size_t i = 0; i < vo.titleList.size(); ++i) {
        // emplace keeps the first index when the name is already there, so at points to the
        // earlier column. For the names id, name, id the third insert fails with at->second 0 and
        // i 2, and the text says columns 1 and 3.
        const auto [at, added] = seen.emplace(vo.titleList[i].titName, i);
        if (!added)
            throw TableDataError(fmt::format("template \"{}\": columns {} and {} are both named \"{}\"",
                                             vo.tempName, at->second + 1, i + 1, vo.titleList[i].titName),
                                 fmt::format("模板“{}”：第 {} 列和第 {} 列都叫“{}”", vo.tempName,
                                             at->second + 1, i + 1, vo.titleList[i].titName));
    }
}

} // namespace

std::string XMLTempVO::mustTitName() const {
    std::string name;
    // There is no break, so a later flagged column replaces an earlier one. Only the value 1
    // counts as flagged.
    for (const auto& tit : titleList)
        if (tit.isMust == 1)
            name = tit.titName;
    return name;
}

std::string XMLTempVO::keyTitName() const {
    std::string name;
    // As in mustTitName, the last flagged column wins, so reordering columns can change the result
    // when several are flagged.
    for (const auto& tit : titleList)
        if (tit.isKey == 1)
            name = tit.titName;
    return name;
}

std::vector<std::string> XMLTempVO::usageFaults() const {
    std::vector<std::string> faults;
    // The range-for keeps the temporary vector alive until the loop ends, so moving the first text
    // out of each pair is allowed.
    for (auto& [what, shown] : usageFaultsShown())
        faults.push_back(std::move(what));
    return faults;
}

// Faults are added in a fixed order: display name, type codes in column order, type column,
// child-type column. validate reports only the front one, so this order also ranks them.
std::vector<std::pair<std::string, std::string>> XMLTempVO::usageFaultsShown() const {
    std::vector<std::pair<std::string, std::string>> faults;
    if (showName.empty())
        faults.push_back({"the display name (showName) is empty", "显示名（showName）是空的"});
    // The comparison is exact, including case. An empty name matches only a column whose own name
    // is empty.
    const auto isColumn = [&](const std::string& name) {
        return std::any_of(titleList.begin(), titleList.end(),
                           [&](const TitleVO& tit) { return tit.titName == name; });
    };
    for (const TitleVO& tit : titleList)
        if (!IsColumnType(tit.type))
            faults.push_back(
                {fmt::format("column \"{}\": type code {} is none of {}", tit.titName, tit.type,
                             kColumnTypeList),
                 fmt::format("列“{}”：类型代码 {} 不在 {} 之中", tit.titName, tit.type, kColumnTypeList)});
    // The type fields count only while the flag is 1, so leftovers of a switched-off type column
    // cause no fault.
    if (isCreatType == 1) {
        if (!isColumn(typeName))
            faults.push_back({fmt::format("type column \"{}\" (typeName) is no column", typeName),
                              fmt::format("类型列“{}”（typeName）不是模板的列", typeName)});
        // The count is not compared with the number of entries: a count of 3 with one entry
        // passes, and a count of 0 or less needs none.
        if (typeNum > 0 && typeDic.empty())
            faults.push_back({fmt::format("type count (typeNum) is {} but no type values are set", typeNum),
                              fmt::format("类型数量（typeNum）是 {}，但没有设置类型值", typeNum)});
    }
    if (isCreatChildType == 1) {
        if (!isColumn(childTypeName))
            faults.push_back(
                {fmt::format("child-type column \"{}\" (childTypeName) is no column", childTypeName),
                 fmt::format("子类型列“{}”（childTypeName）不是模板的列", childTypeName)});
        // One digit from 1 to 9 anywhere means that children are asked for: "0,0" asks for none,
        // "0,10" does.
        const bool counted = childTypeNum.find_first_of("123456789") != std::string::npos;
        bool anyChild = false;
        // A type value can be present with an empty inner map, so the size of the outer map alone
        // would not show whether any child value is set.
        for (const auto& [key, inner] : childTypeDic)
            anyChild = anyChild || !inner.empty();
        if (counted && !anyChild)
            faults.push_back(
                {fmt::format("child-type counts (childTypeNum) are \"{}\" but no child-type "
                             "values are set",
                             childTypeNum),
                 fmt::format("子类型数量（childTypeNum）是“{}”，但没有设置子类型值", childTypeNum)});
    }
    return faults;
}

void XMLTempVO::validateNames() const {
    if (!CSharpName::IsIdentifier(tempName))
        throw TableDataError(fmt::format("template name \"{}\" is not a valid C# identifier", tempName),
                             fmt::format("模板名“{}”不是合法的 C# 标识符", tempName));
    for (const auto& tit : titleList) {
        if (!CSharpName::IsIdentifier(tit.titName))
            throw TableDataError(
                fmt::format("template \"{}\": column name \"{}\" is not a valid C# identifier", tempName,
                            tit.titName),
                fmt::format("模板“{}”：列名“{}”不是合法的 C# 标识符", tempName, tit.titName));
        // usageFaultsShown tests the type code too; the test is repeated because validateNames can
        // be called on its own.
        if (!IsColumnType(tit.type))
            throw TableDataError(fmt::format("template \"{}\": column \"{}\" has type code {}, which has no "
                                             "C# type",
                                             tempName, tit.titName, tit.type),
                                 fmt::format("模板“{}”：列“{}”的类型代码 {} 没有对应的 C# 类型", tempName,
                                             tit.titName, tit.type));
        if (tit.titName == tempName)
            throw TableDataError(
                fmt::format(
                    "template \"{}\": column \"{}\" has the name of its class, which C# does not allow",
                    tempName, tit.titName),
                fmt::format("模板“{}”：列“{}”与类同名，C# 不允许", tempName, tit.titName));
    }
    // Distinctness comes after the loop, so a malformed name is reported before a duplicate one.
    checkDistinctColumns(*this);
}

void XMLTempVO::validate() const {
    if (!CSharpName::IsFileName(tempName))
        throw TableDataError(fmt::format("template name \"{}\" cannot be a file name", tempName),
                             fmt::format("模板名“{}”不能用作文件名", tempName));
    for (const auto& tit : titleList) {
        if (!CSharpName::IsXmlName(tit.titName))
            throw TableDataError(fmt::format("template \"{}\": column name \"{}\" is not a valid XML name",
                                             tempName, tit.titName),
                                 fmt::format("模板“{}”：列名“{}”不是合法的 XML 名称", tempName, tit.titName));
        // An empty biaoName means that the column refers to no table and is accepted.
        if (!tit.biaoName.empty() && !CSharpName::IsFileName(tit.biaoName))
            throw TableDataError(
                fmt::format("template \"{}\": column \"{}\" refers to \"{}\", which is not a valid "
                            "table name",
                            tempName, tit.titName, tit.biaoName),
                fmt::format("模板“{}”：列“{}”引用的“{}”不是合法的表名", tempName, tit.titName, tit.biaoName));
    }
    checkDistinctColumns(*this);
    validateMaps();
    // XML names may hold characters such as a hyphen that C# identifiers may not, so the stricter
    // rules apply only when a class is generated.
    if (isCreatCode == 1)
        validateNames();
    // The exception carries one fault only; usageFaults gives the whole list.
    if (const auto faults = usageFaultsShown(); !faults.empty())
        throw TableDataError(fmt::format("template \"{}\": {}", tempName, faults.front().first),
                             fmt::format("模板“{}”：{}", tempName, faults.front().second));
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
        // An outer key is checked even when its inner map is empty, because the check stands
        // before this loop.
        for (const auto& [childKey, value] : inner) {
            checkMapText(*this, "childTypeDic", childKey);
            checkMapText(*this, "childTypeDic", value);
        }
    }
}

} // namespace CoolFramework
