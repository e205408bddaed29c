// XMLTempVO: one table template — names, flags, the type and child-type value maps and
// the columns. Stored in the work folder's template list (see TxtMain).
#pragma once

#include "tools/OrderedDic.h"
#include "tools/TitleVO.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CoolFramework {

using TypeDic = OrderedDic<std::string>;  // value -> display name
using ChildTypeDic = OrderedDic<TypeDic>; // type value -> (child value -> display name)

struct XMLTempVO {
    std::string tempName; // table name: file names and generated class name
    std::string showName;
    int32_t isCreatCode = 0;
    int32_t isCreatType = 0;
    std::string typeName;
    int32_t typeNum = 0;
    TypeDic typeDic;
    int32_t isCreatChildType = 0;
    std::string childTypeName;
    std::string childTypeNum; // comma-separated counts, as typed
    ChildTypeDic childTypeDic;
    std::vector<TitleVO> titleList;

    bool operator==(const XMLTempVO&) const = default;

    // Name of the last column flagged isMust / isKey, "" when there is none.
    std::string mustTitName() const;
    std::string keyTitName() const;

    // What generating the model class needs: throws TableDataError unless the table
    // name and the column names are C# identifiers, no two columns share a name and
    // no column is named as the class.
    void validateNames() const;
    // What the template file needs to read the template back: the maps it holds
    // contain none of their separators , = | @. Throws TableDataError.
    void validateMaps() const;
    // What makes the template unusable whatever its names: a column type code that is
    // no ColumnType, a type or child-type column that is no column, a type count with
    // no type values, child counts with no child values, an empty display name. One
    // text per fault, naming the column or field; empty when there is none.
    std::vector<std::string> usageFaults() const;
    // usageFaults, each with the scenes' words for it.
    std::vector<std::pair<std::string, std::string>> usageFaultsShown() const;
    // What saving a template from the editor needs: usageFaults empty, the table name and the referenced
    // names are file names, the column names are distinct XML names, validateMaps, and
    // with isCreatCode 1 validateNames. Throws TableDataError naming the template and
    // the fault.
    void validate() const;
};

} // namespace CoolFramework
