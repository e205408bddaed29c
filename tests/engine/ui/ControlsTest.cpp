// Interactive widgets driven through the UI camera: input, toggles, popup list, slider,
// scroll view with its bar, layouts, the recycling list, tweens and drag and drop.
#include "UITestSupport.h"

#include "engine/gfx/InputEvent.h"

#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/UIDragDropItem.h"
#include "engine/ui/UIDragScrollView.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIPopupList.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UITable.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWrapContent.h"

#include "engine/core/Clipboard.h"

#include <cstdio>
#include <functional>

using namespace engine;
using engine::test::UITest;

namespace {

// Exercises widgets by feeding synthetic pointer, key and text input to the UI camera, then
// checking values, label text, positions and callback counts. Tests place objects in units around
// the screen centre and use ScreenOf to turn an object's position into the pixel to press.
// Layouts, the recycling list and tweens are driven by direct calls or by stepping the engine.
// Steps inside a test build on one another: counters, caret and scroll position carry over, so
// inserting or moving a step changes the numbers expected after it.
class ControlsTest : public UITest {
protected:
    // The label is a child of the 300 x 50 background and is kept in the fixture, because tests
    // compare what is displayed with what Value() holds. A second call in one test would replace
    // the remembered label.
    UIInput* MakeInput(Vector3 pos) {
        UISprite* bg = MakeSprite("Input", pos, 300, 50);
        auto* input = bg->gameObject()->AddComponent<UIInput>();
        label = Make("Label", {}, bg->gameObject())->AddComponent<UILabel>();
        input->SetLabel(label);
        return input;
    }
    // Null until MakeInput runs. GoogleTest builds a new fixture for each test, so no label
    // carries over from one test to the next.
    UILabel* label = nullptr;
};

TEST_F(ControlsTest, InputTypesAtTheCaretIncludingImeTextAndEdits) {
    UIInput* input = MakeInput({0, 0, 0});
    input->defaultText = "请输入";
    int changes = 0, submits = 0;
    input->onChange = [&] { ++changes; };
    input->onSubmit = [&] { ++submits; };
    // The placeholder is assigned as a plain field, so a frame runs before the label is read.
    Frame();
    EXPECT_EQ(label->Text(), "请输入") << "placeholder while empty";

    ui.uiCamera->InjectClick(ScreenOf(input->gameObject()));
    ASSERT_TRUE(input->IsSelected());
    ui.uiCamera->InjectText("ab");
    ui.uiCamera->InjectText("中文"); // committed IME text arrives as one piece
    EXPECT_EQ(input->Value(), "ab中文");
    // The bar marks the caret and exists in the label alone; Value() must not contain it.
    EXPECT_EQ(label->Text(), "ab中文|");
    // The caret counts characters, not bytes. It stands at 4 after "ab中文", and two steps left put
    // it at 2, between "b" and "中". Backspace then takes the character before it and moves it to
    // 1, while Delete takes the one after it and leaves it there.
    ui.uiCamera->InjectKey(KeyCode::Left);
    ui.uiCamera->InjectKey(KeyCode::Left);
    ui.uiCamera->InjectKey(KeyCode::Backspace); // removes "b"
    ui.uiCamera->InjectKey(KeyCode::Delete);    // removes "中"
    EXPECT_EQ(input->Value(), "a文");
    EXPECT_EQ(input->Caret(), 1);
    EXPECT_EQ(label->Text(), "a|文");
    // Two insertions and two deletions; selecting the field and moving the caret do not count as
    // changes.
    EXPECT_EQ(changes, 4);
    ui.uiCamera->InjectKey(KeyCode::Return);
    EXPECT_EQ(submits, 1);

    // Value set by code notifies too; setting the same text does not.
    input->SetValue("0");
    // The first call raises the count from 4 to 5, and this repeat must leave it there.
    input->SetValue("0");
    EXPECT_EQ(changes, 5);
    // Clicking elsewhere deselects (and submits).
    ui.uiCamera->InjectClick({10, 10});
    EXPECT_FALSE(input->IsSelected());
    // One submit came from Return and the second from losing the selection, so a handler has to
    // expect both for the same text.
    EXPECT_EQ(submits, 2);
    EXPECT_EQ(label->Text(), "0");
    ui.uiCamera->InjectText("x");
    EXPECT_EQ(input->Value(), "0") << "typing reaches only the selected input";
}

// An input method first composes (shown at the caret, not part of the value), then
// commits; the clipboard pastes and copies through Ctrl+V / Ctrl+C as the window delivers them.
TEST_F(ControlsTest, InputShowsCompositionUntilCommittedAndUsesTheClipboard) {
    // Placed off centre on both axes, so that a rectangle with a wrong origin or a flipped y
    // cannot match by symmetry.
    UIInput* input = MakeInput({100, 200, 0});
    int changes = 0;
    input->onChange = [&] { ++changes; };
    input->SetValue("ab");
    // SetValue has just notified, so the count starts again here and the later checks cover
    // composing and committing alone.
    changes = 0;
    ui.uiCamera->InjectClick(ScreenOf(input->gameObject()));
    ASSERT_TRUE(input->IsSelected());
    // The candidate window goes next to the field: its screen rectangle (300 x 50 around
    // the centre at 360 + 100, 640 + 200 on the reference screen).
    const Rect area = UICamera::TextInputArea();
    // The rectangle is given by its bottom-left corner with y upwards: 460 - 150 = 310 and 840 -
    // 25 = 815. Measured from the top of the 1280-pixel screen, y would be 415 instead.
    EXPECT_NEAR(area.x, 310, 0.5f);
    EXPECT_NEAR(area.y, 815, 0.5f);
    EXPECT_NEAR(area.width, 300, 0.5f);
    EXPECT_NEAR(area.height, 50, 0.5f);

    // Selecting put the caret at the end, so one step left places it between "a" and "b". Text
    // shown or inserted there can be told apart from text merely appended.
    ui.uiCamera->InjectKey(KeyCode::Left);
    using Type = InputEvent::Type;
    // Goes through ProcessEvent, as real window events do, because composition arrives as an event
    // type of its own rather than as typed text.
    auto window = [&](Type type, const std::string& text) {
        InputEvent e;
        e.type = type;
        e.text = text;
        ui.uiCamera->ProcessEvent(e);
    };
    window(Type::TextEditing, "ni");
    // An editing event carries the whole composition so far and replaces the previous one: after
    // "ni" and "nihao" the field shows "nihao", not "ninihao".
    window(Type::TextEditing, "nihao");
    EXPECT_EQ(input->Value(), "ab");
    EXPECT_EQ(input->Composition(), "nihao");
    // The caret is drawn after the composed text, and "b" stays behind it.
    EXPECT_EQ(label->Text(), "anihao|b");
    EXPECT_EQ(changes, 0) << "composing changes nothing";
    // A long composition (the window's extended event) arrives whole.
    const std::string longText(40, 'x');
    window(Type::TextEditing, longText);
    EXPECT_EQ(input->Composition(), longText);
    window(Type::TextEditing, "nihao");
    window(Type::TextEditing, "");
    window(Type::TextInput, "你好");
    // The committed text takes the place of the composition between "a" and "b", so none of the
    // Latin letters typed while composing remain in the value.
    EXPECT_EQ(input->Value(), "a你好b");
    EXPECT_EQ(input->Composition(), "");
    EXPECT_EQ(label->Text(), "a你好|b");
    // The commit is the one change; the editing events before it added nothing.
    EXPECT_EQ(changes, 1);

    // Composition left over when the field loses focus is dropped, not committed.
    window(Type::TextEditing, "zai");
    input->SetSelected(false);
    EXPECT_EQ(input->Composition(), "");
    EXPECT_EQ(label->Text(), "a你好b");

    // Ctrl+C copies the value; Ctrl+V pastes at the caret (the end after selecting).
    input->SetSelected(true);
    // Ctrl travels as a flag on the key event itself, so no separate event for the Ctrl key is
    // needed.
    auto ctrl = [&](InputKey key) {
        InputEvent e;
        e.type = Type::KeyDown;
        e.key = key;
        e.ctrl = true;
        ui.uiCamera->ProcessEvent(e);
    };
    // Overwrites whatever the clipboard held, so the check after Ctrl+C can pass only if the copy
    // wrote to it.
    Clipboard::SetText("");
    ctrl(InputKey::C);
    EXPECT_EQ(Clipboard::GetText(), "a你好b");
    EXPECT_EQ(input->Value(), "a你好b");
    Clipboard::SetText("地图");
    // Deselecting and selecting again moved the caret from behind "你好" to the end, which is why
    // the pasted text follows "b".
    ctrl(InputKey::V);
    EXPECT_EQ(input->Value(), "a你好b地图");
}

// Ctrl+A selects the whole value for the next edit to replace; Ctrl+X cuts it.
TEST_F(ControlsTest, InputSelectsAllAndCuts) {
    UIInput* input = MakeInput({0, 0, 0});
    input->SetValue("旧值12");
    input->SetSelected(true);
    auto ctrl = [&](InputKey key) {
        InputEvent e;
        e.type = InputEvent::Type::KeyDown;
        e.key = key;
        e.ctrl = true;
        ui.uiCamera->ProcessEvent(e);
    };
    // Read while the field has focus but before any Ctrl+A, so it is the colour the label must
    // return to once the selection ends.
    const Color plain = label->GetColor();
    // One way of ending a select-all, with the value and clipboard text expected afterwards. The
    // edit runs immediately after Ctrl+A.
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::string value, clipboard;
    };
    // The clipboard holds "-" before each edit. Pasting therefore yields "-" as the value, and a
    // clipboard still at "-" shows that the edit did not write to it; Ctrl+X is the one case that
    // does.
    const std::vector<Case> cases{
        {"typing", [&] { ui.uiCamera->InjectText("7"); }, "7", "-"},
        {"pasting", [&] { ctrl(InputKey::V); }, "-", "-"},
        {"Backspace", [&] { ui.uiCamera->InjectKey(KeyCode::Backspace); }, "", "-"},
        {"Delete", [&] { ui.uiCamera->InjectKey(KeyCode::Delete); }, "", "-"},
        {"Ctrl+X", [&] { ctrl(InputKey::X); }, "", "旧值12"},
        {"Home, then typing",
         [&] {
             // Home drops the selection without deleting anything and moves the caret to the
             // front, so "7" is inserted before the old value instead of replacing it.
             ui.uiCamera->InjectKey(KeyCode::Home);
             ui.uiCamera->InjectText("7");
         },
         "7旧值12", "-"},
    };
    for (const Case& c : cases) {
        // Every case alters the value, so it is restored for the next one. The field itself stays
        // selected throughout the loop, which the key and text input relies on.
        input->SetValueWithoutNotify("旧值12");
        Clipboard::SetText("-");
        ctrl(InputKey::A);
        EXPECT_TRUE(input->AllSelected()) << c.what;
        // The selection is shown by recolouring the whole label, so the label colour is what tells
        // the user that the next edit replaces everything.
        EXPECT_EQ(label->GetColor(), input->selectionColor) << c.what;
        c.edit();
        EXPECT_EQ(input->Value(), c.value) << c.what;
        EXPECT_EQ(Clipboard::GetText(), c.clipboard) << c.what;
        EXPECT_FALSE(input->AllSelected()) << c.what;
        EXPECT_EQ(label->GetColor(), plain) << c.what;
    }
    // Without a selection Ctrl+X cuts the whole value, as Ctrl+C copies it.
    input->SetValueWithoutNotify("abc");
    ctrl(InputKey::X);
    EXPECT_EQ(input->Value(), "");
    EXPECT_EQ(Clipboard::GetText(), "abc");
}

TEST_F(ControlsTest, InputLimitsAndValidation) {
    UIInput* input = MakeInput({0, 0, 0});
    input->characterLimit = 3;
    input->validation = UIInput::Validation::Integer;
    input->SetSelected(true);
    // Characters are judged one at a time: "-" and "1" are accepted, "a" is refused without using
    // up the limit, and "2" is the third character. The remaining "345" no longer fits, and the
    // minus sign counts towards the three.
    ui.uiCamera->InjectText("-1a2345");
    EXPECT_EQ(input->Value(), "-12");
}

TEST_F(ControlsTest, ToggleGroupsAreExclusiveAndReportChanges) {
    UIToggle* t[3];
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        UISprite* s = MakeSprite("T" + std::to_string(i), {-200.0f + 200 * i, 0, 0}, 80, 80);
        UISprite* mark = MakeSprite("Mark", {}, 60, 60, 1, s->gameObject());
        t[i] = s->gameObject()->AddComponent<UIToggle>();
        t[i]->group = 7;
        t[i]->SetCheckmark(mark);
        // The index and the toggle pointer are copied into the callback, because i is gone once
        // the loop ends; the log is shared by reference.
        t[i]->onChange = [&changes, i, tg = t[i]] {
            changes.push_back(std::to_string(i) + (tg->Value() ? "+" : "-"));
        };
    }
    t[0]->Set(true);
    // Switching the first toggle on may have logged a change, so the log is emptied to leave just
    // what the click causes.
    changes.clear();
    ui.uiCamera->InjectClick(ScreenOf(t[2]->gameObject()));
    // The old choice reports off before the new one reports on, so a listener handling both ends
    // with the new choice.
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_EQ(UIToggle::GetActiveToggle(7), t[2]);
    // An unchecked mark is hidden through its alpha; its object is not what the test looks at.
    EXPECT_FLOAT_EQ(t[0]->Checkmark()->Alpha(), 0);
    EXPECT_FLOAT_EQ(t[2]->Checkmark()->Alpha(), 1);
    changes.clear();
    ui.uiCamera->InjectClick(ScreenOf(t[2]->gameObject()));
    EXPECT_TRUE(changes.empty()) << "the chosen option stays chosen";
    t[2]->group = 0;
    ui.uiCamera->InjectClick(ScreenOf(t[2]->gameObject()));
    EXPECT_FALSE(t[2]->Value()) << "a toggle outside groups switches off";
}

TEST_F(ControlsTest, PopupListOpensAndAClickedItemBecomesTheValue) {
    UISprite* bg = MakeSprite("Popup", {0, 200, 0}, 240, 40);
    auto* popup = bg->gameObject()->AddComponent<UIPopupList>();
    popup->items = {"普通", "困难", "地狱"};
    popup->SetLabel(Make("Label", {}, bg->gameObject())->AddComponent<UILabel>());
    // Set before onChange is assigned, so this initial value is not part of the count.
    popup->SetValue("普通");
    int changes = 0;
    popup->onChange = [&] { ++changes; };

    ui.uiCamera->InjectClick(ScreenOf(bg->gameObject()));
    ASSERT_TRUE(popup->IsOpen());
    const auto items = popup->ItemObjects();
    ASSERT_EQ(items.size(), 3u);
    // Items are in the order of the list, so index 2 is the third entry, "地狱". The point clicked
    // lies 20 units right of and 18 below that item's own position.
    ui.uiCamera->InjectClick(ScreenOf(items[2], {20, -18, 0}));
    EXPECT_EQ(popup->Value(), "地狱");
    EXPECT_EQ(popup->Label()->Text(), "地狱");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(popup->IsOpen());

    ui.uiCamera->InjectClick(ScreenOf(bg->gameObject()));
    ASSERT_TRUE(popup->IsOpen());
    ui.uiCamera->InjectClick({5, 5}); // elsewhere: closes without a change
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsTest, SliderFollowsThePressAndDragAndProgressBarFillsItsSprite) {
    UISprite* track = MakeSprite("Track", {0, 0, 0}, 200, 20);
    UISprite* fill = MakeSprite("Fill", {0, 0, 0}, 200, 20, 1, track->gameObject());
    // The filled type draws a part of the sprite given by its fill amount, which is what the
    // slider writes as its value moves.
    fill->SetType(UISprite::Type::Filled);
    auto* slider = track->gameObject()->AddComponent<UISlider>();
    slider->SetForeground(fill);
    std::vector<float> values;
    slider->onChange = [&] { values.push_back(slider->Value()); };
    // The press alone sets the value, before any movement. The track runs from -100 to 100, so a
    // press at -50 gives (-50 + 100) / 200 = 0.25.
    ui.uiCamera->InjectMouseDown(ScreenOf(track->gameObject(), {-50, 0, 0}));
    EXPECT_NEAR(slider->Value(), 0.25f, 1e-3);
    EXPECT_NEAR(fill->FillAmount(), 0.25f, 1e-3);
    ui.uiCamera->InjectMouseMove(ScreenOf(track->gameObject(), {50, 0, 0}));
    ui.uiCamera->InjectMouseUp(ScreenOf(track->gameObject(), {50, 0, 0}));
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-3);
    slider->numberOfSteps = 5;
    // Five steps allow 0, 0.25, 0.5, 0.75 and 1, and 0.3 snaps to the nearest, 0.25.
    slider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    // The three reports are the press, the move and the snapped SetValue. Releasing at the point
    // of the last move adds none.
    EXPECT_EQ(values.size(), 3u);
}

// A 100 x 100 window over 300 units of rows, with a vertical bar bound to it.
TEST_F(ControlsTest, ScrollViewDragsWithinBoundsAndDrivesItsScrollBar) {
    GameObject* svGo = Make("SV", {0, 0, 0});
    auto* panel = svGo->AddComponent<UIPanel>();
    panel->SetClipping(UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 100, 100});
    auto* sv = svGo->AddComponent<UIScrollView>();
    for (int i = 0; i < 3; ++i) {
        UISprite* row = MakeSprite("Row" + std::to_string(i), {0, 0 - 100.0f * i, 0}, 100, 100, 0, svGo);
        // Dragging starts on a row, not on the view, so each row needs this component to pass its
        // drag on to the scroll view above it.
        row->gameObject()->AddComponent<UIDragScrollView>();
    }
    UISprite* trackSprite = MakeSprite("Track", {200, 0, 0}, 10, 100);
    UISprite* handle = MakeSprite("Handle", {200, 0, 0}, 10, 30, 1, trackSprite->gameObject());
    auto* bar = trackSprite->gameObject()->AddComponent<UIScrollBar>();
    bar->fillDirection = UIProgressBar::FillDirection::TopToBottom;
    bar->SetForeground(handle);
    sv->SetVerticalScrollBar(bar);
    sv->ResetPosition();
    EXPECT_FLOAT_EQ(bar->Value(), 0);
    // The handle shows the visible share of the content, 100 of 300 units.
    EXPECT_NEAR(bar->BarSize(), 1.0f / 3, 1e-4);

    // Drag the first row up by 100 units (100 pixels on the reference screen).
    GameObject* row0 = svGo->transform()->GetChild(0)->gameObject();
    const Vector2 p = ScreenOf(row0);
    ui.uiCamera->InjectMouseDown(p);
    ui.uiCamera->InjectMouseMove(p + Vector2{0, 100});
    ui.uiCamera->InjectMouseUp(p + Vector2{0, 100});
    EXPECT_NEAR(svGo->transform()->LocalPosition().y, 100, 1e-3);
    // The clip region moves by the opposite amount, so the window stays in place on screen while
    // the rows pass behind it. Position and offset must add up to 0.
    EXPECT_NEAR(panel->ClipOffset().y, -100, 1e-3);
    // The view can travel 300 - 100 = 200 units, so 100 is halfway.
    EXPECT_NEAR(bar->Value(), 0.5f, 1e-3);

    // Far past the end: held at the last row.
    ui.uiCamera->InjectMouseDown(p);
    // The same screen point now lies on the second row, which the first drag brought into the
    // window. From 100 the drag would reach 1000, but the view stops at its limit of 200.
    ui.uiCamera->InjectMouseMove(p + Vector2{0, 900});
    ui.uiCamera->InjectMouseUp(p + Vector2{0, 900});
    EXPECT_NEAR(svGo->transform()->LocalPosition().y, 200, 1e-3);
    EXPECT_NEAR(bar->Value(), 1, 1e-3);

    // Setting the bar scrolls the view.
    bar->SetValue(0);
    EXPECT_NEAR(svGo->transform()->LocalPosition().y, 0, 1e-3);
}

TEST_F(ControlsTest, GridAndTableReposition) {
    GameObject* gridGo = Make("Grid", {0, 0, 0});
    auto* grid = gridGo->AddComponent<UIGrid>();
    grid->cellWidth = 50;
    grid->cellHeight = 20;
    grid->maxPerLine = 2;
    for (int i = 0; i < 5; ++i)
        Make("C" + std::to_string(i), {}, gridGo);
    // An inactive child takes up no cell. Children 0, 2, 3 and 4 fill the first four cells, so
    // child 3 starts the second row at y = -20.
    gridGo->transform()->GetChild(1)->gameObject()->SetActive(false); // skipped
    grid->Reposition();
    // Indices here count all children, including the inactive one, so they are not cell numbers.
    auto pos = [&](int i) { return gridGo->transform()->GetChild(i)->LocalPosition(); };
    EXPECT_EQ(pos(0), Vector3(0, 0, 0));
    EXPECT_EQ(pos(2), Vector3(50, 0, 0));
    EXPECT_EQ(pos(3), Vector3(0, -20, 0));
    EXPECT_EQ(pos(4), Vector3(50, -20, 0));

    // Added this frame, arranged in the next one.
    Make("C5", {}, gridGo);
    grid->repositionNow = true;
    Frame();
    // The fifth active child gets the fifth cell, which with two per line is the first of the
    // third row: y = -2 x 20.
    EXPECT_EQ(pos(5), Vector3(0, -40, 0));

    GameObject* tableGo = Make("Table", {0, 0, 0});
    auto* table = tableGo->AddComponent<UITable>();
    table->columns = 2;
    // Cells fill row by row. The first row takes its height of 30 from the second sprite, while
    // the first column takes its width of 80 from the third, so rows and columns have to be
    // measured separately.
    const int sizes[][2] = {{40, 10}, {60, 30}, {80, 20}, {20, 20}};
    for (int i = 0; i < 4; ++i)
        MakeSprite("T" + std::to_string(i), {}, sizes[i][0], sizes[i][1], 0, tableGo);
    table->Reposition();
    auto tpos = [&](int i) { return tableGo->transform()->GetChild(i)->LocalPosition(); };
    // Column widths 80 and 60, row heights 30 and 20; each centre-pivot cell's top-left at its cell's.
    EXPECT_EQ(tpos(0), Vector3(20, -5, 0));
    EXPECT_EQ(tpos(1), Vector3(80 + 30, -15, 0));
    EXPECT_EQ(tpos(2), Vector3(40, -30 - 10, 0));
    EXPECT_EQ(tpos(3), Vector3(80 + 10, -30 - 10, 0));
}

TEST_F(ControlsTest, WrapContentRecyclesItemsWithRealIndices) {
    GameObject* svGo = Make("SV", {0, 0, 0});
    auto* panel = svGo->AddComponent<UIPanel>();
    panel->SetClipping(UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 100, 100});
    auto* sv = svGo->AddComponent<UIScrollView>();
    // Lets the view move far beyond its rows further down without being pulled back.
    sv->restrictWithinPanel = false;
    // With 50-unit items placed by their centres, y = 25 puts the top of the first one at 50,
    // level with the top of the window.
    GameObject* wrapGo = Make("Wrap", {0, 25, 0}, svGo);
    for (int i = 0; i < 4; ++i)
        MakeSprite("Item" + std::to_string(i), {}, 100, 50, 0, wrapGo);
    auto* wrap = wrapGo->AddComponent<UIWrapContent>();
    wrap->itemSize = 50;
    wrap->cullContent = false;
    // Rows further down have lower indices, so 0 to -9 makes ten rows, served by four objects.
    wrap->minIndex = -9;
    wrap->maxIndex = 0;
    // Holds the last index reported for each object, by name, so it tells which row an object
    // currently shows.
    std::map<std::string, int> real;
    wrap->onInitializeItem = [&](GameObject* go, int, int r) { real[go->Name()] = r; };
    wrap->SortBasedOnScrollMovement();
    EXPECT_EQ(real, (std::map<std::string, int>{{"Item0", 0}, {"Item1", -1}, {"Item2", -2}, {"Item3", -3}}));

    // Scroll down by 150 units: the window's centre is 175 below the list's top, so the
    // two items more than half the list (100) above it wrap to the end.
    sv->MoveRelative({0, 150, 0});
    // Items lie at 0, -50, -100 and -150. Item0 is 175 from the centre and Item1 is 125, so both
    // wrap, while Item2 at 75 stays. Wrapping shifts an item by the list's length of 4 x 50, hence
    // by four indices: 0 becomes -4 and -1 becomes -5.
    wrap->WrapContent();
    EXPECT_EQ(real, (std::map<std::string, int>{{"Item0", -4}, {"Item1", -5}, {"Item2", -2}, {"Item3", -3}}));
    // Never past the last row.
    sv->MoveRelative({0, 1000, 0});
    // Repeated many times with the window far below the last row, so that an index limit that was
    // not kept would show up as values under -9.
    for (int i = 0; i < 30; ++i)
        wrap->WrapContent();
    for (const auto& [name, r] : real)
        EXPECT_GE(r, -9) << name;
}

TEST_F(ControlsTest, TweensResetPlayAndFinishOnceWithHandlersAddedOnce) {
    GameObject* go = Make("Toast", {0, 0, 0});
    MakeSprite("Bg", {}, 10, 10, 0, go);
    auto* widget = go->AddComponent<UISprite>();
    auto* tp = go->AddComponent<TweenPosition>();
    tp->from = {0, 0, 0};
    tp->to = {0, 100, 0};
    tp->duration = 1;
    auto* ta = go->AddComponent<TweenAlpha>();
    ta->from = 1;
    ta->to = 0;
    ta->duration = 1;
    int finished = 0;
    // The second round restarts both tweens and registers the handler again under the same key.
    // The list must still hold one entry, or the end of the tween would be counted twice.
    for (int i = 0; i < 2; ++i) {
        tp->ResetToBeginning();
        ta->ResetToBeginning();
        tp->PlayForward();
        ta->PlayForward();
        tp->onFinished.AddOnce("toast", [&] { ++finished; });
    }
    EXPECT_EQ(tp->onFinished.Size(), 1u);
    engine->StepFor(0.5);
    // The tolerances are 2 percent of each range, leaving room for frames that do not land exactly
    // on the half second.
    EXPECT_NEAR(go->transform()->LocalPosition().y, 50, 2);
    EXPECT_NEAR(widget->Alpha(), 0.5f, 0.02f);
    // Runs to 1.5 seconds in total, past the duration of 1, so the end values have to be held
    // exactly and the finish reported once, not on every later frame.
    engine->StepFor(1.0);
    EXPECT_EQ(go->transform()->LocalPosition(), Vector3(0, 100, 0));
    EXPECT_FLOAT_EQ(widget->Alpha(), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tp->IsPlaying());
}

// Logs each drag hook and then calls the base class, so the real drag behaviour still runs and can
// be checked together with the order of the calls.
class DropRecorder : public UIDragDropItem {
public:
    std::vector<std::string> log;

protected:
    void OnDragDropStart() override {
        log.push_back("start");
        UIDragDropItem::OnDragDropStart();
    }
    void OnDragDropRelease(GameObject* surface) override {
        // The surface is null when the item is let go over nothing, so its name is read only if
        // there is one.
        log.push_back(surface ? "release " + surface->Name() : "release none");
        UIDragDropItem::OnDragDropRelease(surface);
    }
};

TEST_F(ControlsTest, DragDropItemFollowsThePointerAndReportsTheSurface) {
    UISprite* slot = MakeSprite("Slot", {200, 0, 0}, 100, 100, 0);
    // A sprite without an event handler is not hit by the pointer, so the slot needs a listener to
    // be reported as the surface.
    slot->gameObject()->AddComponent<UIEventListener>();
    UISprite* itemSprite = MakeSprite("Item", {-200, 0, 0}, 60, 60, 5);
    auto* item = itemSprite->gameObject()->AddComponent<DropRecorder>();
    const Vector2 p = ScreenOf(item->gameObject());
    ui.uiCamera->InjectMouseDown(p);
    ui.uiCamera->InjectMouseMove(p + Vector2{200, 0});
    EXPECT_NEAR(item->transform()->LocalPosition().x, 0, 1e-3);
    ui.uiCamera->InjectMouseMove(p + Vector2{400, 0});
    ui.uiCamera->InjectMouseUp(p + Vector2{400, 0});
    // At release the dragged item covers the slot and has the higher depth, yet the slot is
    // reported: the item must not count as its own surface.
    EXPECT_EQ(item->log, (std::vector<std::string>{"start", "release Slot"}));
    EXPECT_NEAR(item->transform()->LocalPosition().x, 200, 1e-3);

    item->returnOnRelease = true;
    // Taken again because the first drop left the item at x = 200.
    const Vector2 q = ScreenOf(item->gameObject());
    ui.uiCamera->InjectMouseDown(q);
    ui.uiCamera->InjectMouseMove(q + Vector2{0, 400});
    ui.uiCamera->InjectMouseUp(q + Vector2{0, 400});
    // The log still holds the entries of the first drag, so just the newest one is compared. 400
    // units up is well clear of the slot, which reaches 50 above its centre.
    EXPECT_EQ(item->log.back(), "release none");
    EXPECT_NEAR(item->transform()->LocalPosition().y, 0, 1e-3) << "returned to where the drag began";
}

} // namespace
