// The widget kit's builders: what each makes, where its text sits and what a framed
// control tints.
#include "UITestSupport.h"

#include "engine/ui/UIButton.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/WidgetKit.h"

using namespace engine;
using engine::test::UITest;

namespace {

using WidgetKitTest = UITest;

// Builds each control through WidgetKit under a fresh UI root, then reads back the parts it made:
// sizes, depths, alignment, tints and positions. Parts are looked up by child name ("Label",
// "Face", "Tick", "Handle"), so renaming one in the kit breaks these tests. Events are sent by
// calling the control's handlers directly, without a pointer. This helper returns null when a
// control has no label, which callers check before use.
UILabel* LabelOf(Component* control) {
    GameObject* go = control->gameObject()->FindChild("Label");
    return go ? go->GetComponent<UILabel>() : nullptr;
}

TEST_F(WidgetKitTest, EveryPartOfAControlIsOnTheParentsLayer) {
    // Set before the toggle is built, and to a value other than the default, so that the parts can
    // have it just by taking it from their parent.
    ui.root->SetLayer(7);
    UIToggle* toggle =
        WidgetKit::Toggle(ui.root, "toggle", {}, 26, {.face = Color::White()}, {.depth = 7}, 14);
    for (GameObject* go : {toggle->gameObject(), toggle->gameObject()->FindChild("Face"),
                           toggle->gameObject()->FindChild("Tick")}) {
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->Layer(), 7) << go->Name();
    }
}

TEST_F(WidgetKitTest, AButtonCentresItsTextAndTintsItsFaceWhenItHasOne) {
    struct Case {
        const char* name;
        WidgetKit::Look look;
        bool faceTinted;
    };
    const Case cases[] = {
        {"framed", {.color = Color::Black(), .depth = 4, .face = Color::White()}, true},
        {"plain", {.color = Color::White(), .depth = 4}, false},
    };
    for (const Case& c : cases) {
        UIButton* button = WidgetKit::Button(ui.root, c.name, {0, 100, 0}, "确定", 150, 40, c.look,
                                             {.fontSize = 22, .depth = 6, .inset = 10});
        int clicks = 0;
        // The handler refers to a local of this loop pass, while the button stays under ui.root
        // until the test ends; click it within the pass only.
        button->onClick = [&] { ++clicks; };
        UILabel* label = LabelOf(button);
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->Text(), "确定");
        // The inset is the total for both sides: 150 - 10 = 140, or 5 left and right of the
        // centred text.
        EXPECT_EQ(label->Width(), 140);
        EXPECT_EQ(label->Height(), 40);
        EXPECT_EQ(label->GetAlignment(), UILabel::Alignment::Center);
        EXPECT_EQ(label->GetVerticalAlignment(), UILabel::VerticalAlignment::Middle);
        EXPECT_EQ(label->Depth(), 6);

        auto* back = button->gameObject()->GetComponent<UISprite>();
        GameObject* faceGo = button->gameObject()->FindChild("Face");
        ASSERT_EQ(faceGo != nullptr, c.faceTinted) << c.name;
        // Without a face, the sprite on the button itself takes the tint.
        UIWidget* tinted = c.faceTinted ? faceGo->GetComponent<UISprite>() : back;
        if (c.faceTinted) {
            // One unit of frame shows on each side: 150 - 2 = 148.
            EXPECT_EQ(tinted->Width(), 148);
            EXPECT_EQ(tinted->Depth(), 5) << "one above the frame";
        }
        button->OnHover(true);
        EXPECT_EQ(tinted->Tint(), button->hover) << c.name;
        if (c.faceTinted) {
            EXPECT_EQ(back->Tint(), Color::White()) << "the frame keeps its colour";
        }
        button->OnClick();
        EXPECT_EQ(clicks, 1) << c.name;
    }
}

TEST_F(WidgetKitTest, AnInputShowsItsHintInsetFromItsLeftEdge) {
    UIInput* input = WidgetKit::Input(ui.root, "input", {40, 0, 0}, 300, 36, {.depth = 5},
                                      {.fontSize = 18, .depth = 6, .inset = 16}, "三位数字");
    Frame();
    UILabel* label = input->Label();
    ASSERT_EQ(label, LabelOf(input));
    EXPECT_EQ(label->Text(), "三位数字");
    // 300 - 16 = 284, again with the inset shared by both sides, which gives the 8 used below.
    EXPECT_EQ(label->Width(), 284);
    EXPECT_EQ(label->GetAlignment(), UILabel::Alignment::Left);
    // Left edge of the field at 40 - 150 = -110; its text starts 8 further in.
    EXPECT_FLOAT_EQ(ScreenOf(label->gameObject()).x - ScreenOf(input->gameObject()).x, -150 + 8);
}

TEST_F(WidgetKitTest, AToggleShowsItsTickOnlyWhileOn) {
    UIToggle* toggle = WidgetKit::Toggle(ui.root, "toggle", {}, 26, {.depth = 4}, {.depth = 6}, 14);
    auto* tick = toggle->gameObject()->FindChild("Tick")->GetComponent<UISprite>();
    EXPECT_EQ(tick->Width(), 14);
    EXPECT_FALSE(toggle->Value());
    // The tick is hidden by its alpha, not by being inactive or absent, so it can be found and
    // measured while the toggle is off.
    EXPECT_EQ(tick->Alpha(), 0);
    toggle->Set(true, false);
    // Read straight after Set with no frame in between, so the tick has to appear at once and not
    // fade in.
    EXPECT_EQ(tick->Alpha(), 1);
}

TEST_F(WidgetKitTest, AClipPanelClipsSoftlyToItsRegion) {
    UIPanel* panel = WidgetKit::ClipPanel(Make("clip", {}), 3, {10, -20, 200, 100});
    EXPECT_EQ(panel->Depth(), 3);
    EXPECT_EQ(panel->GetClipping(), UIPanel::Clipping::SoftClip);
    // The mode is soft clipping although the edge has no width yet, so a caller can widen it
    // without changing the mode.
    EXPECT_EQ(panel->ClipSoftness(), Vector2(0, 0));
    EXPECT_EQ(panel->BaseClipRegion(), Vector4(10, -20, 200, 100));
}

TEST_F(WidgetKitTest, AScrollBarMovesItsHandleAlongItsTrack) {
    UIScrollBar* bar =
        WidgetKit::ScrollBar(ui.root, "bar", {}, 16, 200, {.depth = 2}, {.depth = 3}, {16, 200},
                             UIProgressBar::FillDirection::BottomToTop, UIWidget::BottomLeft);
    GameObject* handleGo = bar->gameObject()->FindChild("Handle");
    ASSERT_NE(handleGo, nullptr);
    auto* handle = handleGo->GetComponent<UISprite>();
    EXPECT_EQ(bar->Foreground(), handle);
    EXPECT_EQ(handle->Pivot(), UIWidget::BottomLeft);
    EXPECT_EQ(bar->gameObject()->GetComponent<UISprite>()->Depth(), 2);
    // Value 0 is the top of a vertical bar.
    bar->SetBarSize(0.25f);
    bar->SetValue(0);
    // The size is a share of the track: 0.25 of 200 is 50, which leaves 150 units of travel. The
    // handle's pivot is its bottom left corner, so its local y is its lower edge: 150 at value 0,
    // with the handle's top at 200, and 0 at value 1.
    EXPECT_EQ(handle->Height(), 50);
    EXPECT_FLOAT_EQ(handleGo->transform()->LocalPosition().y, 150);
    bar->SetValue(1);
    EXPECT_FLOAT_EQ(handleGo->transform()->LocalPosition().y, 0);
}

} // namespace
