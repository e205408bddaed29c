// The walking figure and the walking preview on the real scene, headless: facing by
// angle, the frames shown (mirrored for the right-facing directions), step timing at
// 200 pixels a second, and walks along the road search's route.
#include "MapEditorTestSupport.h"

#include "map/editor/MapPlayer.h"

#include "engine/ui/UISpriteAnimation.h"

#include <cmath>

using namespace maptest;
using Map::MapPlayer;
using Map::MapPlayerDirection;
using Map::MapPlayerState;

namespace {

TEST(MapPlayerAngleTest, AnglesGiveTheDirectionAndFramesOfAStep) {
    struct Case {
        engine::Vector2 step;
        float angle;
        MapPlayerDirection direction;
        std::string runFrames;
    };
    const Case cases[] = {
        {{60, 30}, 26.565f, MapPlayerDirection::RigthUp, "run_leftup_"},
        {{0, -30}, 270, MapPlayerDirection::Down, "run_down_"},
        {{0, 0}, 0, MapPlayerDirection::Right, "run_left_"},
        {{30, 0}, 0, MapPlayerDirection::Right, "run_left_"},
        {{-60, 30}, 153.435f, MapPlayerDirection::LeftUp, "run_leftup_"},
        {{-30, 0}, 180, MapPlayerDirection::Left, "run_left_"},
        {{-60, -30}, 206.565f, MapPlayerDirection::LeftDown, "run_leftdown_"},
        {{60, -30}, 333.435f, MapPlayerDirection::RightDown, "run_leftdown_"},
        {{0, 30}, 90, MapPlayerDirection::Up, "run_up_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step.x << "," << c.step.y);
        const float angle = MapPlayer::VectorAngle(c.step, {1, 0});
        EXPECT_NEAR(angle, c.angle, 0.01f);
        EXPECT_EQ(MapPlayer::getMapPlayerDirection(angle), c.direction);
        EXPECT_EQ(MapPlayer::FramePrefix(c.direction, MapPlayerState::Run), c.runFrames);
    }
    // Sector boundaries face right.
    EXPECT_EQ(MapPlayer::getMapPlayerDirection(22.5f), MapPlayerDirection::Right);
    EXPECT_EQ(MapPlayer::getMapPlayerDirection(67.5f), MapPlayerDirection::Right);
    EXPECT_EQ(MapPlayer::getMapPlayerDirection(337.6f), MapPlayerDirection::Right);
    EXPECT_EQ(MapPlayer::FramePrefix(MapPlayerDirection::LeftDown, MapPlayerState::Idle), "idle_leftdown_");
}

class MapPlayerTest : public MapEditorFixture {
protected:
    MapPlayer* Player() const { return view->mapPlayer->GetComponent<MapPlayer>(); }
    engine::Vector2 PlayerAt() const {
        const engine::Vector3 p = view->mapPlayer->transform()->LocalPosition();
        return {p.x, p.y};
    }
};

TEST_F(MapPlayerTest, WalksEachStepAtTwoHundredPixelsASecondThenIdles) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    view->OnWorkClicked();
    Step();
    MapPlayer* player = Player();
    std::vector<engine::Vector2> reached;
    player->PlayMoveAnimation({{60, 30}, {60, 0}}, [&](engine::Vector2 p) { reached.push_back(p); });
    EXPECT_EQ(player->currentDirection, MapPlayerDirection::RigthUp);
    EXPECT_EQ(player->playAnimation->NamePrefix(), "run_leftup_");
    EXPECT_EQ(view->mapPlayer->transform()->LocalScale().x, -1) << "right-facing frames are mirrored";
    EXPECT_NEAR(player->playerTweenPosition->duration, 0.3354f, 0.001f);
    engine->StepFor(0.2);
    EXPECT_TRUE(reached.empty());
    engine->StepFor(0.2);
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(reached[0], engine::Vector2(60, 30));
    EXPECT_EQ(player->currentDirection, MapPlayerDirection::Down);
    EXPECT_EQ(player->playAnimation->NamePrefix(), "run_down_");
    engine->StepFor(0.3);
    ASSERT_EQ(reached.size(), 2u);
    EXPECT_EQ(PlayerAt(), engine::Vector2(60, 0));
    EXPECT_EQ(player->playAnimation->NamePrefix(), "idle_down_");
    EXPECT_EQ(view->mapPlayer->transform()->LocalScale().x, 1);
    EXPECT_FALSE(player->IsWalking());

    // Dragged by hand at zoom 2, the figure moves half the pointer's way in pixel space.
    view->OnEnlargeClicked();
    for (int i = 0; i < 9; ++i)
        view->OnEnlargeClicked();
    player->OnDragPlayer({40, -20});
    EXPECT_NEAR(PlayerAt().x, 80, 0.01f);
    EXPECT_NEAR(PlayerAt().y, -10, 0.01f);
}

TEST_F(MapPlayerTest, AClickInWalkingModeWalksTheRouteOfTheRoadSearch) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    view->OnWorkClicked();
    Step();
    EXPECT_TRUE(view->isWork);
    EXPECT_TRUE(view->mapPlayer->ActiveSelf());
    ClickCell(3, 0);
    ASSERT_EQ(view->lastRoute.size(), 3u);
    EXPECT_EQ(view->lastRoute.back(), engine::Vector2(90, 45));
    engine->StepFor(2);
    EXPECT_EQ(PlayerAt(), engine::Vector2(90, 45));
    EXPECT_EQ(view->currentPosKey, "3_0");
    EXPECT_TRUE(Cell(3, 0).Region == 0) << "walking paints nothing";

    // A mountain target: the walk ends on the reached cell nearest to it.
    Map::MapDataManager::Instance().GridDataDictionary->Find("6_0")->Land = 2;
    ClickCell(6, 0);
    engine->StepFor(2);
    EXPECT_EQ(view->currentPosKey, "5_0");

    // A click on the figure's own cell does not move it.
    const engine::Vector2 before = PlayerAt();
    ClickCell(5, 0);
    engine->StepFor(1);
    EXPECT_EQ(PlayerAt(), before);

    // Leaving the walking tool hides the figure.
    view->OnRegionClicked();
    EXPECT_FALSE(view->mapPlayer->ActiveSelf());
    EXPECT_FALSE(view->isWork);
}

} // namespace
