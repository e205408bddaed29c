/*
 * Builds the editor's whole widget tree in code and wires each widget into a field of the
 * component that uses it. Small helpers give WidgetKit's widgets the editor's colours, frames and
 * depths; larger ones assemble the popups, the tool panels with their palettes, and the toast.
 * Build creates the three layer roots first, then the windows under them, all inactive, and the
 * window manager last, because it registers the windows it finds on waking and only then can open
 * the main view. The pictures come from MapEditorArt during the build, so a bundle has to be
 * loaded before Build runs.
 */
#include "map/editor/MapEditorScene.h"

#include "map/editor/AddWallPop.h"
#include "map/editor/AreaSelectNode.h"
#include "map/editor/CreatePop.h"
#include "map/editor/FixedPointNode.h"
#include "map/editor/LandSelectNode.h"
#include "map/editor/MapEditorArt.h"
#include "map/editor/MapEditorView.h"
#include "map/editor/MapPlayer.h"
#include "map/editor/PaletteRows.h"
#include "map/editor/RegionPop.h"
#include "map/editor/RegionSelectNode.h"
#include "map/editor/SavePop.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIDragScrollView.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UISpriteAnimation.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/WidgetKit.h"
#include "ui/Toast.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <string>

using namespace engine;

namespace Map {
namespace {

// The editor's scroll bars: a dark track and a light handle over it.
const Color kBarTrack{0.2f, 0.22f, 0.28f, 1};
const Color kBarHandle{0.6f, 0.65f, 0.75f, 1};

// The handle must get a higher depth than its track to stay visible: 3 over 2 at the viewport, 4
// over 3 in the palettes.
WidgetKit::Look BarLook(Color color, int depth) {
    return {.atlas = MapEditorArt::Atlas(), .sprite = MapEditorArt::Square, .color = color, .depth = depth};
}

const Color kPanelColor{0.13f, 0.15f, 0.2f, 1};
const Color kButtonColor{0.78f, 0.84f, 0.95f, 1};

using WidgetKit::Child;
using WidgetKit::Label;
using WidgetKit::TextLine;

// A sprite of the editor's atlas; the frame is drawn sliced so it keeps its border.
UISprite* AddSprite(GameObject* go, const char* sprite, int w, int h, Color color, int depth,
                    Vector2 pivot = UIWidget::Center) {
    // Compares the text, not the pointer, so a name from elsewhere, such as idle_down_1, works as
    // well and comes out unsliced.
    const bool frame = std::string(sprite) == MapEditorArt::Frame;
    return WidgetKit::Sprite(go, MapEditorArt::Atlas(), sprite, w, h, color, depth, pivot,
                             frame ? UISprite::Type::Sliced : UISprite::Type::Simple);
}

// Depth 5 puts the frame above a window's background at 0 or 1 and below the text that buttons,
// inputs and toggles place at 6.
WidgetKit::Look Framed(Color color) {
    return {.atlas = MapEditorArt::Atlas(),
            .sprite = MapEditorArt::Frame,
            .type = UISprite::Type::Sliced,
            .color = color,
            .depth = 5};
}

UILabel* CenteredLabel(GameObject* parent, const std::string& text, int size, int w, int h, Color color,
                       int depth) {
    return TextLine(parent, "Label", {}, text, size, w, h, color, depth);
}

UIButton* AddButton(GameObject* parent, const std::string& name, Vector3 pos, const std::string& text,
                    int w = 140, int h = 36) {
    // The default size of 140 x 36 fits the 160-wide left column; callers with less room, such as
    // the panel headers and the undo row, pass their own width.
    return WidgetKit::Button(parent, name, pos, text, w, h, Framed(kButtonColor),
                             {.fontSize = 20, .color = Color::Black(), .depth = 6, .inset = 8});
}

UIInput* AddInput(GameObject* parent, const std::string& name, Vector3 pos, int w) {
    return WidgetKit::Input(parent, name, pos, w, 36, Framed(Color::White()),
                            {.fontSize = 20, .color = Color::Black(), .depth = 6, .inset = 16});
}

UIToggle* AddToggle(GameObject* parent, const std::string& name, Vector3 pos, const std::string& text) {
    const WidgetKit::Look tick{.atlas = MapEditorArt::Atlas(),
                               .sprite = MapEditorArt::Square,
                               .color = {0.2f, 0.6f, 0.3f, 1},
                               .depth = 6};
    UIToggle* toggle = WidgetKit::Toggle(parent, name, pos, 26, Framed(Color::White()), tick, 16);
    TextLine(toggle->gameObject(), "Label", {20, 0, 0}, text, 18, 70, 26, Color::White(), 6, UIWidget::Left);
    // Lets the toggle be switched off again, which the layer toggles need as each shows or hides
    // on its own. The brush bar takes this back for its three sizes.
    toggle->optionCanBeNone = true;
    // Starts on; the brush bar sets its own starting states afterwards.
    toggle->Set(true, false);
    return toggle;
}

// A window: an inactive object under a layer root, opened by the window manager.
GameObject* Window(GameObject* layerRoot, const std::string& name) {
    // The window stays inactive while its children and component fields are filled in, so it is
    // complete by the time it is first opened.
    GameObject* go = Child(layerRoot, name);
    go->SetActive(false);
    return go;
}

// An item template: a cell sprite of the layer, with a number label where the layer has one.
MapEditorView::ItemTemplate ItemTemplate(int layerType, bool numberLabel) {
    // Captures by value, because the view stores the returned function and calls it long after
    // this one has returned.
    return [layerType, numberLabel](Transform* parent) {
        GameObject* go = GameObject::Create("item", parent);
        // A new item takes its parent's layer, and the UI's default layer when it is created
        // without a parent.
        go->SetLayer(parent ? parent->gameObject()->Layer() : UIRoot::DefaultLayer);
        // Types 4 and 5, area and treasure, are squares; land, region and fixed points use the
        // cell diamond.
        const char* sprite = layerType == 4 || layerType == 5 ? MapEditorArt::Square : MapEditorArt::Cell;
        // Size and colour are placeholders: with a clear colour the item shows nothing until it is
        // given a real one.
        AddSprite(go, sprite, 10, 10, Color::Clear(), 0);
        if (numberLabel) {
            // Number labels lie at 6002, 6004 and 6005, far above the sprite's initial depth of 0
            // and below the marker at 7000 and the figure at 7001.
            UILabel* l = CenteredLabel(go, "", 14, 40, 20, Color::Black(), 6000 + layerType);
            l->SetOverflow(UILabel::Overflow::ClampContent);
        }
        return go;
    };
}

// Builds the three small dialogs, each a frame at depth 1 with title and captions at 2. CreatePop
// and SavePop are also stored in the scene; AddWallPop gets no field there.
void BuildPops(MapEditorScene& scene, GameObject* popRoot) {
    {
        GameObject* go = Window(popRoot, "CreatePop");
        AddSprite(go, MapEditorArt::Frame, 560, 300, kPanelColor, 1);
        CenteredLabel(go, "新建地图", 26, 300, 40, Color::White(), 2)
            ->transform()
            ->SetLocalPosition({0, 110, 0});
        auto* pop = go->AddComponent<CreatePop>();
        pop->bgSelectBtn = AddButton(go, "bgSelectBtn", {-180, 50, 0}, "选择背景图");
        pop->pathLabel =
            TextLine(go, "pathLabel", {-100, 50, 0}, "", 16, 360, 36, Color::White(), 2, UIWidget::Left);
        // A path has no fixed length, so the text shrinks to stay inside the 360-wide box instead
        // of running over the frame.
        pop->pathLabel->SetOverflow(UILabel::Overflow::ShrinkContent);
        TextLine(go, "widthTitle", {-250, -10, 0}, "方块宽度", 20, 120, 36, Color::White(), 2,
                 UIWidget::Left);
        pop->widthInput = AddInput(go, "widthInput", {20, -10, 0}, 200);
        pop->cancelBtn = AddButton(go, "cancelBtn", {-100, -100, 0}, "取消");
        pop->sureBtn = AddButton(go, "sureBtn", {100, -100, 0}, "确定");
        scene.createPop = pop;
    }
    {
        GameObject* go = Window(popRoot, "SavePop");
        AddSprite(go, MapEditorArt::Frame, 460, 280, kPanelColor, 1);
        CenteredLabel(go, "保存地图", 26, 300, 40, Color::White(), 2)
            ->transform()
            ->SetLocalPosition({0, 100, 0});
        auto* pop = go->AddComponent<SavePop>();
        TextLine(go, "mainTitle", {-200, 40, 0}, "地图ID", 20, 120, 36, Color::White(), 2, UIWidget::Left);
        pop->mainLevelInput = AddInput(go, "mainLevelInput", {60, 40, 0}, 220);
        TextLine(go, "secondTitle", {-200, -15, 0}, "副ID", 20, 120, 36, Color::White(), 2, UIWidget::Left);
        pop->secondLevelInput = AddInput(go, "secondLevelInput", {60, -15, 0}, 220);
        pop->cancelBtn = AddButton(go, "cancelBtn", {-100, -95, 0}, "取消");
        pop->sureBtn = AddButton(go, "sureBtn", {100, -95, 0}, "确定");
        scene.savePop = pop;
    }
    {
        GameObject* go = Window(popRoot, "AddWallPop");
        AddSprite(go, MapEditorArt::Frame, 460, 280, kPanelColor, 1);
        CenteredLabel(go, "行列数量", 26, 300, 40, Color::White(), 2)
            ->transform()
            ->SetLocalPosition({0, 100, 0});
        auto* pop = go->AddComponent<AddWallPop>();
        TextLine(go, "rowTitle", {-200, 40, 0}, "行数", 20, 120, 36, Color::White(), 2, UIWidget::Left);
        // Despite the field names, which match those of SavePop, this input takes the number of
        // rows and secondLevelInput the number of columns, as the captions beside them say.
        pop->mainLevelInput = AddInput(go, "mainLevelInput", {60, 40, 0}, 220);
        TextLine(go, "colTitle", {-200, -15, 0}, "列数", 20, 120, 36, Color::White(), 2, UIWidget::Left);
        pop->secondLevelInput = AddInput(go, "secondLevelInput", {60, -15, 0}, 220);
        pop->cancelBtn = AddButton(go, "cancelBtn", {-100, -95, 0}, "取消");
        pop->sureBtn = AddButton(go, "sureBtn", {100, -95, 0}, "确定");
    }
}

Toast* BuildToast(GameObject* toastRoot, int screenHeight) {
    GameObject* go = Window(toastRoot, "Toast");
    // A quarter of the screen height above the centre: at a height of 900 the toast starts at y
    // 225 and rises to 285 while it fades from 1 to 0.2, both within 2.5 seconds.
    const float y = static_cast<float>(screenHeight) * 0.25f;
    AddSprite(go, MapEditorArt::Frame, 720, 56, {0.1f, 0.1f, 0.1f, 0.9f}, 1);
    auto* toast = go->AddComponent<Toast>();
    toast->mTextToast = CenteredLabel(go, "", 22, 700, 56, Color::White(), 2);
    auto* move = go->AddComponent<TweenPosition>();
    move->from = {0, y, 0};
    move->to = {0, y + 60, 0};
    move->duration = 2.5f;
    // Both tweens stay disabled until a message is shown; otherwise the toast would move and fade
    // without one. Toast holds pointers to them for that purpose.
    move->SetEnabled(false);
    auto* fade = go->AddComponent<TweenAlpha>();
    fade->from = 1;
    fade->to = 0.2f;
    fade->duration = 2.5f;
    fade->SetEnabled(false);
    toast->mTweenPosition = move;
    toast->mTweenAlpha = fade;
    go->transform()->SetLocalPosition({0, y, 0});
    return toast;
}

// A palette row: the toggle (its frame shows the colour, its checkmark "mark" does not),
// the row's text, and with a swatch a coloured square with a number at the row's end.
PaletteRows::RowMaker PaletteRow(int group, bool swatch) {
    // The returned function makes one row per call and holds its settings by value. Rows of one
    // palette share a toggle group, so choosing one releases the other.
    return [group, swatch](Transform* container) {
        GameObject* row = Child(container->gameObject(), "row");
        GameObject* toggleGo = Child(row, "toggle", {14, 0, 0});
        AddSprite(toggleGo, MapEditorArt::Frame, 26, 26, Color::White(), 5);
        // The black mark sits at depth 6 over the frame at 5, so the frame can take the row's
        // colour without hiding whether the row is chosen.
        auto* mark = AddSprite(Child(toggleGo, "mark"), MapEditorArt::Square, 12, 12, Color::Black(), 6);
        auto* toggle = toggleGo->AddComponent<UIToggle>();
        toggle->group = group;
        toggle->SetCheckmark(mark);
        TextLine(row, "label", {36, 0, 0}, "", 18, 170, 28, Color::White(), 6, UIWidget::Left);
        if (swatch) {
            GameObject* sw = Child(row, "swatch", {240, 0, 0});
            AddSprite(sw, MapEditorArt::Square, 44, 26, Color::White(), 5);
            CenteredLabel(sw, "", 16, 44, 26, Color::Black(), 6);
        }
        return row;
    };
}

// A palette: its rows in a clipped, vertically scrolling view from pos down to bottom
// (panel coordinates), with a scroll bar at the panel's right edge. The wheel or a drag
// over a row, or over the panel's free space, scrolls the rows.
PaletteRows Palette(GameObject* panel, Vector3 pos, float bottom, int panelWidth, int group, bool swatch,
                    Ref<UIScrollView>* sv) {
    constexpr float kRowHeight = 34;
    constexpr int kBarWidth = 14;
    // Rows are centred on their position, so the first one reaches half a row, 17 units, above the
    // view's origin. The clip rectangle and the scroll bar start at that height to show it whole.
    const float top = kRowHeight / 2;
    // At a screen height of 900 the panel is 800 high and bottom is -788; rows starting at -80
    // then get a view 708 high, about 20 rows. The lower limit of one row keeps the clip rectangle
    // from becoming empty or negative.
    const float height = std::max(kRowHeight, pos.y - bottom);
    const float width = static_cast<float>(panelWidth - kBarWidth - 8);
    GameObject* scroll = Child(panel, "scrollView", pos);
    // The rectangle is given as centre and size, which is why half the height is subtracted from
    // the top edge.
    WidgetKit::ClipPanel(scroll, 2, {width / 2, top - height / 2, width, height});
    auto* view = scroll->AddComponent<UIScrollView>();
    view->movement = UIScrollView::Movement::Vertical;
    // Uses the row height as the wheel factor, so scrolling is scaled to rows.
    view->scrollWheelFactor = kRowHeight;
    GameObject* container = Child(scroll, "toggleContent");
    auto* grid = container->AddComponent<UIGrid>();
    grid->cellWidth = 280;
    grid->cellHeight = kRowHeight;
    grid->maxPerLine = 1;
    PaletteRows rows;
    rows.container = container;
    PaletteRows::RowMaker makeRow = PaletteRow(group, swatch);
    // Wraps the plain maker so that rows added later get the scroll handling too. The test below
    // goes by child name, so "toggle" and "swatch" must match the names PaletteRow gives.
    rows.makeRow = [makeRow](Transform* parent) {
        GameObject* row = makeRow(parent);
        // The row's clickable parts hand the wheel and drags on to the scroll view.
        for (const auto& part : row->Children())
            if (part->Name() == "toggle" || part->Name() == "swatch")
                part->AddComponent<UIDragScrollView>();
        return row;
    };
    // Makes sure a first row exists from the start.
    rows.AddUntil(1);
    const WidgetKit::Look track = BarLook(kBarTrack, 3), handle = BarLook(kBarHandle, 4);
    // Top and height equal those of the clip rectangle, so the bar runs exactly beside the visible
    // rows. In a 300-wide panel it starts at x 284, clear of the 278-wide view.
    UIScrollBar* bar = WidgetKit::ScrollBar(
        panel, "scrollBar", {static_cast<float>(panelWidth - kBarWidth - 2), pos.y + top, 0}, kBarWidth,
        static_cast<int>(height), track, handle, {static_cast<float>(kBarWidth), height},
        UIProgressBar::FillDirection::BottomToTop, UIWidget::TopLeft);
    view->SetVerticalScrollBar(bar);
    auto* panelWheel = panel->AddComponent<UIDragScrollView>();
    // The panel is the parent of the scroll view and not inside it, so it has to be told which
    // view to scroll; the parts of a row lie below the view.
    panelWheel->SetScrollView(view);
    // The output is optional: the land and fixed-point panels pass null because they keep no
    // reference to their view.
    if (sv)
        *sv = view;
    return rows;
}

// The object sits at the panel's top-left corner, so its children use positive x and negative y.
// It starts hidden.
GameObject* Panel(GameObject* viewGo, const char* name, const char* title, Vector3 at, int w, int h) {
    GameObject* panel = Child(viewGo, name, at);
    AddSprite(panel, MapEditorArt::Square, w, h, kPanelColor, 0, UIWidget::TopLeft);
    Label(Child(panel, "title", {12, -8, 0}), title, 22, 200, 30, Color::White(), 2, UIWidget::TopLeft);
    panel->SetActive(false);
    return panel;
}

// Builds all five tool panels at the same spot, which works because each starts hidden and one is
// shown at a time. The palettes use toggle groups 11 to 15, one each, so a choice in one leaves
// the others alone; a new palette needs a number of its own, and 21 belongs to the brush sizes.
void BuildPanels(MapEditorView& view, GameObject* viewGo, Vector3 at, int w, int h) {
    const Vector3 rowsAt{0, -80, 0};
    // Panel coordinates fall from 0 at the top to -h, so this leaves 12 units free above the lower
    // edge.
    const float bottom = static_cast<float>(-h + 12);
    {
        GameObject* panel = Panel(viewGo, "landContent", "地形", at, w, h);
        auto* node = panel->AddComponent<LandSelectNode>();
        node->cleanButton = AddButton(panel, "cleanButton", {220, -24, 0}, "清除", 100, 32);
        node->toggleContent = Palette(panel, rowsAt, bottom, w, 11, false, nullptr);
        view.landContent = panel;
    }
    {
        GameObject* panel = Panel(viewGo, "regionContent", "区域", at, w, h);
        auto* node = panel->AddComponent<RegionSelectNode>();
        node->cleanButton = AddButton(panel, "cleanButton", {220, -24, 0}, "清除", 100, 32);
        node->addButton = AddButton(panel, "addButton", {110, -24, 0}, "添加", 100, 32);
        node->toggleContent = Palette(panel, rowsAt, bottom, w, 12, true, &node->sv);
        view.regionContent = panel;
    }
    {
        GameObject* panel = Panel(viewGo, "fixedPointContent", "定点", at, w, h);
        auto* node = panel->AddComponent<FixedPointNode>();
        node->cleanButton = AddButton(panel, "cleanButton", {220, -24, 0}, "清除", 100, 32);
        node->gridPosLabel = Label(Child(panel, "gridPosLabel", {12, -56, 0}), "", 18, 270, 26,
                                   Color::White(), 2, UIWidget::Left);
        Label(Child(panel, "idTitle", {12, -92, 0}), "ID", 18, 60, 30, Color::White(), 2, UIWidget::Left);
        node->idInput = AddInput(panel, "idInput", {170, -92, 0}, 200);
        Label(Child(panel, "extraTitle", {12, -132, 0}), "附加", 18, 60, 30, Color::White(), 2,
              UIWidget::Left);
        node->extraInput = AddInput(panel, "extraInput", {170, -132, 0}, 200);
        // Starts at -180 instead of -80, since the position label and the two inputs fill the
        // space above.
        node->toggleContent = Palette(panel, {0, -180, 0}, bottom, w, 13, false, nullptr);
        view.fixedPointContent = panel;
    }
    const char* names[] = {"areaContent", "treasureContent"};
    const char* titles[] = {"面积", "宝藏"};
    for (int i = 0; i < 2; ++i) {
        GameObject* panel = Panel(viewGo, names[i], titles[i], at, w, h);
        // TreasureNode derives from AreaSelectNode, so one pointer type serves both panels and the
        // shared fields are filled by the same lines.
        AreaSelectNode* node =
            i == 0 ? panel->AddComponent<AreaSelectNode>() : panel->AddComponent<TreasureNode>();
        node->cleanButton = AddButton(panel, "cleanButton", {220, -24, 0}, "清除", 100, 32);
        node->addButton = AddButton(panel, "addButton", {110, -24, 0}, "添加", 100, 32);
        node->toggleContent = Palette(panel, rowsAt, bottom, w, 14 + i, true, &node->sv);
        (i == 0 ? view.areaContent : view.treasureContent) = panel;
    }
}

// The region popup: one row per random-content kind, each with its count, the number of
// candidates and a line per candidate.
void BuildRegionPop(GameObject* popRoot) {
    GameObject* go = Window(popRoot, "RegionPop");
    AddSprite(go, MapEditorArt::Frame, 1000, 640, kPanelColor, 1);
    auto* pop = go->AddComponent<RegionPop>();
    pop->titleLabel = CenteredLabel(go, "", 26, 300, 40, Color::White(), 2);
    pop->titleLabel->transform()->SetLocalPosition({0, 290, 0});
    GameObject* content = Child(go, "regionRandomContent", {-480, 240, 0});
    pop->regionRandomContent = content;
    // Rows are 72 apart, from y 240 down to -192 in the window, which leaves room for the buttons
    // at -285.
    for (int k = 0; k < 7; ++k) {
        GameObject* rowGo = Child(content, "RegionRandom" + std::to_string(k), {0, -72.0f * k, 0});
        auto* row = rowGo->AddComponent<RegionRandom>();
        row->nameLabel = Label(Child(rowGo, "nameLabel"), "", 18, 90, 30, Color::White(), 2, UIWidget::Left);
        Label(Child(rowGo, "countTitle", {90, 0, 0}), "数量", 16, 40, 30, Color::White(), 2, UIWidget::Left);
        row->countInput = AddInput(rowGo, "countInput", {170, 0, 0}, 70);
        Label(Child(rowGo, "typeTitle", {215, 0, 0}), "种类", 16, 40, 30, Color::White(), 2, UIWidget::Left);
        row->typeCountInput = AddInput(rowGo, "typeCountInput", {295, 0, 0}, 70);
        GameObject* lines = Child(rowGo, "typeContent", {340, 0, 0});
        auto* grid = lines->AddComponent<UIGrid>();
        // Three cells of 210 starting at x -140 end at 490, just inside the 1000-wide frame. Two
        // lines of 36 fill the row pitch of 72, so six candidates fit before the next kind's row
        // begins.
        grid->cellWidth = 210;
        grid->cellHeight = 36;
        grid->maxPerLine = 3;
        row->typeContent.container = lines;
        row->typeContent.makeRow = [](Transform* container) {
            GameObject* line = Child(container->gameObject(), "typeOne");
            Label(Child(line, "name"), "", 14, 50, 30, Color::White(), 2, UIWidget::Left);
            // Neither input is stored in a field, so the child names are what tells the
            // candidate's id from its probability. Keep them in step with the code that reads the
            // line.
            AddInput(line, "idInput", {85, 0, 0}, 70);
            AddInput(line, "probabilityInput", {165, 0, 0}, 70);
            return line;
        };
        row->typeContent.AddUntil(1);
        // The line made above stays hidden until there is a candidate to show in it.
        row->typeContent.Row(0)->SetActive(false);
    }
    pop->cancelButton = AddButton(go, "cancelButton", {-100, -285, 0}, "取消");
    pop->sureButton = AddButton(go, "sureButton", {100, -285, 0}, "确定");
}

} // namespace

MapEditorScene MapEditorScene::Build(int screenWidth, int screenHeight) {
    MapEditorScene scene;
    scene.ui = UIRoot::Create("MapEditorRoot");
    // One UI unit per screen pixel: the tools lay out for the desktop window they are in.
    scene.ui.uiRoot->manualWidth = 1;
    scene.ui.uiRoot->manualHeight = screenHeight;
    // Has to follow the two assignments, as the scale is computed from them; the widgets below are
    // laid out in the resulting units.
    scene.ui.uiRoot->UpdateScale();
    scene.ui.camera->clearFlags = CameraClearFlags::SolidColor;
    scene.ui.camera->backgroundColor = Color(0.09f, 0.1f, 0.13f, 1);
    GameObject* root = scene.ui.root;

    GameObject* viewRoot = Child(root, "ViewRoot");
    GameObject* popRoot = Child(root, "PopRoot");
    // Depth 10 lifts the popups over the view's own clip panels at 1 and 2, and the toast's 20
    // lifts messages over the popups.
    popRoot->AddComponent<UIPanel>()->SetDepth(10);
    GameObject* toastRoot = Child(root, "ToastRoot");
    toastRoot->AddComponent<UIPanel>()->SetDepth(20);

    // The origin is the centre of the screen: 1600 x 900 gives left -800, right 800, top 450 and
    // bottom -450.
    const float left = -screenWidth / 2.0f, top = screenHeight / 2.0f, bottom = -screenHeight / 2.0f;
    const float right = screenWidth / 2.0f;
    GameObject* viewGo = Window(viewRoot, "MapEditorView");
    auto* view = viewGo->AddComponent<MapEditorView>();
    scene.view = view;

    // Left column: the file buttons, then zoom, grid and the tools.
    struct ButtonSpec {
        // A pointer to member names the view's field each button goes into, so one table drives
        // both layout and wiring. A new tool is one more line in it, which moves the undo row 44
        // units down.
        engine::Ref<GameObject> MapEditorView::*field;
        const char* name;
        const char* text;
    };
    const ButtonSpec buttons[] = {
        {&MapEditorView::createButton, "createButton", "新建地图"},
        {&MapEditorView::openButton, "openButton", "打开地图"},
        {&MapEditorView::openFileButton, "openFileButton", "打开目录"},
        {&MapEditorView::saveButton, "saveButton", "保存地图"},
        {&MapEditorView::enlargeButton, "enlargeButton", "放大"},
        {&MapEditorView::narrowButton, "narrowButton", "缩小"},
        {&MapEditorView::showGridButton, "showGridButton", "网格"},
        {&MapEditorView::landButton, "landButton", "地形"},
        {&MapEditorView::regionButton, "regionButton", "区域"},
        {&MapEditorView::fixedPointButton, "fixedPointButton", "定点"},
        {&MapEditorView::areaButton, "areaButton", "面积"},
        {&MapEditorView::treasureButton, "treasureButton", "宝藏"},
        {&MapEditorView::workButton, "workButton", "行走"},
    };
    AddSprite(Child(viewGo, "LeftBack", {left, bottom, 0}), MapEditorArt::Square, 160, screenHeight,
              kPanelColor, 0, UIWidget::BottomLeft);
    // Thirteen buttons 44 apart put the undo row at top - 602. Its lower edge at top - 620 stays
    // clear of the position label, which reaches up to bottom + 82, from a screen height of 702
    // on.
    float y = top - 30;
    for (const ButtonSpec& b : buttons) {
        view->*(b.field) = AddButton(viewGo, b.name, {left + 80, y, 0}, b.text)->gameObject();
        y -= 44;
    }
    // Undo and redo share one row under the tools.
    view->undoButton = AddButton(viewGo, "undoButton", {left + 45, y, 0}, "撤销", 68)->gameObject();
    view->redoButton = AddButton(viewGo, "redoButton", {left + 115, y, 0}, "重做", 68)->gameObject();
    view->posLabel = Label(Child(viewGo, "posLabel", {left + 8, bottom + 12, 0}), "", 15, 150, 70,
                           Color::White(), 6, UIWidget::BottomLeft);

    // The viewport: a clipping panel at its bottom-left corner, holding the picture, the
    // grid overlay, the five item layers, the fixed-point marker and the walking figure.
    const int rightColumn = 300;
    // The 64 units below hold the horizontal scroll bar (bottom + 40 to 56) and the status line
    // (bottom + 8 to 32); 20 units separate the viewport from the left column.
    const float vx = left + 180, vy = bottom + 64;
    // On 1600 x 900 this gives vx -620, vw 1080 and vh 786. The viewport then ends at x 460, the
    // vertical bar takes 466 to 482 and the tool panels begin at 490. The layout presumes a window
    // wider than 520 and higher than 114, below which the sizes are no longer positive.
    const int vw = static_cast<int>(right - vx) - rightColumn - 40;
    const int vh = static_cast<int>(top - vy) - 50;
    GameObject* content = Child(viewGo, "mapContent", {vx, vy, 0});
    WidgetKit::ClipPanel(content, 1, {vw / 2.0f, vh / 2.0f, static_cast<float>(vw), static_cast<float>(vh)});
    // The dark backdrop lies at -10, under the picture at -5 and the grid at -4. It belongs to the
    // clip panel itself and not to posScaleContent, so it stays put when the map moves.
    view->mapContent =
        AddSprite(content, MapEditorArt::Square, vw, vh, {0.05f, 0.06f, 0.08f, 1}, -10, UIWidget::BottomLeft);
    // Parent of all that belongs to the map, so moving or scaling this one object keeps picture,
    // grid, items, marker and figure aligned.
    GameObject* scale = Child(content, "posScaleContent");
    view->posScaleContent = scale;
    auto* bg = Child(scale, "bgTexture")->AddComponent<UITexture>();
    bg->SetPivot(UIWidget::BottomLeft);
    // Without a map there is no picture, so both textures start at zero size and show nothing
    // until they are given dimensions.
    bg->SetDimensions(0, 0);
    bg->SetDepth(-5);
    view->bgTexture = bg;
    auto* gridLine = Child(scale, "gridLine")->AddComponent<UITexture>();
    gridLine->SetPivot(UIWidget::BottomLeft);
    // The tile repeats across the texture's area, so a single small picture covers a map of any
    // size.
    gridLine->SetMainTexture(MapEditorArt::GridLineTile());
    gridLine->SetDimensions(0, 0);
    gridLine->SetDepth(-4);
    view->gridLine = gridLine;
    view->LandParent = Child(scale, "LandParent");
    view->RegionParent = Child(scale, "RegionParent");
    view->FixParent = Child(scale, "FixParent");
    view->AreaParent = Child(scale, "AreaParent");
    view->TreasureParent = Child(scale, "TreasureParent");
    auto* blink =
        AddSprite(Child(scale, "blinkSprite"), MapEditorArt::Cell, 60, 30, {1, 1, 0.2f, 0.6f}, 7000);
    blink->gameObject()->SetActive(false);
    view->blinkSprite = blink;
    GameObject* player = Child(scale, "mapPlayer");
    // The bottom pivot makes the object's position the point where the figure stands, so it can be
    // placed on a cell without an offset.
    AddSprite(player, "idle_down_1", 24, 32, Color::White(), 7001, UIWidget::Bottom);
    auto* walker = player->AddComponent<MapPlayer>();
    walker->playAnimation = player->AddComponent<UISpriteAnimation>();
    walker->playAnimation->framesPerSecond = 8;
    // The prefix selects the frames to play; for idle_down_ the atlas holds just one, so the
    // figure stands still.
    walker->playAnimation->SetNamePrefix("idle_down_");
    walker->playerTweenPosition = player->AddComponent<TweenPosition>();
    walker->playerTweenPosition->SetEnabled(false);
    player->SetActive(false);
    view->mapPlayer = player;
    GameObject* pool = Child(viewGo, "PoolParent");
    // Items parked under an inactive parent are not drawn, whatever their own state.
    pool->SetActive(false);
    view->PoolParent = pool;
    // The type numbers follow the order of the layer toggles, 1 for land to 5 for treasure.
    // Region, area and treasure items carry a number, land and fixed points do not.
    view->landItem = ItemTemplate(1, false);
    view->regionItem = ItemTemplate(2, true);
    view->fixItem = ItemTemplate(3, false);
    view->areaItem = ItemTemplate(4, true);
    view->treasureItem = ItemTemplate(5, true);

    // Scroll bars below and right of the viewport.
    auto scrollBar = [&](const char* name, Vector3 pos, int w, int h, bool vertical) {
        const WidgetKit::Look track = BarLook(kBarTrack, 2), handle = BarLook(kBarHandle, 3);
        UIScrollBar* bar = WidgetKit::ScrollBar(
            viewGo, name, pos, w, h, track, handle, {static_cast<float>(w), static_cast<float>(h)},
            vertical ? UIProgressBar::FillDirection::BottomToTop : UIProgressBar::FillDirection::LeftToRight,
            UIWidget::BottomLeft);
        // A provisional handle of one fifth of the track, until the real ratio of viewport to map
        // is known.
        bar->SetBarSize(0.2f);
        return bar;
    };
    view->horizontalScrollBar = scrollBar("horizontalScrollBar", {vx, vy - 24, 0}, vw, 16, false);
    view->verticalScrollBar = scrollBar("verticalScrollBar", {vx + vw + 6, vy, 0}, 16, vh, true);
    // The bar fills from bottom to top, so 0 is the lower end, in keeping with the map content,
    // whose origin is its bottom-left corner.
    view->verticalScrollBar->SetValueWithoutNotify(0);
    // The status bar under the horizontal bar.
    view->statusLabel = Label(Child(viewGo, "statusLabel", {vx, bottom + 8, 0}), "", 16, vw + 22, 24,
                              Color::White(), 6, UIWidget::BottomLeft);
    view->statusLabel->SetOverflow(UILabel::Overflow::ClampContent);

    // Layer toggles above the viewport.
    GameObject* toggles = Child(viewGo, "toggleContent", {vx + 14, top - 24, 0});
    view->toggleContent = toggles;
    // The three arrays of fields, texts and positions go by the same index, so a layer must hold
    // the same place in each.
    Ref<UIToggle>* toggleFields[] = {&view->toggle1, &view->toggle2, &view->toggle3, &view->toggle4,
                                     &view->toggle5};
    const char* toggleTexts[] = {"地形", "区域", "定点", "面积", "宝藏"};
    for (int i = 0; i < 5; ++i)
        *toggleFields[i] =
            AddToggle(toggles, "toggle" + std::to_string(i + 1), {110.0f * i, 0, 0}, toggleTexts[i]);

    // The brush bar above the tool panels: sizes 1, 3 and 5 (exclusive) and fill.
    GameObject* brushes = Child(viewGo, "brushContent", {right - rightColumn - 10, top - 25, 0});
    view->brushContent = brushes;
    TextLine(brushes, "brushTitle", {0, 0, 0}, "笔刷", 18, 50, 26, Color::White(), 6, UIWidget::Left);
    Ref<UIToggle>* brushFields[] = {&view->brush1Toggle, &view->brush3Toggle, &view->brush5Toggle,
                                    &view->fillToggle};
    const char* brushTexts[] = {"1", "3", "5", "填充"};
    const char* brushNames[] = {"brush1", "brush3", "brush5", "fill"};
    for (int i = 0; i < 4; ++i) {
        // Gives x 62, 114 and 166 for the sizes and 228 for fill, whose extra 10 units set it
        // apart as a separate switch.
        UIToggle* t = AddToggle(brushes, brushNames[i], {62.0f + 52.0f * i + (i == 3 ? 10.0f : 0.0f), 0, 0},
                                brushTexts[i]);
        // Only size 1 starts on. The state is set while the toggle belongs to no group yet;
        // joining group 21 afterwards makes the sizes exclusive and keeps one of them chosen. Fill
        // joins no group, so it can be combined with any size.
        t->Set(i == 0, false);
        if (i < 3) {
            t->group = 21;
            t->optionCanBeNone = false;
        }
        *brushFields[i] = t;
    }

    // The tool panels, right of the viewport; one is shown with its tool.
    BuildPanels(*view, viewGo, {right - rightColumn - 10, top - 50, 0}, rightColumn, screenHeight - 100);

    BuildPops(scene, popRoot);
    BuildRegionPop(popRoot);
    scene.toast = BuildToast(toastRoot, screenHeight);

    // The window manager registers the windows of its layers when it wakes.
    GameObject* managerGo = GameObject::Create("UIManager", root->transform());
    // Inactive while its three layer fields are filled: waking earlier would find them unset. The
    // windows must all be in place before it is switched on, so new ones belong above this point.
    managerGo->SetActive(false);
    scene.manager = managerGo->AddComponent<UIManager>();
    scene.manager->mViewTrans = viewRoot->transform();
    scene.manager->mPopTrans = popRoot->transform();
    scene.manager->mToastTrans = toastRoot->transform();
    managerGo->SetActive(true);
    // Opened last, when every field of the view has been assigned, since opening it activates the
    // object.
    scene.manager->OpenUI<MapEditorView>();
    return scene;
}

} // namespace Map
