#include "tools/CreatTemp.h"

#include "engine/core/Log.h"
#include "tools/CSharpName.h"
#include "tools/EditorMain.h"
#include "tools/SetXML.h"
#include "tools/TableDataError.h"
#include "tools/ToolFile.h"
#include "tools/TxtMain.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace CoolFramework {

namespace fs = std::filesystem;

std::string CreatTemp::TEMPNAME;
std::string CreatTemp::lastRefusal;

namespace {

const char* typeWord(int32_t type) {
    switch (type) {
    case kTypeInt:
        return "int ";
    case kTypeString:
        return "string ";
    case kTypeIntArray:
        return "int[] ";
    case kTypeIntArrays:
        return "int[][] ";
    case kTypeFloat:
        return "float ";
    case kTypeBool:
        return "bool ";
    default:
        return "";
    }
}

std::string typeName(int32_t type) {
    std::string word = typeWord(type);
    if (word.empty())
        return fmt::format("类型 {}", type);
    word.pop_back();
    return word;
}

} // namespace

std::string CreatTemp::codeText(const XMLTempVO& vo) {
    std::string out = "namespace HotFix_Kestrel.models.vo\n{\n    public class " + vo.tempName + "\n    {\n";
    for (const TitleVO& tit : vo.titleList)
        out += fmt::format("        public {}{};//{}\n", typeWord(tit.type), tit.titName,
                           CSharpName::CommentText(tit.msg));
    out += "    }\n}\n";
    return out;
}

std::string CreatTemp::codePath(const XMLTempVO& vo) {
    return EditorMain::WORKURL + "/code/" + vo.tempName + ".cs";
}

bool CreatTemp::writeCode(const XMLTempVO& vo) {
    try {
        vo.validateNames();
        const std::string& work = EditorMain::requireWorkUrl();
        std::error_code ec;
        fs::create_directories(work + "/code", ec);
        if (ec)
            throw TableDataError(fmt::format("{}/code: cannot be created ({})", work, ec.message()),
                                 fmt::format("{}/code：无法创建（{}）", work, ec.message()));
        ToolFile::WriteReplacing(codePath(vo), codeText(vo));
    } catch (const TableDataError& e) {
        lastRefusal = fmt::format("模型类未写入：{}", e.shown());
        engine::Log::Error(fmt::format("model class not written: {}", e.what()));
        return false;
    }
    return true;
}

bool CreatTemp::saveTemplate(const XMLTempVO& vo, bool isChange) {
    lastRefusal.clear();
    try {
        vo.validate();
    } catch (const TableDataError& e) {
        lastRefusal = fmt::format("模板未保存：{}", e.shown());
        engine::Log::Error(fmt::format("template not saved: {}", e.what()));
        return false;
    }
    auto& list = TxtMain::TEMPJSONLIST;
    const auto previous = list;
    auto it = list.end();
    if (isChange)
        it =
            std::find_if(list.begin(), list.end(), [](const XMLTempVO& t) { return t.tempName == TEMPNAME; });
    if (it != list.end())
        *it = vo;
    else
        list.push_back(vo);
    if (!TxtMain::creatTxt()) {
        list = previous;
        lastRefusal = fmt::format("模板未保存：{}", TxtMain::lastWriteFault);
        return false;
    }
    return vo.isCreatCode != 1 || writeCode(vo);
}

std::string CreatTemp::columnChangeQuestion(const std::string& tempName, const TitleVO& old,
                                            const TitleVO* changed) {
    const bool renamed = changed && changed->titName != old.titName;
    const bool retyped = changed && changed->type != old.type;
    if (changed && !renamed && !retyped)
        return {};
    std::string path;
    std::vector<ItemDic> rows;
    try {
        path = SetXML::tablePath(tempName);
        std::error_code ec;
        if (!fs::exists(path, ec))
            return {};
        rows = XMLTable::readAttributes(path);
    } catch (const TableDataError& e) {
        return fmt::format("{}无法读取，不知道有多少行在列“{}”有值：{}。仍然{}？",
                           path.empty() ? tempName : path, old.titName, e.what(), changed ? "修改" : "删除");
    }
    size_t held = 0, unfit = 0;
    for (const ItemDic& row : rows) {
        const std::string* value = row.Find(old.titName);
        if (!value || value->empty())
            continue;
        ++held;
        if (retyped && !SetXML::valueFault(*changed, *value).empty())
            ++unfit;
    }
    if (held == 0)
        return {};
    if (!changed)
        return fmt::format("{} 中有 {} 行在列“{}”有值，删除这一列后，下次保存表格时这些值会丢失。删除？",
                           path, held, old.titName);
    if (renamed)
        return fmt::format(
            "{} 中有 {} 行在列“{}”有值，改名为“{}”后不再读取，下次保存表格时这些值会丢失。修改？", path, held,
            old.titName, changed->titName);
    return fmt::format("{} 中有 {} 行在列“{}”有值，类型从 {} 改为 {} 后，其中 {} 行的值不符合新类型。修改？",
                       path, held, old.titName, typeName(old.type), typeName(changed->type), unfit);
}

} // namespace CoolFramework
