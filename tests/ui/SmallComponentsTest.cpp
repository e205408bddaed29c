/*
 * Covers several small UI components: a video sized to cover its canvas, the index of a wrapped
 * list item, a drag handler, a camera shake and animation events passed to a static handler. Sizes
 * and indices are plain static functions and are checked with numbers alone. The others are
 * attached to real game objects and stepped with Frame(), because they do their work in Start or
 * from frame to frame, while the drag goes through the UI camera as mouse input.
 */
#include "ui/AnimationEventUI.h"
#include "ui/PlayVideoOnCanvas.h"
#include "ui/ShakeScreen.h"
#include "ui/UICustomWrapContent.h"
#include "ui/WidgetDragHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/VideoPlayer.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIWidget.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace CoolFramework;

namespace {

class SmallComponentsTest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override { Open(); }
};

TEST_F(SmallComponentsTest, VideoCoversTheCanvas) {
    EXPECT_EQ(PlayVideoOnCanvas::CoverSize(1080, 1920, 720, 1280), (std::pair<int, int>{1080, 1920}));
    // The canvas comes first, then the video. At width 1920 a 720 x 1280 video needs 1920 × 1280 /
    // 720 = 3413.3 in height, rounded up to 3414 so that no gap is left. The next line is the same
    // case turned on its side.
    EXPECT_EQ(PlayVideoOnCanvas::CoverSize(1920, 1080, 720, 1280), (std::pair<int, int>{1920, 3414}));
    EXPECT_EQ(PlayVideoOnCanvas::CoverSize(1080, 1920, 1920, 1080), (std::pair<int, int>{3414, 1920}));
}

TEST_F(SmallComponentsTest, VideoElementIsSizedAtStartAndShowsTheFrames) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<UITexture>()->SetDimensions(1920, 1080);
    GameObject* go = GameObject::Create("Video", canvas->transform());
    auto* image = go->AddComponent<UITexture>();
    auto* player = go->AddComponent<VideoPlayer>();
    go->AddComponent<PlayVideoOnCanvas>();
    Frame();
    // No frame has been pushed yet, so the size is that of a 720 x 1280 video on this canvas.
    EXPECT_EQ(image->Width(), 1920);
    EXPECT_EQ(image->Height(), 3414);
    // 2 x 2 pixels of four bytes each make the 16 bytes.
    player->PushFrame(2, 2, std::vector<uint8_t>(16, 255));
    Frame();
    EXPECT_EQ(image->GetMainTexture(), player->GetTexture());
}

TEST_F(SmallComponentsTest, RealIndexFollowsThePosition) {
    EXPECT_EQ(UICustomWrapContent::RealIndex({0, 0, 0}, 1, 1, 1), 0);
    EXPECT_EQ(UICustomWrapContent::RealIndex({0, -100, 0}, 1, 100, 3), 3);
    EXPECT_EQ(UICustomWrapContent::RealIndex({250, -100, 0}, 100, 100, 3), 1);
    // -150 / 100 is -1.5, which floors to -2: two rows of three give 6. Truncation would stop at
    // one row and give 3.
    EXPECT_EQ(UICustomWrapContent::RealIndex({0, -150, 0}, 100, 100, 3), 6) << "floor, not truncation";
}

TEST_F(SmallComponentsTest, DragHandlerReportsEachStepWithItsDataAndTheSurface) {
    // A real drag through the UI camera: onto the slot, then into empty space.
    Screen::SetSize(720, 1280);
    const UIRoot::Setup ui = UIRoot::Create();
    auto sprite = [&](const char* name, Vector3 pos, int depth) {
        GameObject* go = GameObject::Create(name, ui.root->transform());
        go->SetLayer(UIRoot::DefaultLayer);
        go->transform()->SetLocalPosition(pos);
        auto* widget = go->AddComponent<UISprite>();
        widget->SetDimensions(100, 100);
        widget->SetDepth(depth);
        return go;
    };
    GameObject* slot = sprite("Slot", {200, 0, 0}, 0);
    slot->AddComponent<UIEventListener>();
    auto* handler = sprite("Item", {-200, 0, 0}, 5)->AddComponent<WidgetDragHandler>();
    std::vector<std::string> calls;
    // Stored as a std::string because the any_cast calls below need exactly that type; a bare
    // literal would be held as a const char* and make them throw.
    handler->data = std::string("卡牌");
    handler->OnDragDropStartHandler = [&](const std::any& d) {
        calls.push_back("start " + std::any_cast<std::string>(d));
    };
    handler->OnDragDropMoveHandler = [&](Vector2, const std::any& d) {
        calls.push_back("move " + std::any_cast<std::string>(d));
    };
    // The surface is null when the drag ends over nothing, so it is tested before its name is
    // read.
    handler->OnDragDropReleaseHandler = [&](GameObject* s, const std::any&) {
        calls.push_back("release " + (s ? s->Name() : std::string("none")));
    };
    auto drag = [&](Vector2 from, Vector2 to) {
        ui.uiCamera->InjectMouseDown(from);
        // A halfway step, so the handler sees movement before the pointer reaches the target.
        ui.uiCamera->InjectMouseMove(from + (to - from) * 0.5f);
        ui.uiCamera->InjectMouseMove(to);
        ui.uiCamera->InjectMouseUp(to);
    };
    drag({160, 640}, {560, 640}); // item centre (-200, 0) onto the slot (200, 0)
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "start 卡牌");
    EXPECT_EQ(calls[1], "move 卡牌");
    EXPECT_EQ(calls.back(), "release Slot");
    calls.clear();
    // The first drag may have moved the item, so the second starts from where it is now. The end,
    // pixel y 1140, is local y 500, far above the slot at y 0.
    const Vector3 at = handler->transform()->LocalPosition();
    drag({360 + at.x, 640 + at.y}, {360 + at.x, 1140}); // nothing lies there
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "release none");
}

TEST_F(SmallComponentsTest, ShakeMovesTheCameraAndPutsItBack) {
    GameObject* camGo = GameObject::Create("SceneCamera");
    camGo->transform()->SetLocalPosition({10, 20, -10});
    auto* cam = camGo->AddComponent<Camera>();
    auto* shake = GameObject::Create("Shake")->AddComponent<ShakeScreen>();
    shake->camera = cam;
    shake->duration = 99; // Start replaces the scene values
    Frame();
    EXPECT_FLOAT_EQ(shake->duration, 0.4f);
    EXPECT_FLOAT_EQ(shake->strength, 70);
    shake->Shake();
    float maxOffset = 0;
    // 30 frames of 0.02 s make 0.6 s, longer than the 0.4 s shake, so it has ended when the
    // position is compared with the start. The largest offset is kept to show that the camera
    // moved at all and stayed within the strength of 70.
    for (int i = 0; i < 30; ++i) {
        Frame(0.02);
        maxOffset =
            std::max(maxOffset, Vector3::Distance(camGo->transform()->LocalPosition(), {10, 20, -10}));
    }
    EXPECT_GT(maxOffset, 1.0f);
    EXPECT_LE(maxOffset, 70.0f);
    EXPECT_EQ(camGo->transform()->LocalPosition(), (Vector3{10, 20, -10}));
}

TEST_F(SmallComponentsTest, AnimationEventsReachTheRootHandler) {
    std::vector<std::string> got;
    GameObject* go = GameObject::Create("Anim");
    go->AddComponent<AnimationEventUI>();
    // Sent while no handler is set: it is dropped and not kept for later, so only "hit" arrives.
    go->SendMessage("eventEnter", "before");
    AnimationEventUI::SetRootHandler([&](const std::string& t) { got.push_back(t); });
    go->SendMessage("eventEnter", "hit");
    // The handler is static and captures a local by reference, so it must be cleared before the
    // test returns.
    AnimationEventUI::SetRootHandler(nullptr);
    EXPECT_EQ(got, (std::vector<std::string>{"hit"}));
}

} // namespace
