#include "tools/SetXML.h"

#include "engine/core/Log.h"
#include "tools/CSharpName.h"
#include "tools/EditorMain.h"
#include "tools/TableDataError.h"
#include "tools/TxtMain.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <numeric>

namespace CoolFramework {

namespace fs = std::filesystem;

std::string SetXML::TEMPNAME;

namespace {

// The pointer leads into TEMPJSONLIST and is valid only until that list changes; the first
// template of that name wins.
const XMLTempVO* findTemplate(const std::string& name) {
    for (const auto& vo : TxtMain::TEMPJSONLIST)
        if (vo.tempName == name)
            return &vo;
    return nullptr;
}

} // namespace

std::string SetXML::tablePath(const std::string& tempName) {
    // The name becomes part of a path, so one that could lead out of the folder throws here, and
    // callers need a handler for TableDataError.
    if (!CSharpName::IsFileName(tempName))
        throw TableDataError(fmt::format("\"{}\" is not a valid table name", tempName));
    return EditorMain::WORKURL + "/xml/" + tempName + ".xml";
}

void SetXML::fail(const std::string& message) {
    lastError = message;
    engine::Log::Error(message);
}

std::string SetXML::valueFault(const TitleVO& tit, std::string_view value) {
    if (value.empty() || !tit.biaoName.empty())
        return {};
    if (tit.type == kTypeInt) {
        int32_t n = 0;
        return XMLTable::parseKey(value, n) ? std::string() : "is not a 32-bit whole number";
    }
    if (tit.type == kTypeFloat) {
        // from_chars also reads "inf" and "nan", which no table value may hold.
        float f = 0;
        const char* end = value.data() + value.size();
        const auto [at, ec] = std::from_chars(value.data(), end, f, std::chars_format::general);
        if (ec == std::errc::result_out_of_range)
            return "is outside the range of a 32-bit float";
        return ec == std::errc() && at == end && std::isfinite(f) ? std::string() : "is not a finite number";
    }
    if (tit.type == kTypeBool)
        return value == "true" || value == "false" ? std::string() : "is neither true nor false";
    if (tit.type != kTypeIntArray && tit.type != kTypeIntArrays)
        return {};
    for (const char c : value)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == ',' || c == '_' || c == '|' ||
              c == ';' || c == ' '))
            return tit.type == 2 ? "is not a list of whole numbers"
                                 : "is not a list of lists of whole numbers";
    return {};
}

std::string SetXML::valueFaultInChinese(const std::string& fault) {
    static const std::pair<const char*, const char*> kWords[] = {
        {"is not a 32-bit whole number", "不是 32 位整数"},
        {"is outside the range of a 32-bit float", "超出 32 位浮点数的范围"},
        {"is not a finite number", "不是有限的数"},
        {"is neither true nor false", "既不是 true 也不是 false"},
        {"is not a list of whole numbers", "不是整数列表"},
        {"is not a list of lists of whole numbers", "不是整数列表的列表"},
    };
    for (const auto& [english, chinese] : kWords)
        if (fault == english)
            return chinese;
    return " " + fault;
}

bool SetXML::init() {
    lastError.clear();
    if (!TEMPNAME.empty()) {
        const XMLTempVO* vo = findTemplate(TEMPNAME);
        xmlTempVO = vo ? *vo : XMLTempVO{};
    }
    m_unreadFile = false;
    if (m_undoTable != xmlTempVO.tempName) {
        m_undo.clear();
        m_undoTable = xmlTempVO.tempName;
    }
    if (xmlTempVO.tempName.empty())
        return true;
    try {
        const std::string path = tablePath(xmlTempVO.tempName);
        std::error_code ec;
        if (!fs::exists(path, ec))
            return true;
        try {
            itemDicList = XMLTable::read(path, xmlTempVO, &showKey, &keyTitName);
        } catch (const TableDataError&) {
            m_unreadFile = true;
            throw;
        }
    } catch (const TableDataError& e) {
        fail(fmt::format("表格无法读取：{}", e.shown()));
        return false;
    }
    return true;
}

void SetXML::setGLDic() {
    glDic.Clear();
    glTypeDic.Clear();
    referenceFaults.clear();
    for (const TitleVO& tit : xmlTempVO.titleList) {
        if (tit.biaoName.empty())
            continue;
        auto& list = glDic[tit.biaoName];
        list.clear();
        auto& types = glTypeDic[tit.biaoName];
        types.Clear();
        try {
            const std::string path = tablePath(tit.biaoName);
            std::error_code ec;
            if (!fs::exists(path, ec)) {
                if (!findTemplate(tit.biaoName))
                    referenceFaults.push_back(
                        fmt::format("列“{}”引用的表“{}”不存在", tit.titName, tit.biaoName));
                continue;
            }
            const XMLTempVO* found = findTemplate(tit.biaoName);
            if (!found)
                referenceFaults.push_back(
                    fmt::format("列“{}”引用的表“{}”没有模板（{}）", tit.titName, tit.biaoName, path));
            const XMLTempVO vo = found ? *found : XMLTempVO{};
            const std::string must = vo.mustTitName();
            const std::string key = vo.keyTitName();
            const std::string type = vo.isCreatType == 1 ? vo.typeName : std::string();
            static const std::string kNone;
            for (const ItemDic& row : XMLTable::readAttributes(path))
                list.push_back(
                    {row.Get(key, kNone), row.Get(must, kNone), type.empty() ? kNone : row.Get(type, kNone)});
            types = vo.typeDic;
        } catch (const TableDataError& e) {
            list.clear();
            referenceFaults.push_back(fmt::format("列“{}”引用的表无法读取：{}", tit.titName, e.shown()));
            engine::Log::Error(referenceFaults.back());
        }
    }
}

std::vector<int> SetXML::showList() const {
    std::vector<int> shown;
    static const std::string kNone;
    const std::string key = xmlTempVO.keyTitName(), name = xmlTempVO.mustTitName();
    for (size_t i = 0; i < itemDicList.size(); ++i) {
        const ItemDic& row = itemDicList[i];
        if (typeKey != "-1") {
            if (row.Get(xmlTempVO.typeName, kNone) != typeKey)
                continue;
            if (childTypeKey != "-1" && row.Get(xmlTempVO.childTypeName, kNone) != childTypeKey)
                continue;
        }
        if (!search.empty() && row.Get(key, kNone).find(search) == std::string::npos &&
            row.Get(name, kNone).find(search) == std::string::npos)
            continue;
        shown.push_back(static_cast<int>(i));
    }
    return shown;
}

int SetXML::findKey(const std::string& key) const {
    static const std::string kNone;
    const std::string column = xmlTempVO.keyTitName();
    if (column.empty() || key.empty())
        return -1;
    for (size_t i = 0; i < itemDicList.size(); ++i)
        if (itemDicList[i].Get(column, kNone) == key)
            return static_cast<int>(i);
    return -1;
}

void SetXML::remember(std::vector<ItemDic> rows, int selected, std::string what) {
    if (m_undo.size() == UndoDepth)
        m_undo.erase(m_undo.begin());
    m_undo.push_back({std::move(rows), selected, std::move(what)});
}

bool SetXML::undo() {
    lastError.clear();
    if (m_undo.empty())
        return false;
    UndoStep& step = m_undo.back();
    std::vector<const ItemDic*> view;
    view.reserve(step.rows.size());
    for (const ItemDic& row : step.rows)
        view.push_back(&row);
    try {
        writeRows(view);
    } catch (const TableDataError& e) {
        fail(fmt::format("未能撤销“{}”：{}", step.what, e.shown()));
        return false;
    }
    itemDicList = std::move(step.rows);
    chooseId = step.chooseId < static_cast<int>(itemDicList.size()) ? step.chooseId : -1;
    isNew = false;
    m_undo.pop_back();
    return true;
}

std::vector<int> SetXML::checkRows() {
    rowFaults = TableCheck::checkRows(TxtMain::TEMPJSONLIST, EditorMain::WORKURL, xmlTempVO, itemDicList);
    std::vector<int> rows;
    for (const TableFault& fault : rowFaults)
        if (fault.row > 0 && (rows.empty() || rows.back() != static_cast<int>(fault.row - 1)))
            rows.push_back(static_cast<int>(fault.row - 1));
    return rows;
}

void SetXML::writeRows(const std::vector<const ItemDic*>& rows) {
    const std::string& work = EditorMain::requireWorkUrl();
    const std::string path = tablePath(xmlTempVO.tempName);
    if (m_unreadFile)
        throw TableDataError(fmt::format("{}：文件无法读取，不会覆盖它；请先修复文件", path));
    std::error_code ec;
    fs::create_directories(work + "/xml", ec);
    if (ec)
        throw TableDataError(fmt::format("{}/xml：无法创建（{}）", work, ec.message()));
    XMLTable::write(path, rows);
}

bool SetXML::saveItem(const ItemDic& row) {
    lastError.clear();
    if (!isNew && (chooseId < 0 || chooseId >= static_cast<int>(itemDicList.size())))
        return false;
    ItemDic saved;
    saved.Reserve(xmlTempVO.titleList.size());
    // The key column's values are checked by the ordering, naming the row.
    const std::string keyColumn = xmlTempVO.keyTitName();
    for (const TitleVO& tit : xmlTempVO.titleList) {
        const std::string& value = row.Get(tit.titName, tit.mrValue);
        if (const std::string fault = tit.titName == keyColumn ? "" : valueFault(tit, value);
            !fault.empty()) {
            std::string file;
            try {
                file = tablePath(xmlTempVO.tempName) + "：";
            } catch (const TableDataError&) {
            }
            const std::string shown = tit.showTitName.empty() ? "" : "（" + tit.showTitName + "）";
            const std::string row = isNew ? "新行" : fmt::format("第 {} 行", chooseId + 1);
            fail(fmt::format("未保存：{}{} 列“{}”{}：“{}”{}", file, row, tit.titName, shown, value,
                             valueFaultInChinese(fault)));
            return false;
        }
        saved[tit.titName] = value;
    }

    if (const std::string key = xmlTempVO.keyTitName(); !key.empty()) {
        static const std::string kNone;
        const std::string& value = saved.Get(key, kNone);
        int32_t mine = 0;
        if (XMLTable::parseKey(value, mine))
            for (size_t i = 0; i < itemDicList.size(); ++i) {
                int32_t other = 0;
                if ((isNew || i != static_cast<size_t>(chooseId)) &&
                    XMLTable::parseKey(itemDicList[i].Get(key, kNone), other) && other == mine) {
                    fail(fmt::format("未保存：{}：列“{}”的键 {} 已被第 {} 行使用",
                                     EditorMain::WORKURL + "/xml/" + xmlTempVO.tempName + ".xml", key, value,
                                     i + 1));
                    return false;
                }
            }
    }

    // The file is written from the rows in place, in their new order; the list takes
    // that order only once the file is written, so a refused save changes nothing.
    const size_t at = isNew ? itemDicList.size() : static_cast<size_t>(chooseId);
    std::vector<const ItemDic*> view;
    view.reserve(itemDicList.size() + 1);
    for (const ItemDic& r : itemDicList)
        view.push_back(&r);
    if (isNew)
        view.push_back(&saved);
    else
        view[at] = &saved;
    std::vector<size_t> order(view.size());
    std::iota(order.begin(), order.end(), size_t{0});
    try {
        const std::string key = xmlTempVO.keyTitName();
        if (!key.empty())
            order = XMLTable::keyOrder(view, key, tablePath(xmlTempVO.tempName));
        std::vector<const ItemDic*> ordered;
        ordered.reserve(order.size());
        for (const size_t i : order)
            ordered.push_back(view[i]);
        writeRows(ordered);
    } catch (const TableDataError& e) {
        fail(fmt::format("未保存：{}", e.shown()));
        return false;
    }
    {
        static const std::string kNone;
        const std::string& key = saved.Get(keyColumn, kNone);
        remember(itemDicList, isNew ? -1 : chooseId,
                 isNew ? (key.empty() ? "添加一行" : fmt::format("添加键为 {} 的行", key))
                       : fmt::format("保存第 {} 行", chooseId + 1));
    }
    std::vector<ItemDic> rows;
    rows.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == at)
            chooseId = static_cast<int>(i);
        rows.push_back(order[i] == at ? std::move(saved) : std::move(itemDicList[order[i]]));
    }
    itemDicList = std::move(rows);
    isNew = false;
    return true;
}

bool SetXML::deleteItem() {
    lastError.clear();
    if (isNew || chooseId < 0 || chooseId >= static_cast<int>(itemDicList.size()))
        return false;
    if (const std::vector<int> shown = showList();
        std::find(shown.begin(), shown.end(), chooseId) == shown.end()) {
        chooseId = -1;
        lastError = "未删除：选中的行被筛选隐藏了，已取消选择";
        return false;
    }
    std::vector<const ItemDic*> view;
    view.reserve(itemDicList.size());
    for (size_t i = 0; i < itemDicList.size(); ++i)
        if (i != static_cast<size_t>(chooseId))
            view.push_back(&itemDicList[i]);
    try {
        writeRows(view);
    } catch (const TableDataError& e) {
        fail(fmt::format("未删除：{}", e.shown()));
        return false;
    }
    remember(itemDicList, chooseId, fmt::format("删除第 {} 行", chooseId + 1));
    itemDicList.erase(itemDicList.begin() + chooseId);
    chooseId = -1;
    return true;
}

bool SetXML::deleteTemplate() {
    lastError.clear();
    auto& list = TxtMain::TEMPJSONLIST;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->tempName != xmlTempVO.tempName)
            continue;
        const XMLTempVO removed = *it;
        const auto pos = list.erase(it);
        if (TxtMain::creatTxt())
            return true;
        list.insert(pos, removed);
        lastError =
            fmt::format("{}：模板列表无法写入，模板“{}”未删除", TxtMain::filePath(), removed.tempName);
        return false;
    }
    return false;
}

} // namespace CoolFramework
