/*
 * Builds the widget gallery as a tree of objects under one UI root and returns handles to the
 * parts that callers want to reach. The pictures come from an atlas painted in memory, so no image
 * file is loaded. Small helpers over WidgetKit fix the gallery's common sizes and looks, and
 * BuildGallery places the widgets from top to bottom and joins them with callbacks that hold plain
 * widget pointers. Two local components add behaviour: one reports where a dragged item was
 * dropped, the other feeds moving frames to a video player. Several steps depend on order, above
 * all the waking of the debug console at the end.
 */
#include "GalleryScene.h"

#include "ui/DebugMessage.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/VideoPlayer.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIButton.h"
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
#include "engine/ui/UISprite.h"
#include "engine/ui/UISpriteAnimation.h"
#include "engine/ui/UITable.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWrapContent.h"
#include "engine/ui/WidgetKit.h"

#include <fmt/format.h>

#include <cmath>

using namespace engine;

namespace gallery {
namespace {

// A small atlas drawn in code: a plain square, a round dot, a framed box and a tick.
std::shared_ptr<UIAtlas> MakeAtlas() {
    // The 64 x 64 texture is split into quarters: square top left in pixel order, dot at (32, 0),
    // frame at (0, 32) and tick at (32, 32). The sprite rectangles below must follow these
    // positions.
    auto tex = std::make_shared<Texture2D>(64, 64, "GalleryAtlas");
    // The square's white runs past its rectangle so bilinear sampling at its edge stays white.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            tex->SetPixel(x, y, Color::White());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // 15.5 is the middle of pixels 0 to 31, so the dot is symmetric.
            const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
            // Alpha falls from 1 to 0 over the last pixel of a radius of 16, which smooths the
            // rim. At pixel (0, 15) the distance is about 15.51 and alpha about 0.49; in the
            // corners it is clamped to 0.
            const float a = Mathf::Clamp01(16.0f - std::sqrt(dx * dx + dy * dy));
            tex->SetPixel(32 + x, y, {1, 1, 1, a});
        }
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool edge = x < 3 || y < 3 || x >= 21 || y >= 21;
            tex->SetPixel(x, 32 + y, edge ? Color(1, 1, 1, 1) : Color(0.85f, 0.85f, 0.85f, 1));
        }
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // Two strokes that meet at (10, 18): one runs from (4, 12) to it, the other from it to
            // (21, 7). The tolerance of 2 gives them their thickness.
            const bool tick = (std::abs((x - 4) - (y - 12)) <= 2 && x >= 4 && x <= 10) ||
                              (std::abs((x - 10) + (y - 18)) <= 2 && x >= 10 && x <= 21);
            tex->SetPixel(32 + x, 32 + y, tick ? Color::White() : Color::Clear());
        }
    auto atlas = std::make_shared<UIAtlas>(tex);
    // Inset by 2 pixels within the 12 x 12 white area, which leaves white on every side of the
    // rectangle.
    atlas->AddSprite({"square", 2, 2, 8, 8});
    atlas->AddSprite({"dot", 32, 0, 32, 32});
    // The borders of 6 contain the whole 3 pixel line, so slicing stretches only the even grey
    // middle and the line keeps its width.
    atlas->AddSprite({"frame", 0, 32, 24, 24, 6, 6, 6, 6});
    atlas->AddSprite({"tick", 32, 32, 24, 24});
    // Frames of a sprite animation, drawn from the pictures above.
    atlas->AddSprite({"anim_1", 32, 0, 32, 32});
    // These names only alias rectangles used above. They share the prefix that the sprite
    // animation in BuildGallery selects by, so another sprite starting with "anim_" would join the
    // cycle.
    atlas->AddSprite({"anim_2", 0, 32, 24, 24});
    atlas->AddSprite({"anim_3", 32, 32, 24, 24});
    return atlas;
}

using WidgetKit::Child;

// The gallery's labels are one line high for their font size.
UILabel* AddLabel(GameObject* parent, const std::string& name, Vector3 pos, const std::string& text, int size,
                  int width, Color color = Color::White(), int depth = 10) {
    // A font size of 24 gives a box 36 high. Callers that need a taller box set the height
    // afterwards, as the popup and console labels do.
    return WidgetKit::Label(Child(parent, name, pos), text, size, width, size + 12, color, depth);
}

// A sprite of the gallery's atlas; the frame is drawn sliced so it keeps its border.
UISprite* AddSprite(GameObject* go, const std::shared_ptr<UIAtlas>& atlas, const std::string& sprite, int w,
                    int h, Color color, int depth) {
    // The choice goes by the sprite's name: "frame" is the one sprite here registered with
    // borders. The "anim_2" alias shows the same pixels but has no borders, so it is drawn simple.
    return WidgetKit::Sprite(go, atlas, sprite, w, h, color, depth, UIWidget::Center,
                             sprite == "frame" ? UISprite::Type::Sliced : UISprite::Type::Simple);
}

// The bordered background shared by the buttons, the input field and the toggles, which differ
// only in colour and depth.
WidgetKit::Look Framed(const std::shared_ptr<UIAtlas>& atlas, Color color, int depth) {
    return {
        .atlas = atlas, .sprite = "frame", .type = UISprite::Type::Sliced, .color = color, .depth = depth};
}

// All gallery buttons are 150 x 56 with black text one depth above their frame. The click handler
// is left to the caller.
UIButton* AddButton(GameObject* parent, const std::shared_ptr<UIAtlas>& atlas, const std::string& name,
                    Vector3 pos, const std::string& text, Color color) {
    return WidgetKit::Button(parent, name, pos, text, 150, 56, Framed(atlas, color, 5),
                             {.fontSize = 26, .color = Color::Black(), .depth = 6, .inset = 10});
}

// Reports where it was dropped on the gallery's result label.
class GalleryDragItem : public UIDragDropItem {
public:
    // Set by BuildGallery once the label exists; while it is null a drop is handled but not
    // reported.
    UILabel* result = nullptr;

protected:
    void OnDragDropRelease(GameObject* surface) override {
        // The base class finishes its own release handling first; the report only adds to it. A
        // null surface means that the item was let go over nothing, and the label then says so.
        UIDragDropItem::OnDragDropRelease(surface);
        if (result)
            result->SetText(surface ? "放在了：" + surface->Name() : "没有放到目标上");
    }
};

// Stands in for a live stream: every frame it hands the player a new picture and shows
// the player's texture on the raw image, as the video surfaces of the client do.
class GalleryVideoFeed : public Behaviour {
public:
    static constexpr int kWidth = 64, kHeight = 48;
    // Both pointers must be set before Update does anything, and neither is owned here.
    VideoPlayer* player = nullptr;
    UITexture* image = nullptr;

    void Update() override {
        // The frame counter does not advance while the player is not playing, so the bar goes on
        // from the same column afterwards.
        if (!player || !image || !player->IsPlaying())
            return;
        // A new buffer is needed every time because the previous one was moved into PushFrame. It
        // holds 64 * 48 * 4 = 12288 bytes.
        std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        // Frame 0 puts the bar at column 10, frame 53 at 63 and frame 54 back at 0. Tests can work
        // out the column from the frame number, so the start value and step should stay in line
        // with the note in GalleryScene.h.
        const int bar = static_cast<int>((m_frame++ + 10) % kWidth);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Four bytes per pixel, row after row: the pixel at (1, 1) starts at byte (64 + 1)
                // * 4 = 260.
                uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
                // Two columns on each side make the bar 5 wide. It does not wrap around: centred
                // on column 0 it shows only columns 0 to 2.
                const bool lit = std::abs(x - bar) <= 2;
                p[0] = lit ? 255 : 30;
                p[1] = lit ? 255 : 60;
                p[2] = lit ? 255 : 200;
                p[3] = 255;
            }
        player->PushFrame(kWidth, kHeight, std::move(rgba));
        // The texture is fetched after the push and may still be null, in which case the image
        // keeps what it had.
        if (const auto& tex = player->GetTexture())
            image->SetMainTexture(tex);
    }

private:
    uint64_t m_frame = 0;
};

} // namespace

// Positions are relative to the parent, with the origin in the middle and y upwards, so the 720 x
// 1280 reference spans -360 to 360 and -640 to 640. The returned struct holds plain pointers to
// objects in the scene; they are usable only as long as those objects live.
Gallery BuildGallery() {
    Gallery g;
    g.ui = UIRoot::Create("Gallery Root");
    g.ui.camera->clearFlags = CameraClearFlags::SolidColor;
    g.ui.camera->backgroundColor = {0.11f, 0.13f, 0.17f, 1};
    g.atlas = MakeAtlas();
    GameObject* root = g.ui.root;
    const Color panelBg{0.2f, 0.23f, 0.3f, 1};

    // Title and text samples.
    g.title = AddLabel(root, "Title", {0, 600, 0}, "控件展示 Widget Gallery", 40, 680, {1, 0.85f, 0.3f, 1});
    g.title->SetAlignment(UILabel::Alignment::Center);
    // The two samples are 320 wide and centred at -170 and 170, so they cover -330 to -10 and 10
    // to 330 and leave a gap of 20 between them.
    auto* left = AddLabel(root, "LeftLabel", {-170, 540, 0}, "左对齐：你好，世界", 24, 320);
    left->SetAlignment(UILabel::Alignment::Left);
    auto* right =
        AddLabel(root, "RightLabel", {170, 540, 0}, "右对齐：欢迎回来", 24, 320, {0.6f, 0.9f, 1, 1});
    right->SetAlignment(UILabel::Alignment::Right);
    auto* shrink =
        AddLabel(root, "ShrinkLabel", {0, 495, 0},
                 "缩小以适应：这一行文字很长很长，放不下的时候会自动缩小字号", 26, 680, {0.8f, 1, 0.8f, 1});
    // The text is meant to be too long for its 680 units. The limit of one line goes with
    // shrinking, so that the text gets smaller instead of breaking.
    shrink->SetOverflow(UILabel::Overflow::ShrinkContent);
    shrink->SetMaxLineCount(1);

    // Sprites: simple, sliced, filled horizontally and radially.
    GameObject* sprites = Child(root, "Sprites", {0, 400, 0});
    AddSprite(Child(sprites, "Simple", {-290, 0, 0}), g.atlas, "dot", 80, 80, {1, 0.4f, 0.4f, 1}, 2);
    AddSprite(Child(sprites, "Sliced", {-170, 0, 0}), g.atlas, "frame", 120, 80, {0.5f, 0.8f, 1, 1}, 2);
    GameObject* barGo = Child(sprites, "FilledBar", {60, 0, 0});
    AddSprite(barGo, g.atlas, "square", 260, 40, {0.25f, 0.25f, 0.3f, 1}, 1);
    // The fill has the same size and centre as its track and lies one depth above it, so the track
    // shows only where the fill ends. At 0.65 that is 169 of 260 units.
    g.filledBar =
        AddSprite(Child(barGo, "Fill", {0, 0, 0}), g.atlas, "square", 260, 40, {0.2f, 0.85f, 0.4f, 1}, 2);
    g.filledBar->SetType(UISprite::Type::Filled);
    g.filledBar->SetFillAmount(0.65f);
    g.radialFill =
        AddSprite(Child(sprites, "Radial", {280, 0, 0}), g.atlas, "square", 80, 80, {1, 0.7f, 0.2f, 1}, 2);
    g.radialFill->SetType(UISprite::Type::Filled);
    g.radialFill->SetFillDirection(UISprite::FillDirection::Radial360);
    g.radialFill->SetFillAmount(0.4f);
    // The percentage is fixed text, not read from the sprite, so it has to change together with
    // the fill amount above.
    AddLabel(sprites, "FillLabel", {60, -40, 0}, "填充 65%", 20, 260)
        ->SetAlignment(UILabel::Alignment::Center);

    // Texture from pixels (a gradient), standing in for a loaded picture.
    auto gradient = std::make_shared<Texture2D>(64, 64, "Gradient");
    // Hue runs along x from 0 to 63/64, and brightness falls along y from 1 to about 0.51. The
    // float divisors matter, since integer division would give 0 throughout.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            gradient->SetPixel(x, y, Color::HSVToRGB(static_cast<float>(x) / 64.0f, 0.7f, 1.0f - y / 128.0f));
    g.picture = Child(root, "Picture", {-270, 270, 0})->AddComponent<UITexture>();
    g.picture->SetMainTexture(gradient);
    g.picture->SetDimensions(140, 100);
    g.picture->SetDepth(2);

    // A raw image fed by a video player, a new frame every frame.
    GameObject* videoGo = Child(root, "Video", {285, 270, 0});
    g.video = videoGo->AddComponent<UITexture>();
    // Twice the size of the 64 x 48 frames, which keeps their proportions.
    g.video->SetDimensions(128, 96);
    g.video->SetDepth(2);
    g.videoPlayer = videoGo->AddComponent<VideoPlayer>();
    auto* feed = videoGo->AddComponent<GalleryVideoFeed>();
    // The feed stays idle until both of these are set; the player and the image sit on the same
    // object as the feed.
    feed->player = g.videoPlayer;
    feed->image = g.video;

    // Buttons with a click counter.
    g.okButton = AddButton(root, g.atlas, "OkButton", {-60, 290, 0}, "确定", {0.4f, 0.9f, 0.5f, 1});
    AddButton(root, g.atlas, "CancelButton", {120, 290, 0}, "取消", {1, 0.55f, 0.5f, 1});
    g.clickCount = AddLabel(root, "ClickCount", {30, 235, 0}, "点击次数：0", 22, 300);
    g.clickCount->SetAlignment(UILabel::Alignment::Center);
    // The counter is shared with the handler, which keeps it alive after this function returns. A
    // plain local captured by reference would dangle.
    auto clicks = std::make_shared<int>(0);
    UILabel* countLabel = g.clickCount;
    // The handler captures the label's pointer and not g, because g is a local returned by value.
    // The count is raised before it is shown, so the first click reads 1.
    g.okButton->onClick = [clicks, countLabel] {
        countLabel->SetText(fmt::format("点击次数：{}", ++*clicks));
    };

    // Text input.
    g.input =
        WidgetKit::Input(root, "Input", {0, 170, 0}, 600, 56, Framed(g.atlas, {0.9f, 0.9f, 0.95f, 1}, 3),
                         {.fontSize = 26, .color = Color::Black(), .depth = 4, .inset = 30}, "请输入名字");

    // Toggles in one group.
    const char* options[] = {"选项一", "选项二", "选项三"};
    // The bound of 3 must match both the options above and the size of Gallery::toggles. The
    // toggles stand at x = -220, 0 and 220.
    for (int i = 0; i < 3; ++i) {
        const WidgetKit::Look tick{
            .atlas = g.atlas, .sprite = "tick", .color = {0.1f, 0.6f, 0.2f, 1}, .depth = 4};
        g.toggles[i] = WidgetKit::Toggle(root, fmt::format("Toggle{}", i + 1), {-220.0f + 220.0f * i, 100, 0},
                                         44, Framed(g.atlas, Color::White(), 3), tick, 40);
        WidgetKit::TextLine(g.toggles[i]->gameObject(), "Label", {30, 0, 0}, options[i], 24, 120, 36,
                            Color::White(), 10, UIWidget::Left);
        // The group is assigned before the state is set, so each toggle already belongs to it when
        // Set runs. Only the first one starts on.
        g.toggles[i]->group = 1;
        g.toggles[i]->Set(i == 0, false);
    }

    // Popup list.
    GameObject* popupGo = Child(root, "Popup", {-180, 30, 0});
    AddSprite(popupGo, g.atlas, "frame", 240, 50, {0.8f, 0.85f, 1, 1}, 3);
    g.popup = popupGo->AddComponent<UIPopupList>();
    g.popup->items = {"普通", "困难", "地狱"};
    auto* popupLabel = AddLabel(popupGo, "Label", {0, 0, 0}, "", 24, 220, Color::Black(), 4);
    popupLabel->SetVerticalAlignment(UILabel::VerticalAlignment::Middle);
    // Replaces the one-line height of 36 with that of the frame, so the middle alignment refers to
    // the whole box.
    popupLabel->SetHeight(50);
    // The label is created empty and attached before the value is chosen, so the popup has it at
    // hand when SetValue runs. The value is one of the items listed above.
    g.popup->SetLabel(popupLabel);
    g.popup->SetValue("普通");

    // Slider driving a progress bar.
    GameObject* sliderGo = Child(root, "Slider", {150, 40, 0});
    AddSprite(sliderGo, g.atlas, "square", 260, 16, {0.35f, 0.35f, 0.4f, 1}, 3);
    auto* thumb = Child(sliderGo, "Thumb", {0, 0, 0});
    AddSprite(thumb, g.atlas, "dot", 36, 36, Color::White(), 5);
    g.slider = sliderGo->AddComponent<UISlider>();
    g.slider->SetThumb(thumb->transform());
    GameObject* progressGo = Child(root, "Progress", {150, 0, 0});
    AddSprite(progressGo, g.atlas, "square", 260, 20, {0.25f, 0.25f, 0.3f, 1}, 3);
    auto* progressFill =
        AddSprite(Child(progressGo, "Fill", {0, 0, 0}), g.atlas, "square", 260, 20, {0.3f, 0.6f, 1, 1}, 4);
    progressFill->SetType(UISprite::Type::Filled);
    g.progress = progressGo->AddComponent<UIProgressBar>();
    g.progress->SetForeground(progressFill);
    g.progressLabel = AddLabel(root, "ProgressLabel", {150, -35, 0}, "", 20, 260);
    g.progressLabel->SetAlignment(UILabel::Alignment::Center);
    UIProgressBar* progress = g.progress;
    UILabel* progressLabel = g.progressLabel;
    UISlider* slider = g.slider;
    // Assigned before SetValue below, so a change raised by that first call already reaches the
    // bar and its label, which is created empty. The captured pointers belong to the scene and
    // must outlive the slider's use.
    g.slider->onChange = [slider, progress, progressLabel] {
        progress->SetValue(slider->Value());
        // lround goes to the nearest whole number: 0.426 is shown as 43 %, where a plain cast
        // would give 42.
        progressLabel->SetText(
            fmt::format("下载进度 {}%", static_cast<int>(std::lround(slider->Value() * 100))));
    };
    g.slider->SetValue(0.42f);

    // A clipping scroll view with a grid of cells and a vertical scroll bar.
    GameObject* svFrame = Child(root, "ScrollFrame", {-180, -200, 0});
    AddSprite(svFrame, g.atlas, "square", 320, 300, panelBg, 0);
    GameObject* svGo = Child(svFrame, "ScrollView", {0, 0, 0});
    // The clip area of 300 x 280 leaves a rim of 10 units of the 320 x 300 background visible on
    // each side.
    WidgetKit::ClipPanel(svGo, 1, {0, 0, 300, 280}, {4, 4});
    g.scrollView = svGo->AddComponent<UIScrollView>();
    g.scrollView->movement = UIScrollView::Movement::Vertical;
    // With columns 100 apart, a grid starting at x = -100 has its three columns centred at -100, 0
    // and 100, which fills the clip width of 300.
    GameObject* gridGo = Child(svGo, "Grid", {-100, 100, 0});
    auto* grid = gridGo->AddComponent<UIGrid>();
    grid->cellWidth = 100;
    grid->cellHeight = 80;
    grid->maxPerLine = 3;
    // 18 cells at 3 per line make 6 rows of 80, or 480 units against 280 visible, so there is
    // something to scroll. Cells of 90 x 70 leave gaps of 10.
    for (int i = 0; i < 18; ++i) {
        // Two digits keep the order of the names the same as the order of creation: "Cell02" sorts
        // before "Cell10", which "Cell2" would not.
        GameObject* cell = Child(gridGo, fmt::format("Cell{:02}", i), {0, 0, 0});
        AddSprite(cell, g.atlas, "frame", 90, 70, Color::HSVToRGB(static_cast<float>(i) / 18.0f, 0.5f, 0.95f),
                  1);
        AddLabel(cell, "Label", {0, 0, 0}, fmt::format("格子{}", i + 1), 20, 86, Color::Black(), 2)
            ->SetAlignment(UILabel::Alignment::Center);
        cell->AddComponent<UIDragScrollView>();
    }
    // Runs after the loop because the cells are all created at (0, 0, 0) and get their places only
    // here.
    grid->Reposition();
    // The bar is a child of the frame and not of the scroll view, so it is neither clipped nor
    // moved with the cells. Its length equals the clip height of 280.
    UIScrollBar* bar = WidgetKit::ScrollBar(
        svFrame, "ScrollBar", {150, 0, 0}, 14, 280,
        {.atlas = g.atlas, .sprite = "square", .color = {0.15f, 0.15f, 0.2f, 1}, .depth = 2},
        {.atlas = g.atlas, .sprite = "square", .color = {0.7f, 0.7f, 0.8f, 1}, .depth = 3}, {14, 80},
        UIProgressBar::FillDirection::TopToBottom);
    g.scrollView->SetVerticalScrollBar(bar);
    // Comes last, when the cells are in place and the bar is attached, so the starting position is
    // worked out from the final layout.
    g.scrollView->ResetPosition();

    // A recycling list of 100 rows in its own clipping panel, with panel alpha.
    GameObject* listFrame = Child(root, "ListFrame", {180, -200, 0});
    AddSprite(listFrame, g.atlas, "square", 320, 300, panelBg, 0);
    GameObject* listGo = Child(listFrame, "List", {0, 0, 0});
    WidgetKit::ClipPanel(listGo, 2, {0, 0, 300, 280}, {4, 4})->SetAlpha(0.85f);
    auto* listSv = listGo->AddComponent<UIScrollView>();
    listSv->movement = UIScrollView::Movement::Vertical;
    listSv->restrictWithinPanel = false;
    GameObject* wrapGo = Child(listGo, "Wrap", {0, 110, 0});
    // Five rows of 56 fill the clip height of 280 exactly; the sixth covers the moment when the
    // first and last are both partly visible. Rows are 52 high, which leaves a gap of 4.
    for (int i = 0; i < 6; ++i) {
        GameObject* row = Child(wrapGo, fmt::format("Row{}", i), {0, 0, 0});
        AddSprite(row, g.atlas, "square", 290, 52,
                  i % 2 ? Color(0.3f, 0.32f, 0.4f, 1) : Color(0.36f, 0.4f, 0.5f, 1), 1);
        AddLabel(row, "Label", {0, 0, 0}, "", 22, 270, Color::White(), 2)
            ->SetVerticalAlignment(UILabel::VerticalAlignment::Middle);
        row->AddComponent<UIDragScrollView>();
    }
    g.wrap = wrapGo->AddComponent<UIWrapContent>();
    g.wrap->itemSize = 56;
    // Indices run downwards from 0, so -99 to 0 makes 100 rows. The list's length depends on these
    // two limits and not on the six row objects.
    g.wrap->minIndex = -99;
    g.wrap->maxIndex = 0;
    // Called with a recycled row and the index it now stands for: index 0 gives row 1 and -99
    // gives row 100. The text must be written anew each time, since the object still carries that
    // of its previous row.
    g.wrap->onInitializeItem = [](GameObject* item, int, int real) {
        if (auto* l = item->GetComponentInChildren<UILabel>(true))
            l->SetText(fmt::format("第 {} 行", 1 - real));
    };
    // Must follow the item size, the limits and the callback, because it uses them to lay out the
    // rows and fill their empty labels.
    g.wrap->SortBasedOnScrollMovement();

    // A table of names and values.
    GameObject* tableGo = Child(root, "Table", {-330, -370, 0});
    auto* table = tableGo->AddComponent<UITable>();
    table->columns = 2;
    table->padding = {6, 2};
    const char* cells[] = {"名称", "数值", "攻击", "120", "防御", "85"};
    // The texts are in reading order for two columns: even i is a name, 100 wide, and odd i a
    // value, 80 wide. The first two are the heading and get the title's colour.
    for (int i = 0; i < 6; ++i)
        AddLabel(tableGo, fmt::format("T{}", i), {0, 0, 0}, cells[i], 22, i % 2 ? 80 : 100,
                 i < 2 ? Color(1, 0.85f, 0.3f, 1) : Color::White())
            ->SetPivot(UIWidget::TopLeft);
    // The cells and their top left pivots must be set by now, as the table places the children it
    // finds.
    table->Reposition();

    // Tweens: a label moving and fading forever.
    GameObject* tweenGo = Child(root, "Tween", {120, -400, 0});
    AddLabel(tweenGo, "Label", {0, 0, 0}, "动画：移动和淡出", 24, 300, {0.9f, 0.7f, 1, 1})
        ->SetAlignment(UILabel::Alignment::Center);
    auto* tp = tweenGo->AddComponent<TweenPosition>();
    // The tween works with the same coordinates as the object's own position, so from repeats the
    // place given above and the label starts without a jump. Moving the sample means changing all
    // three.
    tp->from = {120, -400, 0};
    tp->to = {160, -400, 0};
    tp->duration = 1.5f;
    tp->style = UITweener::Style::PingPong;
    auto* ta = tweenGo->AddComponent<TweenAlpha>();
    ta->from = 1;
    ta->to = 0.3f;
    // The same duration and style as the movement keep both in step: the label is faintest when it
    // is furthest right.
    ta->duration = 1.5f;
    ta->style = UITweener::Style::PingPong;

    // A sprite animation cycling through three frames.
    GameObject* animGo = Child(root, "Animation", {-80, -420, 0});
    AddSprite(animGo, g.atlas, "anim_1", 56, 56, {0.9f, 0.6f, 1, 1}, 3);
    g.animation = animGo->AddComponent<UISpriteAnimation>();
    // Three frames at 3 per second make one cycle last a second.
    g.animation->framesPerSecond = 3;
    g.animation->SetNamePrefix("anim_");

    // Drag and drop.
    GameObject* target = Child(root, "DropTarget", {160, -520, 0});
    AddSprite(target, g.atlas, "frame", 200, 90, {0.5f, 0.5f, 0.6f, 1}, 2);
    target->AddComponent<UIEventListener>();
    AddLabel(target, "Label", {0, 0, 0}, "放到这里", 24, 180, Color::Black(), 3)
        ->SetAlignment(UILabel::Alignment::Center);
    GameObject* dragGo = Child(root, "DragItem", {-160, -535, 0});
    // Depths 20 and 21 put the dot and its text above the target's 2 and 3, so the item stays
    // visible while it is dragged across it.
    AddSprite(dragGo, g.atlas, "dot", 90, 90, {1, 0.8f, 0.3f, 1}, 20);
    AddLabel(dragGo, "Label", {0, 0, 0}, "拖动我", 22, 90, Color::Black(), 21)
        ->SetAlignment(UILabel::Alignment::Center);
    auto* drag = dragGo->AddComponent<GalleryDragItem>();
    drag->returnOnRelease = true;
    g.dropResult = AddLabel(root, "DropResult", {0, -600, 0}, "把圆点拖到方框里", 22, 600);
    g.dropResult->SetAlignment(UILabel::Alignment::Center);
    // Connected only now because the label is created after the item. A drop on the box then shows
    // the name "DropTarget".
    drag->result = g.dropResult;

    // The debug console: its panel draws over everything else when shown.
    GameObject* consoleGo = Child(root, "DebugMessage", {0, 0, 0});
    g.consolePanel = Child(consoleGo, "LogPanel", {0, 0, 0});
    auto* consoleDraw = g.consolePanel->AddComponent<UIPanel>();
    // Above the depths 1 and 2 given to the two clipping panels, so the console also covers the
    // lists.
    consoleDraw->SetDepth(10);
    AddSprite(g.consolePanel, g.atlas, "square", 640, 240, {0.05f, 0.05f, 0.08f, 0.92f}, 0)
        ->SetRaycastTarget(true);
    g.consoleLabel = AddLabel(g.consolePanel, "LogLabel", {0, 0, 0}, "调试控制台\n清空按钮会擦掉这里的文字",
                              24, 600, {0.6f, 1, 0.6f, 1}, 1);
    g.consoleLabel->SetHeight(200);
    g.consoleLabel->SetAlignment(UILabel::Alignment::Center);
    g.consoleLabel->SetVerticalAlignment(UILabel::VerticalAlignment::Middle);
    // Both buttons hang from the root and not from the console, so hiding the log panel leaves
    // them usable.
    UIButton* logBtn = AddButton(root, g.atlas, "LogBtn", {-285, -600, 0}, "日志", {1, 0.85f, 0.4f, 1});
    UIButton* clearBtn = AddButton(root, g.atlas, "ClearBtn", {285, -600, 0}, "清空", {0.7f, 0.8f, 1, 1});
    // Switched off before the component is added: on an active object it would wake at once, while
    // its four references are still null.
    consoleGo->SetActive(false);
    g.console = consoleGo->AddComponent<CoolFramework::DebugMessage>();
    g.console->showLogGO = g.consolePanel;
    g.console->showLogLabel = g.consoleLabel;
    g.console->logBtn = logBtn->gameObject();
    g.console->clearBtn = clearBtn->gameObject();
    consoleGo->SetActive(true); // wakes with its references set
    // Only the panel is hidden, and only after the component has woken. The console object itself
    // stays active, so its component keeps working while the log is out of sight.
    g.consolePanel->SetActive(false);
    return g;
}

} // namespace gallery
