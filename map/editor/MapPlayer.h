// MapPlayer: the walking figure of the walking preview. It walks a list of points (cell
// centres in the picture's pixel space) one step at a time at 200 pixels a second,
// facing one of eight directions, and plays the idle or running frames of its facing;
// the right-facing directions show the left-facing frames mirrored. After each step the
// step callback gets the point reached. It can also be dragged by hand.
//
//   player->PlayMoveAnimation({{60, 0}, {90, 15}}, [](engine::Vector2 reached) { ... });
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class TweenPosition;
class UISpriteAnimation;
} // namespace engine

namespace Map {

enum class MapPlayerState { None = 0, Idle = 1, Run = 2 };

// Counter-clockwise from the right in steps of 45 degrees.
enum class MapPlayerDirection {
    Right = 0,
    RigthUp = 1,
    Up = 2,
    LeftUp = 3,
    Left = 4,
    LeftDown = 5,
    Down = 6,
    RightDown = 7
};

class MapPlayer : public engine::Behaviour {
public:
    static constexpr float Speed = 200; // pixels per second

    engine::Ref<engine::UISpriteAnimation> playAnimation;
    engine::Ref<engine::TweenPosition> playerTweenPosition;
    std::vector<engine::Vector2> waitPosList;
    std::function<void(engine::Vector2)> stepEndAction;
    engine::Vector2 destinationPos;
    MapPlayerDirection currentDirection = MapPlayerDirection::Down;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Replaces any walk under way and starts from wherever the figure stands.
    void PlayMoveAnimation(std::vector<engine::Vector2> posList, std::function<void(engine::Vector2)> action);
    void PlayAnimation(MapPlayerDirection direction, MapPlayerState state);
    // 0 to 360 degrees; with to = (1, 0) the counter-clockwise angle of from.
    static float VectorAngle(engine::Vector2 from, engine::Vector2 to);
    static MapPlayerDirection getMapPlayerDirection(float angle);
    // "idle_leftup_" and the like: the frames shown for a facing and state.
    static std::string FramePrefix(MapPlayerDirection direction, MapPlayerState state);
    void OnDragPlayer(engine::Vector2 delta);
    void OnDragPlayerEnd();
    bool IsWalking() const { return m_walking; }

private:
    void updateTweenPosition();
    void OnStepFinished();

    bool m_walking = false;
    bool m_dragHandlers = false;
};

} // namespace Map
