// CreatTempScene: the template editor scene "CreatTemp" — the table's names and flags,
// its type and child-type value lists (the value-list panel, `typeNum` rows), its
// columns (a list with up / down / change / delete per row, and the column panel
// `newPanel…` for a new or changed column), and saving: the template list
// "txtTemp.work" and, for isCreatCode 1, the C# model class "code/<tempName>.cs".
// With CreatTemp::TEMPNAME set it edits that template, else a new one. Edits go to a
// copy of the template, so leaving with Back changes nothing. A field that is not a
// whole number, a name that cannot be stored or a folder that cannot be written stops
// the action with a toast naming what was wrong; nothing on disk changes then.
// Removing, renaming or retyping a column that holds values in the table file asks
// first (FileDialogs::Confirm), naming how many rows lose or change values.
//
//   CreatTemp::TEMPNAME = "Hero";
//   CreatTempScene* scene = CreatTempScene::Build(1600, 900);
//   scene->titRows[0]->upBtn->onClick();   scene->creatBtn->onClick();
#pragma once

#include "tools/XMLTempVO.h"
#include "tools/scenes/ToolScene.h"

#include <string>
#include <vector>

namespace CoolFramework {

// One row of the column list.
class TitObjClass : public engine::Behaviour {
public:
    engine::Ref<engine::UILabel> titName, titShowName, titMsg;
    engine::Ref<engine::UIButton> deleteBtn, changeBtn, upBtn, downBtn;
};

// One row of the value-list panel for types: value and display name.
class TypeObjClass : public engine::Behaviour {
public:
    engine::Ref<engine::UIInput> k, v;
};

// One row of the value-list panel for child types: parent type value, child value and
// display name.
class ChildTypeObjClass : public engine::Behaviour {
public:
    engine::Ref<engine::UIInput> pk, k, v;
};

class CreatTempScene : public ToolScene {
public:
    static constexpr const char* Name = "CreatTemp";
    // More rows than this in the value-list panel is a typing slip, not a table.
    static constexpr int MaxValueRows = 1000;

    XMLTempVO xmlTempVO; // the template being edited (a copy until saved)
    bool isChange = false;

    // The form.
    engine::Ref<engine::UIInput> tempName, showName, typeName, typeNum, childTypeName, childTypeNum;
    engine::Ref<engine::UIToggle> isCreatCode, isCreatType, isCreatChildType;
    engine::Ref<engine::UIButton> typeBtn, childTypeBtn, newBtn, creatBtn, backBtn, closeBtn;
    // The column list.
    engine::Ref<engine::GameObject> grid;
    engine::Ref<engine::UIScrollView> gridView;
    std::vector<engine::Ref<TitObjClass>> titRows;
    // The column panel.
    engine::Ref<engine::GameObject> newPanel;
    engine::Ref<engine::UIInput> newPanelTitName, newPanelShowName, newPanelType, newPanelMsg,
        newPanelMRValue;
    engine::Ref<engine::UIToggle> newPanelIsMust, newPanelIsMore, newPanelIsKey;
    engine::Ref<engine::UIPopupList> newPanelBiaoName;
    engine::Ref<engine::UIButton> newPanelOkBtn, newPanelCloseBtn;
    // The value-list panel.
    engine::Ref<engine::GameObject> typePanel, typePanelGrid;
    engine::Ref<engine::UIScrollView> typePanelView;
    engine::Ref<engine::UILabel> typePanelTitle;
    engine::Ref<engine::UILabel> messageLabel; // the last refusal; it stays after the toast fades
    std::vector<engine::Ref<TypeObjClass>> typeRows;
    std::vector<engine::Ref<ChildTypeObjClass>> childTypeRows;
    engine::Ref<engine::UIButton> typePanelOkBtn, typePanelCloseBtn;
    engine::Ref<engine::GameObject> mask;

    // Working state.
    std::string biaoNameStr;
    bool isChangeTit = false;
    int titIndex = -1;
    int type = 0; // the value-list panel edits 0: types, 1: child types
    bool isCreat = false;

    static CreatTempScene* Build(int screenWidth, int screenHeight);

    void Start() override;
    void Update() override;

    // The template named CreatTemp::TEMPNAME (or a new one) into the form and the list.
    void load();
    void showForm();
    void showTitList();
    void upTit(int index);
    void downTit(int index);
    void deleteTit(int index);
    // The column panel: empty for a new column, or filled with column index.
    void openNewPanel();
    void changeTit(int index);
    // OK of the column panel; false (toast) when the type is not a whole number, and
    // false with the panel kept when a change of a column holding values is refused.
    bool newPanelOk();
    void clearNewPanel();
    // The value-list panel for types (0) or child types (1); false (toast) when its
    // toggle is off or a count is not a whole number.
    bool openTypePanel(int which);
    void typePanelOk();
    void closeTypePanel();
    // Saving: false (toast) when nothing could be saved.
    bool creatBtnHandler();
    void backBtnHandler();

private:
    bool confirmColumnChange(const TitleVO& old, const TitleVO* changed);
    void refuse(const std::string& text);
    void onTableChosen();
    void clearTypeRows();
    engine::GameObject* addTypeRow(const std::string& pk, const std::string& k, const std::string& v);
    int m_screenWidth = 0, m_screenHeight = 0;
    bool m_showingTable = false; // the table list is set by code, not chosen
};

} // namespace CoolFramework
