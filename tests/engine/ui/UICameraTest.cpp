// Pointer routing: which object is hit, and the order and kind of events it gets.
#include "UITestSupport.h"

#include "engine/gfx/InputEvent.h"

#include "engine/ui/UIEventListener.h"
#include "engine/ui/UIPanel.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

using namespace engine;
using engine::test::UITest;

namespace {

// Sends pointer, finger, scroll and key input to the UI camera and checks which object receives
// which events, in what order. Recorders on different objects write "name:event" into one list
// owned by the fixture, so the order between objects can be compared as well. Take empties that
// list, so an expectation covers what happened since the previous Take. Widgets overlap at chosen
// depths to show which one wins, and the last test covers handlers that destroy their own object
// during dispatch.
class Recorder : public Behaviour, public UIEventHandler {
public:
    // Points to the fixture's list and is not owned. It must be set before the first event
    // arrives, because Put writes through it directly; Target does this as soon as the component
    // is added.
    std::vector<std::string>* out = nullptr;
    std::string Tag() const { return gameObject()->Name(); }
    void Put(const std::string& s) { out->push_back(Tag() + ":" + s); }
    void OnPress(bool p) override { Put(p ? "press" : "release"); }
    void OnClick() override { Put("click"); }
    void OnDoubleClick() override { Put("double"); }
    void OnHover(bool o) override { Put(o ? "enter" : "leave"); }
    void OnSelect(bool s) override { Put(s ? "select" : "deselect"); }
    // fmt prints whole floats without a decimal part, so -1.0f appears as "scroll -1" and a drag
    // as "drag 7,0" in the expected strings.
    void OnScroll(float d) override { Put(fmt::format("scroll {}", d)); }
    void OnDragStart() override { Put("dragstart"); }
    void OnDrag(Vector2 d) override { Put(fmt::format("drag {},{}", d.x, d.y)); }
    void OnDragEnd() override { Put("dragend"); }
    void OnDrop(GameObject* g) override { Put("drop " + g->Name()); }
};

class UICameraTest : public UITest {
protected:
    // Events are told apart by object name alone, so targets within a test need different names.
    // The higher depth is hit first where two overlap.
    Recorder* Target(const std::string& name, Vector3 pos, int w, int h, int depth) {
        UISprite* s = MakeSprite(name, pos, w, h, depth);
        auto* r = s->gameObject()->AddComponent<Recorder>();
        r->out = &events;
        return r;
    }
    // Hands over the list and leaves an empty one behind, ready for the next step.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

TEST_F(UICameraTest, ClickIsPressReleaseClickOnTheTopMostWidget) {
    Target("Back", {0, 0, 0}, 400, 400, 1);
    Recorder* front = Target("Front", {50, 0, 0}, 100, 100, 5);
    const Vector2 p = ScreenOf(front->gameObject());
    EXPECT_EQ(ui.uiCamera->Raycast(p), front->gameObject());
    ui.uiCamera->InjectClick(p);
    // Selection follows the press, before the button is up, and the click comes last, after the
    // release.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Front:enter", "Front:press", "Front:select", "Front:release",
                                                "Front:click"}));
    // Outside Front but inside Back: Back's turn, Front loses hover and selection.
    ui.uiCamera->InjectClick(ScreenOf(front->gameObject(), {-120, 0, 0}));
    // Front covers x from 0 to 100, and the point lies at 50 - 120 = -70, inside Back. Hover moves
    // before the press, and the old selection is told of its loss before the new one is made.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Front:leave", "Back:enter", "Back:press", "Front:deselect",
                                                "Back:select", "Back:release", "Back:click"}));
}

TEST_F(UICameraTest, ReleaseElsewhereIsNoClickAndWidgetsWithoutHandlersAreTransparent) {
    Recorder* a = Target("A", {-200, 0, 0}, 100, 100, 1);
    MakeSprite("Decoration", {-200, 0, 0}, 100, 100, 9); // no handler: not hit
    EXPECT_EQ(ui.uiCamera->Raycast(ScreenOf(a->gameObject())), a->gameObject());
    ui.uiCamera->InjectMouseDown(ScreenOf(a->gameObject()));
    // 300 units up is far outside A, whose half height is 50. The release still goes to A because
    // it took the press, but no click follows.
    ui.uiCamera->InjectMouseUp(ScreenOf(a->gameObject(), {0, 300, 0}));
    const auto got = Take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "A:click"), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), "A:release"), 1);
}

TEST_F(UICameraTest, DoubleClickNeedsTwoClicksWithinAQuarterSecond) {
    Recorder* a = Target("A", {0, 0, 0}, 100, 100, 1);
    const Vector2 p = ScreenOf(a->gameObject());
    // The two gaps lie on either side of the limit of 0.25 seconds.
    struct Case {
        double gap;
        bool isDouble;
    } cases[] = {{0.2, true}, {0.3, false}};
    for (const auto& c : cases) {
        clock->Advance(5); // forget earlier clicks
        ui.uiCamera->InjectClick(p);
        clock->Advance(c.gap);
        ui.uiCamera->InjectClick(p);
        const auto got = Take();
        EXPECT_EQ(std::count(got.begin(), got.end(), "A:double"), c.isDouble ? 1 : 0) << c.gap;
        // A double click comes in addition to the second click, not in place of it.
        EXPECT_EQ(std::count(got.begin(), got.end(), "A:click"), 2);
    }
}

TEST_F(UICameraTest, DragStartsPastTheThresholdMovesAndDropsOnTheSurface) {
    Recorder* item = Target("Item", {-200, 0, 0}, 80, 80, 5);
    Target("Slot", {200, 0, 0}, 120, 120, 1);
    std::vector<Vector2> moves;
    UICamera::onMouseMove.Add([&](Vector2 d) { moves.push_back(d); });
    const Vector2 p = ScreenOf(item->gameObject());
    ui.uiCamera->InjectMouseDown(p);
    // Discards the enter, press and select events, which are not what this test is about.
    Take();
    ui.uiCamera->InjectMouseMove(p + Vector2{3, 0}); // below the 5-pixel threshold
    EXPECT_TRUE(Take().empty());
    ui.uiCamera->InjectMouseMove(p + Vector2{10, 0});
    // The drag starts with the move that passes the threshold and reports the distance since the
    // previous move, 10 - 3 = 7. The first 3 pixels are not made up for later.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Item:dragstart", "Item:drag 7,0"}));
    ui.uiCamera->InjectMouseMove(p + Vector2{400, 0});
    ui.uiCamera->InjectMouseUp(p + Vector2{400, 0});
    // The last step is 400 - 10 = 390. Hover does not change while the button is held, so Item is
    // left and Slot entered only after the release, the drop and the end of the drag.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Item:drag 390,0", "Item:release", "Slot:drop Item",
                                                "Item:dragend", "Item:leave", "Slot:enter"}));
    EXPECT_EQ(moves.size(), 4u) << "the global mouse move sees every move, the one to the press point too";
}

TEST_F(UICameraTest, ScrollGoesToTheObjectUnderThePointerAndIsReadableThisFrame) {
    Recorder* a = Target("A", {0, 0, 0}, 100, 100, 1);
    ui.uiCamera->InjectMouseMove(ScreenOf(a->gameObject()));
    Take();
    ui.uiCamera->InjectScroll(-1);
    EXPECT_EQ(Take(), std::vector<std::string>{"A:scroll -1"});
    EXPECT_FLOAT_EQ(UICamera::ScrollDelta(), -1);
    // The scroll value lasts for one frame, so code that polls it has to read it in the frame the
    // wheel turned.
    Frame();
    EXPECT_FLOAT_EQ(UICamera::ScrollDelta(), 0);
}

TEST_F(UICameraTest, AKeyWithCtrlIsReadableThisFrame) {
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.key = InputKey::Z;
    // The same key first arrives without the flag, to show that the key alone is not enough.
    ui.uiCamera->ProcessEvent(e);
    EXPECT_FALSE(UICamera::CtrlKeyPressed(InputKey::Z)) << "without Ctrl";
    e.ctrl = true;
    ui.uiCamera->ProcessEvent(e);
    EXPECT_TRUE(UICamera::CtrlKeyPressed(InputKey::Z));
    EXPECT_FALSE(UICamera::CtrlKeyPressed(InputKey::Y));
    Frame();
    EXPECT_FALSE(UICamera::CtrlKeyPressed(InputKey::Z));
}

TEST_F(UICameraTest, AnyKeyIsReadableThisFrameWhateverIsSelected) {
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.key = InputKey::PageDown;
    ui.uiCamera->ProcessEvent(e);
    e.key = InputKey::Home;
    e.ctrl = true;
    ui.uiCamera->ProcessEvent(e);
    // Both keys arrived in the same frame, and the second must not overwrite the first.
    EXPECT_TRUE(UICamera::KeyPressed(InputKey::PageDown));
    EXPECT_TRUE(UICamera::KeyPressed(InputKey::Home)) << "with Ctrl too";
    EXPECT_FALSE(UICamera::KeyPressed(InputKey::PageUp));
    Frame();
    EXPECT_FALSE(UICamera::KeyPressed(InputKey::PageDown));
}

TEST_F(UICameraTest, ClippedAndInvisibleWidgetsAreNotHit) {
    GameObject* clipGo = Make("Clip", {0, 0, 0});
    auto* panel = clipGo->AddComponent<UIPanel>();
    panel->SetClipping(UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 100, 100});
    // Covers x from 100 to 200, entirely outside the first clip region, which ends at 50. The
    // wider region set later reaches 250 and takes in the whole sprite.
    UISprite* inside = MakeSprite("Inside", {150, 0, 0}, 100, 100, 1, clipGo);
    inside->gameObject()->AddComponent<UIEventListener>();
    EXPECT_EQ(ui.uiCamera->Raycast(ScreenOf(inside->gameObject())), nullptr) << "outside the clip region";
    panel->SetBaseClipRegion({0, 0, 500, 100});
    EXPECT_EQ(ui.uiCamera->Raycast(ScreenOf(inside->gameObject())), inside->gameObject());
    inside->gameObject()->SetActive(false);
    // The point is worked out from the parent, and is the same one that hit the sprite before it
    // was switched off.
    EXPECT_EQ(ui.uiCamera->Raycast(ScreenOf(clipGo, {150, 0, 0})), nullptr);
}

TEST_F(UICameraTest, WindowEventsFlipToBottomLeftPixels) {
    // Its centre is at pixel (60, 1240) counted from the bottom left. If the event's y of 40 were
    // used without flipping, the press would land near the bottom of the screen and miss.
    Recorder* a = Target("A", {-300, 600, 0}, 60, 60, 1); // near the top-left corner
    InputEvent e;
    e.type = InputEvent::Type::MouseButtonDown;
    e.button = MouseButton::Left;
    e.x = 60; // 360 - 300
    e.y = 40; // 1280 - (640 + 600)
    ui.uiCamera->ProcessEvent(e);
    e.type = InputEvent::Type::MouseButtonUp;
    ui.uiCamera->ProcessEvent(e);
    const auto got = Take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "A:click"), 1);
    (void)a;
}

// A second finger touching while the first is down neither presses nor clicks anything;
// the first finger's tap is one click where it touched.
TEST_F(UICameraTest, OnlyTheFirstFingerDrivesThePointer) {
    Target("A", {-200, 0, 0}, 100, 100, 1);
    Target("B", {200, 0, 0}, 100, 100, 1);
    using Type = InputEvent::Type;
    // Takes pixels from the bottom left, like the rest of the tests, and converts them to what a
    // touch event carries: (160, 640) becomes about (0.22, 0.5). A is centred at x = 360 - 200 =
    // 160 and B at 560.
    auto finger = [&](Type type, int64_t id, float x, float y) {
        InputEvent e;
        e.type = type;
        e.finger = id;
        e.x = x / 720; // normalised, top-left origin
        e.y = 1 - y / 1280;
        ui.uiCamera->ProcessEvent(e);
    };
    finger(Type::FingerDown, 1, 160, 640); // A
    finger(Type::FingerDown, 2, 560, 640); // B, ignored
    finger(Type::FingerMotion, 2, 565, 640);
    finger(Type::FingerUp, 2, 565, 640);
    finger(Type::FingerUp, 1, 160, 640);
    const auto got = Take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "A:click"), 1);
    // Looks for any event at all on B, so even a hover caused by the second finger would fail the
    // test.
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& s) { return s.starts_with("B:"); }),
              0)
        << fmt::format("{}", fmt::join(got, " "));
    // The next touch by any finger drives the pointer again.
    finger(Type::FingerDown, 2, 560, 640);
    // Finger 2 was ignored before, but the first finger has lifted since, so the same id can now
    // take over the pointer.
    finger(Type::FingerUp, 2, 560, 640);
    const auto second = Take();
    EXPECT_EQ(std::count(second.begin(), second.end(), "B:click"), 1);
}

} // namespace

// A handler that destroys its own object at once (a button rebuilding the list it sits
// in): the release and the click end quietly, and the next click reaches what is there.
class SelfDestroying : public Behaviour, public UIEventHandler {
public:
    // Chooses the moment of destruction: false waits for the click, true acts on the release,
    // which comes just before the click, so the camera is left with a click whose target no longer
    // exists.
    bool onRelease = false;
    void OnPress(bool pressed) override {
        if (!pressed && onRelease)
            Object::DestroyImmediate(gameObject());
    }
    void OnClick() override { Object::DestroyImmediate(gameObject()); }
};

TEST_F(UICameraTest, AHandlerMayDestroyTheObjectItWasSentTo) {
    // Runs once for each moment of destruction, with new objects both times.
    for (bool onRelease : {false, true}) {
        Recorder* back = Target("Back", {0, 0, 0}, 400, 400, 1);
        UISprite* front = MakeSprite("Front", {0, 0, 0}, 100, 100, 5);
        front->gameObject()->AddComponent<SelfDestroying>()->onRelease = onRelease;
        const Vector2 p = ScreenOf(front->gameObject());
        ui.uiCamera->InjectClick(p);
        // Immediate destruction takes effect within the click, so without a frame in between the
        // same point already reaches Back underneath.
        EXPECT_EQ(ui.uiCamera->Raycast(p), back->gameObject()) << onRelease;
        // Drops whatever Back received during the first click, so the count below belongs to the
        // second one.
        Take();
        ui.uiCamera->InjectClick(p);
        const auto got = Take();
        EXPECT_EQ(std::count(got.begin(), got.end(), "Back:click"), 1) << onRelease;
        // Back outlives the round otherwise, and the next round would have two objects of that
        // name at the same place and depth.
        Object::DestroyImmediate(back->gameObject());
    }
}
