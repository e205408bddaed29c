// The table editor's field editors, one per column of the template, in column order:
// Tit1ObjClass for a plain value (a text input), Tit2ObjClass for one reference to a
// row of another table and Tit3ObjClass for several. A reference editor offers the
// referenced rows by display name in `v` (filtered by the type chosen in `v_type`) and
// holds what it stores in `key`: the chosen row's key, or the chosen keys joined by "_".
//
//   auto* ed = go->AddComponent<Tit2ObjClass>();   // with k, v, v_type, msg set
//   ed->setList(rows, types, storedValue);          // then ed->key is what saving stores
#pragma once

#include "tools/GLListVO.h"
#include "tools/XMLTempVO.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class UIButton;
class UIInput;
class UILabel;
class UIPopupList;
} // namespace engine

namespace CoolFramework {

// A plain value: its text is what saving stores.
class Tit1ObjClass : public engine::Behaviour {
public:
    engine::Ref<engine::UILabel> k;   // column display name
    engine::Ref<engine::UIInput> v;   // the value
    engine::Ref<engine::UILabel> msg; // description
};

// One reference.
class Tit2ObjClass : public engine::Behaviour {
public:
    engine::Ref<engine::UILabel> k;
    engine::Ref<engine::UIPopupList> v;      // "" and the referenced rows' display names
    engine::Ref<engine::UIPopupList> v_type; // "all" and the referenced table's types
    engine::Ref<engine::UILabel> msg;
    std::vector<GLListVO> list;
    TypeDic glTypeDic;
    std::string key; // the chosen row's key, "" for none

    // Fills the lists for the rows of the referenced table; `stored` is the row's
    // value (the key of the referenced row), "" for a new row. A stored key that no
    // referenced row has stays the key, shown as "99（不存在）".
    virtual void setList(std::vector<GLListVO> rows, TypeDic types, const std::string& stored);

protected:
    // The value list after choosing a type: "" and the rows of that type's display
    // name, every row for "all".
    void fillValues();
    // The first offered row whose display name is `name`.
    const GLListVO* rowNamed(const std::string& name) const;
    virtual void onValueChosen();
    std::vector<const GLListVO*> m_offered;
};

// Several references: `v` picks a row, addBtn appends it, clearBtn empties the choice.
class Tit3ObjClass : public Tit2ObjClass {
public:
    engine::Ref<engine::UILabel> v_txt; // the chosen display names joined by "_"
    engine::Ref<engine::UIButton> addBtn;
    engine::Ref<engine::UIButton> clearBtn;
    std::vector<GLListVO> keyList;
    std::optional<GLListVO> nowVO;

    // `stored` is split at "_"; each part adds the first referenced row of that key
    // (a part no row has stays, shown marked as in Tit2ObjClass).
    void setList(std::vector<GLListVO> rows, TypeDic types, const std::string& stored) override;
    void add();
    void clear();

private:
    void onValueChosen() override;
    void showChosen();
};

} // namespace CoolFramework
