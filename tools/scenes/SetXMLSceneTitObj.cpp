#include "tools/scenes/SetXMLSceneTitObj.h"

#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPopupList.h"

#include <algorithm>

namespace CoolFramework {

namespace {

constexpr const char* kAll = "all";

// How a stored key no referenced row has is shown: as itself, marked.
std::string dangling(const std::string& key) {
    return key + "（不存在）";
}

// What a type filter item stands for: "" for "all", else the type value whose display
// name it is (the first such).
std::string typeValueOf(const TypeDic& types, const std::string& item) {
    if (item == kAll)
        return {};
    for (const auto& [value, name] : types)
        if (name == item)
            return value;
    return {};
}

} // namespace

void Tit2ObjClass::setList(std::vector<GLListVO> rows, TypeDic types, const std::string& stored) {
    list = std::move(rows);
    glTypeDic = std::move(types);
    key.clear();
    std::string shown;
    for (const GLListVO& row : list)
        if (!stored.empty() && row.key == stored) {
            shown = row.showName;
            key = row.key;
            break;
        }
    // A key the referenced table does not have (a deleted row, a table that cannot be
    // read) is kept and shown as it is, so saving another column does not erase it.
    if (!stored.empty() && key.empty()) {
        key = stored;
        shown = dangling(stored);
    }
    v_type->Clear();
    v_type->AddItem(kAll);
    for (const auto& [value, name] : glTypeDic)
        v_type->AddItem(name);
    v_type->onChange.Clear();
    v_type->SetValue(kAll);
    fillValues();
    v->onChange.Clear();
    v->SetValue(shown);
    v_type->onChange = [this] { fillValues(); };
    v->onChange = [this] { onValueChosen(); };
}

void Tit2ObjClass::fillValues() {
    const std::string type = typeValueOf(glTypeDic, v_type->Value());
    m_offered.clear();
    // The leading "" is the choice for no reference, so items[i + 1] belongs to m_offered[i].
    v->items = {""};
    for (const GLListVO& row : list) {
        if (v_type->Value() != kAll && row.typeName != type)
            continue;
        m_offered.push_back(&row);
        v->items.push_back(row.showName);
    }
}

const GLListVO* Tit2ObjClass::rowNamed(const std::string& name) const {
    for (const GLListVO* row : m_offered)
        if (row->showName == name)
            return row;
    return nullptr;
}

void Tit2ObjClass::onValueChosen() {
    const GLListVO* row = v->Value().empty() ? nullptr : rowNamed(v->Value());
    key = row ? row->key : std::string();
}

void Tit3ObjClass::setList(std::vector<GLListVO> rows, TypeDic types, const std::string& stored) {
    Tit2ObjClass::setList(std::move(rows), std::move(types), "");
    keyList.clear();
    nowVO.reset();
    if (!stored.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t end = stored.find('_', start);
            const std::string part = stored.substr(start, end == std::string::npos ? end : end - start);
            const auto row =
                std::find_if(list.begin(), list.end(), [&](const GLListVO& r) { return r.key == part; });
            // Kept as it is when the referenced table has no such row (see Tit2ObjClass).
            keyList.push_back(row != list.end() ? *row : GLListVO{part, dangling(part), ""});
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    if (addBtn)
        addBtn->onClick = [this] { add(); };
    if (clearBtn)
        clearBtn->onClick = [this] { clear(); };
    showChosen();
}

// Choosing only remembers a copy of the row; key stays as it is until add().
void Tit3ObjClass::onValueChosen() {
    const GLListVO* row = v->Value().empty() ? nullptr : rowNamed(v->Value());
    if (row)
        nowVO = *row;
    else
        nowVO.reset();
}

void Tit3ObjClass::add() {
    if (!nowVO)
        return;
    // nowVO stays set, so calling add() again appends the same row once more.
    keyList.push_back(*nowVO);
    showChosen();
}

void Tit3ObjClass::clear() {
    keyList.clear();
    showChosen();
}

// Keys "3" and "7" named "Sword" and "Bow" give key "3_7" and the text "Sword_Bow"; an empty
// keyList gives "" for both.
void Tit3ObjClass::showChosen() {
    std::string names, keys;
    for (size_t i = 0; i < keyList.size(); ++i) {
        if (i > 0) {
            names += '_';
            keys += '_';
        }
        names += keyList[i].showName;
        keys += keyList[i].key;
    }
    key = keys;
    if (v_txt)
        v_txt->SetText(names);
}

} // namespace CoolFramework
