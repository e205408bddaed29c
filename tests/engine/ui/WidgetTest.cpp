// Widgets without a device: root sizing, sprite fills, label layout, fonts.
#include "UITestSupport.h"

#include "engine/ui/Font.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISpriteAnimation.h"
#include "engine/ui/UITexture.h"

using namespace engine;
using engine::test::UITest;

namespace {

// The expected height is 720 * h / w, but never below 1280. 1080 x 2400 gives 720 * 2400 / 1080 =
// 1600; 1536 x 2048 would give 960 and 2560 x 1440 would give 405, so both stay at 1280. A 0 x 0
// screen must also answer 1280 rather than divide by zero.
TEST(UIRootTest, ActiveHeightKeepsTheReferenceWidthOnNarrowDisplays) {
    struct Case {
        int w, h, expected;
    } cases[] = {
        {1080, 2400, 1600}, {1080, 1920, 1280}, {1536, 2048, 1280}, {2560, 1440, 1280}, {0, 0, 1280}};
    for (const auto& c : cases)
        EXPECT_EQ(UIRoot::ActiveHeightFor(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST_F(UITest, RootScalesSoActiveHeightFillsTheScreen) {
    Screen::SetSize(1080, 2400);
    // The fixture made the root for 720 x 1280, and no frame runs here, so the scale is brought up
    // to date by hand before it is read.
    ui.uiRoot->UpdateScale();
    // The canvas of 1600 units spans 2 world units, hence 2 / 1600 for each unit.
    EXPECT_FLOAT_EQ(ui.root->transform()->LocalScale().x, 2.0f / 1600);
    // The top edge of the virtual canvas is the top pixel row.
    GameObject* top = Make("Top", {0, 800, 0});
    EXPECT_NEAR(ScreenOf(top).y, 2400, 0.01);
}

// Widgets have nothing to do per frame; the frame loop visits none of them, also after
// they are disabled and enabled again, while other behaviours stay on it.
TEST_F(UITest, WidgetsAreNotVisitedByTheFrameLoop) {
    Frame();
    // Taken after a frame, so whatever the fixture's own objects put on the loop is already in the
    // baseline.
    const size_t before = engine->BehaviourCount();
    std::vector<UISprite*> sprites;
    for (int i = 0; i < 50; ++i)
        sprites.push_back(MakeSprite("S" + std::to_string(i), {0, 0, 0}, 10, 10));
    Make("Label", {})->AddComponent<UILabel>()->SetText("a");
    Frame();
    EXPECT_EQ(engine->BehaviourCount(), before);
    // Both ways of switching off and on are tried, the component's flag and the object's active
    // state, as either could put a widget back on the loop.
    sprites[3]->SetEnabled(false);
    sprites[3]->SetEnabled(true);
    sprites[4]->gameObject()->SetActive(false);
    sprites[4]->gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(engine->BehaviourCount(), before);
    // The counter-check: a button does join the loop, so the unchanged counts above mean
    // something.
    Make("Button", {})->AddComponent<UIButton>();
    EXPECT_EQ(engine->BehaviourCount(), before + 1);
}

TEST_F(UITest, FilledSpriteDrawsOnlyItsShare) {
    UISprite* s = MakeSprite("Bar", {0, 0, 0}, 200, 40);
    s->SetType(UISprite::Type::Filled);
    s->SetFillAmount(0.25f);
    const auto& g = s->Geometry();
    ASSERT_EQ(g.QuadCount(), 1u);
    // The bar is centred on its origin, so 200 units run from -100 to 100. A quarter is 50 units,
    // from -100 to -50; vertices 0 and 2 are opposite corners of the quad.
    EXPECT_FLOAT_EQ(g.vertices[0].position.x, -100);
    EXPECT_FLOAT_EQ(g.vertices[2].position.x, -50);
    s->SetInvert(true);
    // Inverted, the same 50 units sit at the other end, from 50 to 100.
    EXPECT_FLOAT_EQ(s->Geometry().vertices[0].position.x, 50);
    s->SetFillAmount(0);
    EXPECT_TRUE(s->Geometry().Empty());
    s->SetFillAmount(2); // clamped
    EXPECT_FLOAT_EQ(s->FillAmount(), 1);

    s->SetInvert(false);
    s->SetFillDirection(UISprite::FillDirection::Radial360);
    s->SetFillAmount(0.5f);
    // A radial fill is checked by its extent over all vertices, which doesn't depend on how the
    // shape is cut into quads.
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& v : s->Geometry().vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    EXPECT_NEAR(minX, 0, 1e-3) << "half a turn clockwise from the top covers the right half";
    EXPECT_NEAR(maxX, 100, 1e-3);
}

// Frames of one prefix in natural order at the frame rate, looping or stopping at the
// end; a new prefix starts from its first frame.
TEST_F(UITest, SpriteAnimationPlaysThePrefixFramesInNaturalOrder) {
    auto atlas = std::make_shared<UIAtlas>(std::make_shared<Texture2D>(64, 64));
    // Ten frames make the order matter: sorted as plain text, run_left_10 would come straight
    // after run_left_1.
    for (int i = 1; i <= 10; ++i)
        atlas->AddSprite({"run_left_" + std::to_string(i), 0, 0, 10 + i, 20});
    atlas->AddSprite({"run_leftup_1", 0, 0, 5, 5});
    atlas->AddSprite({"idle_down_01", 0, 0, 30, 40});
    atlas->AddSprite({"idle_down_02", 0, 0, 31, 40});
    UISprite* s = MakeSprite("Figure", {0, 0, 0}, 50, 50);
    s->SetAtlas(atlas);
    auto* anim = s->gameObject()->AddComponent<UISpriteAnimation>();
    anim->framesPerSecond = 10;
    anim->SetNamePrefix("run_left_");
    ASSERT_EQ(anim->Frames().size(), 10u) << "run_leftup_1 has another prefix";
    EXPECT_EQ(anim->Frames()[1], "run_left_2");
    EXPECT_EQ(anim->Frames()[9], "run_left_10");
    EXPECT_EQ(s->SpriteName(), "run_left_1");

    // At 10 frames a second each sprite lasts 0.1 s. Starting with half a frame puts the later
    // checks at 0.15, 0.45, 0.95 and 1.05 s, mid-frame, where rounding can't tip them over a
    // boundary: indexes 1, 4, 9, and 10, which wraps to 0.
    Frame(0.05);
    Frame(0.1);
    EXPECT_EQ(s->SpriteName(), "run_left_2");
    Frame(0.3); // several frames in one long step
    EXPECT_EQ(s->SpriteName(), "run_left_5");
    Frame(0.5);
    EXPECT_EQ(s->SpriteName(), "run_left_10");
    Frame(0.1);
    EXPECT_EQ(s->SpriteName(), "run_left_1") << "loops";

    anim->SetNamePrefix("run_left_"); // same prefix: goes on
    EXPECT_EQ(s->SpriteName(), "run_left_1");
    Frame(0.1);
    EXPECT_EQ(s->SpriteName(), "run_left_2");

    anim->loop = false;
    // Set before the prefix changes, so that the first frame already resizes the widget from 50 to
    // its own width of 30, with no step in between.
    anim->snap = true;
    anim->SetNamePrefix("idle_down_");
    EXPECT_EQ(s->SpriteName(), "idle_down_01");
    EXPECT_EQ(s->Width(), 30);
    // Three steps for two frames run past the end, where looping would have begun again.
    Frame(0.1);
    Frame(0.1);
    Frame(0.1);
    EXPECT_EQ(s->SpriteName(), "idle_down_02");
    EXPECT_EQ(s->Width(), 31);
    EXPECT_FALSE(anim->IsPlaying()) << "stops on the last frame";

    anim->SetNamePrefix("missing_");
    EXPECT_TRUE(anim->Frames().empty());
    Frame(0.2);
    EXPECT_EQ(s->SpriteName(), "idle_down_02") << "no frames: the sprite stays";
}

TEST_F(UITest, SlicedSpriteKeepsItsBorders) {
    auto atlas = std::make_shared<UIAtlas>(std::make_shared<Texture2D>(64, 64));
    atlas->AddSprite({"frame", 0, 0, 24, 24, 6, 6, 6, 6});
    UISprite* s = MakeSprite("Frame", {0, 0, 0}, 200, 100);
    s->SetAtlas(atlas);
    s->SetSpriteName("frame");
    s->SetType(UISprite::Type::Sliced);
    const auto& g = s->Geometry();
    ASSERT_EQ(g.QuadCount(), 9u);
    // The first quad is the corner piece: it starts at -100 and ends 6 units in, at -94. Its
    // texture edge is at pixel 6 of 64, so the border isn't stretched with the widget.
    EXPECT_FLOAT_EQ(g.vertices[2].position.x, -94) << "left border is 6 units wide";
    EXPECT_FLOAT_EQ(g.vertices[2].uv.x, 6.0f / 64);
    EXPECT_EQ(s->MainTexture(), atlas->GetTexture().get());
    s->SetSpriteName("missing");
    EXPECT_EQ(s->MainTexture(), Texture2D::White().get()) << "unknown sprite: a solid rectangle";
}

TEST_F(UITest, LabelWrapsShrinksResizesAndClamps) {
    auto* label = Make("L", {0, 0, 0})->AddComponent<UILabel>();
    label->SetFontSize(24);
    label->SetDimensions(100, 30);
    label->SetText("中文字符测试一二三");
    ASSERT_NE(label->GetFont(), nullptr) << "the CJK font must be installed";
    label->SetOverflow(UILabel::Overflow::ResizeFreely);
    const Vector2 free = label->PrintedSize();
    // Rounded up, as a width cut to whole units would be narrower than the text.
    EXPECT_EQ(label->Width(), static_cast<int>(std::ceil(free.x)));
    EXPECT_GT(free.x, 9 * 20.0f) << "nine CJK characters of about 24 units";

    label->SetOverflow(UILabel::Overflow::ResizeHeight);
    // Set again because ResizeFreely widened the label. At 100 units about four characters fit a
    // line, so nine need three lines, some 72 units high.
    label->SetDimensions(100, 30);
    EXPECT_GT(label->PrintedSize().y, 60.0f) << "wrapped to several lines";
    EXPECT_GE(label->Height(), static_cast<int>(label->PrintedSize().y));

    label->SetOverflow(UILabel::Overflow::ClampContent);
    label->SetDimensions(100, 30);
    // The box has room for one line only, so some characters are dropped but not all.
    EXPECT_LT(label->PrintedCharacterCount(), 9);
    EXPECT_GT(label->PrintedCharacterCount(), 0);

    label->SetOverflow(UILabel::Overflow::ShrinkContent);
    label->SetDimensions(100, 30);
    const Vector2 shrunk = label->PrintedSize();
    EXPECT_LE(shrunk.y, 30.5f);
    EXPECT_EQ(label->PrintedCharacterCount(), 9) << "shrinking keeps every character";

    label->SetText("");
    EXPECT_TRUE(label->Geometry().Empty());
}

TEST_F(UITest, LabelAlignmentPlacesTheLine) {
    auto* label = Make("L", {0, 0, 0})->AddComponent<UILabel>();
    label->SetDimensions(400, 40);
    label->SetText("对齐");
    // Fetches the geometry on each call, so it sees the alignment set just before.
    auto minX = [&] {
        float m = 1e9f;
        for (const auto& v : label->Geometry().vertices)
            m = std::min(m, v.position.x);
        return m;
    };
    label->SetAlignment(UILabel::Alignment::Left);
    // The box runs from -200 to 200; the tolerance of 4 leaves room for the blank margin beside a
    // glyph.
    EXPECT_NEAR(minX(), -200, 4);
    label->SetAlignment(UILabel::Alignment::Right);
    EXPECT_GT(minX(), 100);
    label->SetAlignment(UILabel::Alignment::Center);
    EXPECT_NEAR(minX(), -label->PrintedSize().x / 2, 4);
}

TEST(FontTest, MissingFontsAreNamedAndTheCjkFontIsFound) {
    try {
        Font::Load("/nonexistent/font.ttf");
        FAIL();
    } catch (const FontError& e) {
        EXPECT_EQ(std::string(e.what()), "font /nonexistent/font.ttf: file not found");
    }
    EXPECT_EQ(Font::FindFontFile("No Such Family Kestrel"), "");
    auto font = Font::Default();
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->HasGlyph(U'中'));
    const Glyph& g = font->GetGlyph(U'中', 32);
    EXPECT_GT(g.width, 20);
    EXPECT_GT(g.advance, 28);
    // The glyph's coverage is in the atlas' alpha.
    const auto& atlas = font->AtlasTexture();
    // The middle of the glyph's texture rectangle, turned into atlas pixels. The upright stroke of
    // 中 passes through it, and a few rows around it are sampled for the strongest coverage.
    const int cx = static_cast<int>((g.u0 + g.u1) * 0.5f * atlas->Width());
    const int cy = static_cast<int>((g.v0 + g.v1) * 0.5f * atlas->Height());
    float coverage = 0;
    for (int dy = -3; dy <= 3; ++dy)
        coverage = std::max(coverage, atlas->GetPixel(cx, cy + dy).a);
    EXPECT_GT(coverage, 0.5f);
}

TEST_F(UITest, LabelWithoutAFontLogsOnceAndDrawsNothing) {
    // The default font is shared by the whole process, so it is kept here and put back at the end.
    // The checks between are EXPECT, not ASSERT, so a failure can't return before that.
    auto previous = Font::Default();
    Font::SetDefault(nullptr);
    auto* label = Make("NoFont", {0, 0, 0})->AddComponent<UILabel>();
    label->SetText("没有字体");
    EXPECT_TRUE(label->Geometry().Empty());
    // A new text makes the label look for a font again; the log must still hold a single line.
    label->SetText("还是没有");
    EXPECT_TRUE(label->Geometry().Empty());
    EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{"label NoFont: no font, text not drawn"});
    Font::SetDefault(previous);
}

TEST_F(UITest, WidgetColourAlphaAndPanelAlphaCombine) {
    UISprite* s = MakeSprite("S", {0, 0, 0}, 10, 10);
    s->SetAlpha(0.5f);
    ui.panel->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(s->FinalAlpha(), 0.25f);
    // The sprite was only parented under the root; it found its panel by itself.
    EXPECT_EQ(s->Panel(), ui.panel);
    // A panel at zero hides the sprite although its own alpha is still 0.5.
    ui.panel->SetAlpha(0);
    EXPECT_FALSE(s->IsVisible());
}

} // namespace
