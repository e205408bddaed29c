#include "tools/CreatTemp.h"

#include "engine/core/Log.h"
#include "tools/CSharpName.h"
#include "tools/EditorMain.h"
#include "tools/TableDataError.h"
#include "tools/ToolFile.h"
#include "tools/TxtMain.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace CoolFramework {

namespace fs = std::filesystem;

std::string CreatTemp::TEMPNAME;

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
            throw TableDataError(fmt::format("{}/code: cannot be created ({})", work, ec.message()));
        ToolFile::WriteReplacing(codePath(vo), codeText(vo));
    } catch (const TableDataError& e) {
        engine::Log::Error(fmt::format("model class not written: {}", e.what()));
        return false;
    }
    return true;
}

bool CreatTemp::saveTemplate(const XMLTempVO& vo, bool isChange) {
    try {
        vo.validate();
    } catch (const TableDataError& e) {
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
        return false;
    }
    return vo.isCreatCode != 1 || writeCode(vo);
}

} // namespace CoolFramework
