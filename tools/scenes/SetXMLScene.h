// SetXMLScene: the scene "SetXML", the editor of one table's rows. It opens the table
// of the template named SetXML::TEMPNAME (chosen in the template list) in the work
// folder, lists the rows that pass the type and child-type filters, edits one row in
// the field editors (one per column), and adds, copies, saves and deletes rows — the
// file is written after every change and read back a second later. Behind the edit
// password it opens the template in the template editor or deletes the template.
// What goes wrong (a broken table, a value of the wrong type, a missing referenced
// table) shows in the message line and the toast, naming the file; nothing on disk
// changes then. The scene is built from SceneKit's pieces, like the other table tools.
//
// The row list reuses a few row buttons as it scrolls (UIWrapContent), so a table of
// thousands of rows builds only the rows that fit. It has a scroll bar, a row count, a
// search over keys and display names and a jump to a key; while no text field has the
// keyboard, Up/Down, PageUp/PageDown and Home/End move the selection. The rows the
// table check finds a fault in are marked and stepped through with the fault buttons,
// each naming its fault. Delete asks first (FileDialogs::Confirm); the last saves and
// deletes are undone with "撤销" or Ctrl+Z.
//
//   SetXML::TEMPNAME = "Hero";
//   auto built = SetXMLScene::Create(1600, 900);   // or Build for the tools program
//   built.scene->saveBtn ... built.ui.uiCamera->InjectClick(...)
#pragma once

#include "tools/SetXML.h"

#include "engine/core/Task.h"
#include "tools/scenes/ToolScene.h"

#include <string>
#include <vector>

namespace CoolFramework {

// A row of the row list: its label, its highlight and the row it shows.
class BtnClass : public engine::Behaviour {
public:
    engine::Ref<engine::UILabel> label;
    engine::Ref<engine::UISprite> ban;
    int id = -1; // index in itemDicList
};

class SetXMLScene : public ToolScene {
public:
    static constexpr const char* Name = "SetXML";
    static constexpr int RowHeight = 36;

    struct Built {
        engine::UIRoot::Setup ui;
        SetXMLScene* scene = nullptr;
    };
    // The scene's objects for a screen of the given size (one UI unit per pixel).
    static Built Create(int screenWidth, int screenHeight);
    // Create, for the tools program: the camera that takes the window's input.
    static engine::UICamera* Build(int screenWidth, int screenHeight);

    // The key of the row the scene opens with in the field editors ("" for none); the
    // tools program's --row sets it.
    static inline std::string OpenRowKey;

    SetXML table;   // the template, the rows, the filters and the selection
    int pwType = 0; // 0: the password panel deletes the template, 1: edits it
    bool isDelete = false;

    engine::Ref<engine::UIButton> closeBtn, backBtn, addBtn, saveBtn, copyBtn, deleteItembtn, changeBtn,
        deleteBtn;
    engine::Ref<engine::UIButton> undoBtn, prevFaultBtn, nextFaultBtn, jumpBtn;
    engine::Ref<engine::UIInput> searchInput; // filters the list as typed
    engine::Ref<engine::UIInput> jumpInput;   // a key; Return or jumpBtn selects its row
    engine::Ref<engine::UILabel> countLabel;  // "共 N 行，显示 M 行"
    engine::Ref<engine::UILabel> faultLabel;  // the fault of the row stepped to
    engine::Ref<engine::UIScrollBar> itemBar; // the row list's scroll bar
    engine::Ref<engine::GameObject> passWordPanel;
    engine::Ref<engine::UIInput> inputTxt;
    engine::Ref<engine::UILabel> passWordLine; // why the input was refused
    engine::Ref<engine::UIButton> okBtn, closePWBtn;
    engine::Ref<engine::GameObject> mask;
    engine::Ref<engine::UIPopupList> typeListObj, childTypeListObj;
    engine::Ref<engine::UIScrollView> itemTable; // the row list
    engine::Ref<engine::UIWrapContent> itemWrap;
    engine::Ref<engine::UISprite> itemSpan;     // as tall as every listed row, for scrolling
    engine::Ref<engine::UIScrollView> msgTable; // the field list
    engine::Ref<engine::GameObject> msgContent;
    engine::Ref<engine::UILabel> fieldsHint; // shown while no row is being edited
    engine::Ref<engine::UILabel> titleLabel;
    engine::Ref<engine::UILabel> messageLabel; // what went wrong, "" when nothing did (also in the toast)

    // The field editors in column order (Tit1ObjClass, Tit2ObjClass or Tit3ObjClass).
    std::vector<engine::Ref<engine::Behaviour>> titObjs;
    // Indices of the rows the list shows, in list order.
    const std::vector<int>& shownRows() const { return m_shown; }
    // The rows the table check finds a fault in (SetXML::checkRows), in list order; their
    // buttons are marked "! " in the error colour.
    const std::vector<int>& faultRows() const { return m_faultRows; }
    // The row buttons that show a row now (active ones), top to bottom.
    std::vector<BtnClass*> rowButtons() const;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // The flows behind the buttons and lists.
    void init();
    void showList();
    void YourFunction();
    void childYourFunction();
    void selectRow(int id);
    void showTitObjList();
    void addBtnHandler();
    void copyBtnHandler();
    void saveBtnHandler();
    void deleteItembtnHandler();
    void openPassword(int type);
    void okBtnHandler();
    void closePassword();
    void undoBtnHandler();
    // Selects the next (step 1) or previous (-1) row with a fault after the selected one,
    // wrapping, showing every row first when the filters hide it.
    void stepFault(int step);
    void jumpToKey(const std::string& key);
    void searchChanged();

private:
    void showTable(bool read);
    void showEveryRow();
    std::string faultText(int id) const;
    void listKeys();
    void moveSelection(int place);
    void fillRow(engine::GameObject* go, int place);
    void clearFields();
    void refreshRows();
    void resetRows();
    void showMessage(const std::string& text, bool toastToo = true);
    void reloadLater(bool showCopy);
    engine::Task reInit(bool showCopy);
    engine::Task deleteLater();
    std::vector<int> m_shown;
    std::vector<int> m_faultRows;
    float m_scrolled = 0; // where the row list was scrolled to at the last frame
};

} // namespace CoolFramework
