// The walking figure and the walking preview on the real scene, headless: facing by
// angle, the frames shown (mirrored for the right-facing directions), step timing at
// 200 pixels a second, and walks along the road search's route.
#include "MapEditorTestSupport.h"

#include "map/editor/MapPlayer.h"
#include "map/editor/RoadGrid.h"
#include "map/editor/ScaleTexcoord.h"

#include "engine/gfx/Material.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UISprite.h"

#include "engine/ui/UISpriteAnimation.h"

#include <cmath>

using namespace maptest;
using Map::MapPlayer;
using Map::MapPlayerDirection;
using Map::MapPlayerState;

namespace {

// Goes through the static helpers in the order a walk needs them: step to angle, angle to
// direction, direction and state to the prefix of the frame names. No scene is needed.
TEST(MapPlayerAngleTest, AnglesGiveTheDirectionAndFramesOfAStep) {
    struct Case {
        engine::Vector2 step;
        float angle;
        MapPlayerDirection direction;
        std::string runFrames;
    };
    // Rows that differ only in left and right share a prefix, because right-facing directions
    // reuse the left-facing frames. The zero step has no angle of its own and must come out as 0,
    // so it faces Right.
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
        // The angle is measured from the positive x axis, counter-clockwise with y up, and stays
        // within 0 to 360. Step (60, 30) gives atan(30/60) = 26.565, and straight down gives 270,
        // not -90.
        const float angle = MapPlayer::VectorAngle(c.step, {1, 0});
        EXPECT_NEAR(angle, c.angle, 0.01f);
        EXPECT_EQ(MapPlayer::getMapPlayerDirection(angle), c.direction);
        // Takes the expected direction from the table, not the computed one, so a wrong sector
        // does not also fail this check.
        EXPECT_EQ(MapPlayer::FramePrefix(c.direction, MapPlayerState::Run), c.runFrames);
    }
    // Sector boundaries face right.
    EXPECT_EQ(MapPlayer::getMapPlayerDirection(22.5f), MapPlayerDirection::Right);
    // 67.5 lies between RigthUp and Up, so Right is the fallback for a boundary angle and not a
    // neighbouring sector.
    EXPECT_EQ(MapPlayer::getMapPlayerDirection(67.5f), MapPlayerDirection::Right);
    // The Right sector wraps around 0: 337.6 is just past its lower boundary at 360 - 22.5 =
    // 337.5.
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
    // Walking mode, with the figure then put on the picture's corner cell, where the walks
    // of these tests start.
    void WalkFromTheCorner() {
        // The origin has to be set last. Entering walking mode puts the figure in the middle of
        // the viewport, which would overwrite a position set earlier.
        view->OnWorkClicked();
        Step();
        view->mapPlayer->transform()->SetLocalPosition({0, 0, 0});
    }
};

TEST_F(MapPlayerTest, TheFigureStartsOnTheCellInTheMiddleOfTheViewport) {
    // A tall picture opens on its top; a small one sits in the middle of the viewport.
    for (const auto& [w, h] : {std::pair{1200, 3000}, std::pair{600, 300}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        CreateMap(WritePicture(dir / ("bg" + std::to_string(w) + ".png"), w, h));
        // Scrolled before the mode is entered, because the starting cell depends on the part of
        // the picture the viewport shows.
        view->verticalScrollBar->SetValue(0);
        view->OnWorkClicked();
        Step();
        // Snapping a point to its cell's centre returns the same point only if it was already a
        // centre, so the round trip below proves the alignment.
        const engine::Vector2 at = PlayerAt();
        // On a cell's centre, inside the picture by at least a cell.
        EXPECT_EQ(view->getCenterPointByWordPoint(view->getWorldPointByPixel(at)), at);
        // One cell is 60 x 30 pixels. For the 600 x 300 picture this allows x from 60 to 540 and y
        // from 30 to 270.
        EXPECT_GE(at.x, 60);
        EXPECT_LE(at.x, static_cast<float>(w) - 60);
        EXPECT_GE(at.y, 30);
        EXPECT_LE(at.y, static_cast<float>(h) - 30);
        // The whole figure inside the viewport.
        for (const engine::Vector3& corner :
             view->mapPlayer->GetComponent<engine::UIWidget>()->WorldCorners())
            EXPECT_TRUE(view->mapContent->ContainsWorldPoint(corner));
    }
}

TEST_F(MapPlayerTest, WalksEachStepAtTwoHundredPixelsASecondThenIdles) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    WalkFromTheCorner();
    MapPlayer* player = Player();
    std::vector<engine::Vector2> reached;
    // The points are absolute positions, not offsets: from (60, 30) to (60, 0) is a step of (0,
    // -30), hence Down. The callback runs once for each point, on arrival.
    player->PlayMoveAnimation({{60, 30}, {60, 0}}, [&](engine::Vector2 p) { reached.push_back(p); });
    EXPECT_EQ(player->currentDirection, MapPlayerDirection::RigthUp);
    EXPECT_EQ(player->playAnimation->NamePrefix(), "run_leftup_");
    EXPECT_EQ(view->mapPlayer->transform()->LocalScale().x, -1) << "right-facing frames are mirrored";
    // The first leg is sqrt(60² + 30²) = 67.08 pixels long, and 67.08 / 200 = 0.3354 seconds.
    EXPECT_NEAR(player->playerTweenPosition->duration, 0.3354f, 0.001f);
    // The first leg ends at 0.335 s and the second, 30 pixels long, 0.15 s later at about 0.485 s.
    // The checks at 0.2, 0.4 and 0.7 s therefore fall before, between and after the two arrivals.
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
    // Idle frames keep the direction of the last step.
    EXPECT_EQ(player->playAnimation->NamePrefix(), "idle_down_");
    EXPECT_EQ(view->mapPlayer->transform()->LocalScale().x, 1);
    EXPECT_FALSE(player->IsWalking());

    // Dragged by hand at zoom 2, the figure moves half the pointer's way in pixel space.
    view->OnEnlargeClicked();
    for (int i = 0; i < 9; ++i)
        view->OnEnlargeClicked();
    // From (60, 0) the drag adds (40, -20) / 2 = (20, -10). The result has a negative y, so a drag
    // is not held to the picture's edge at 0.
    player->OnDragPlayer({40, -20});
    EXPECT_NEAR(PlayerAt().x, 80, 0.01f);
    EXPECT_NEAR(PlayerAt().y, -10, 0.01f);
}

TEST_F(MapPlayerTest, AClickInWalkingModeWalksTheRouteOfTheRoadSearch) {
    CreateMap(WritePicture(dir / "bg.png", 600, 300));
    WalkFromTheCorner();
    EXPECT_TRUE(view->isWork);
    EXPECT_TRUE(view->mapPlayer->ActiveSelf());
    ClickCell(3, 0);
    // An assertion that stops the test, since back() on an empty route would be undefined.
    ASSERT_EQ(view->lastRoute.size(), 3u);
    EXPECT_EQ(view->lastRoute.back(), engine::Vector2(90, 45));
    // Cell 3_0 is about 100 pixels from the corner, half a second of walking, so two seconds leave
    // ample room.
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
    // Relies on the walk above having ended on 5_0; from any other cell this click would start a
    // new walk.
    ClickCell(5, 0);
    engine->StepFor(1);
    EXPECT_EQ(PlayerAt(), before);

    // Leaving the walking tool hides the figure.
    view->OnRegionClicked();
    EXPECT_FALSE(view->mapPlayer->ActiveSelf());
    EXPECT_FALSE(view->isWork);
}

} // namespace

namespace {

TEST_F(MapPlayerTest, RoadGridColoursItsFourLayersAndDimsTheHiddenOnes) {
    // The cell size must be set before Init, which sizes the sprites from it.
    Map::MapDataManager::Instance().SetGridWidth(61);
    Map::MapDataManager::Instance().SetGridHeight(30);
    engine::GameObject* go = engine::GameObject::Create("RoadGrid", scene.ui.root->transform());
    auto* grid = go->AddComponent<Map::RoadGrid>();
    auto sprite = [&](const char* name) {
        return engine::GameObject::Create(name, go->transform())->AddComponent<engine::UISprite>();
    };
    // Sprites and labels are wired by hand before Init, which already works on them.
    grid->landSprite = sprite("land");
    grid->regionSprite = sprite("region");
    grid->fixedPointSprite = sprite("fix");
    grid->areaSprite = sprite("area");
    grid->regionId = engine::GameObject::Create("regionId", go->transform())->AddComponent<engine::UILabel>();
    grid->areaId = engine::GameObject::Create("areaId", go->transform())->AddComponent<engine::UILabel>();
    grid->Init();
    EXPECT_EQ(grid->landSprite->Width(), 54); // 0.9 x 61, truncated
    EXPECT_EQ(grid->landSprite->Height(), 27);
    EXPECT_EQ(grid->fixedPointSprite->Width(), 30);
    EXPECT_EQ(grid->regionSprite->Width(), 61);
    EXPECT_EQ(grid->areaSprite->GetColor().a, 0);

    // Region 3 gives alpha 0.8 and the label "3". Id 0, used for the area below, means none: alpha
    // 0 and an empty label.
    grid->setRegionColor(Map::MapDataManager::GetColorByRegion(3), 3);
    grid->setLandColor(Map::MapDataManager::GetColorByLand(2));
    grid->setAreaColor(Map::MapDataManager::GetColorByRegion(0), 0);
    EXPECT_FLOAT_EQ(grid->regionSprite->GetColor().a, 0.8f);
    EXPECT_EQ(grid->regionId->Text(), "3");
    EXPECT_FLOAT_EQ(grid->landSprite->GetColor().a, 0.5f);
    EXPECT_EQ(grid->areaSprite->GetColor().a, 0);
    EXPECT_EQ(grid->areaId->Text(), "");
    // The first flag belongs to the land layer. Switching it off dims the layer to 0.01 and not to
    // 0, so it still differs from a layer with nothing to show. A flag of 1 leaves the region's
    // 0.8 untouched.
    grid->showInfo({0, 1, 1, 1});
    EXPECT_FLOAT_EQ(grid->landSprite->GetColor().a, 0.01f);
    EXPECT_FLOAT_EQ(grid->regionSprite->GetColor().a, 0.8f);
    EXPECT_EQ(grid->areaSprite->GetColor().a, 0) << "an invisible layer stays invisible";
}

TEST_F(MapPlayerTest, ScaleTexcoordHandsTheSpriteRectangleToTheAtlasMaterial) {
    auto atlas = std::make_shared<engine::UIAtlas>(std::make_shared<engine::Texture2D>(256, 128, "atlas"));
    atlas->AddSprite({"frame", 64, 32, 32, 16});
    atlas->SetMaterial(std::make_shared<engine::Material>(nullptr));
    engine::GameObject* go = engine::GameObject::Create("sprite", scene.ui.root->transform());
    // Kept inactive while it is put together, so that the component first runs with its sprite
    // already assigned.
    go->SetActive(false);
    auto* sprite = go->AddComponent<engine::UISprite>();
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName("frame");
    auto* texcoord = go->AddComponent<Map::ScaleTexcoord>();
    texcoord->s = sprite;
    go->SetActive(true);
    Step();
    // Sizes and offsets are fractions of the 256 x 128 texture: 32/256 and 16/128 give 0.125,
    // 64/256 and 32/128 give 0.25. The y offset is taken as it stands, not flipped, which would
    // give 0.625.
    EXPECT_FLOAT_EQ(texcoord->wr, 0.125f);
    EXPECT_FLOAT_EQ(texcoord->hr, 0.125f);
    EXPECT_FLOAT_EQ(texcoord->offX, 0.25f);
    EXPECT_FLOAT_EQ(texcoord->offY, 0.25f);
    EXPECT_TRUE(log->Contains("64 32 32 16"));
    EXPECT_TRUE(log->Contains("0.125 0.125 0.25 0.25"));
    // Read back through the atlas, since the values go to the atlas's own material.
    EXPECT_FLOAT_EQ(atlas->GetMaterial()->GetFloat("_WidthRate"), 0.125f);
    EXPECT_FLOAT_EQ(atlas->GetMaterial()->GetFloat("_YOffset"), 0.25f);
}

} // namespace
