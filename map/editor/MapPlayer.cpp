/*
 * Moves a figure along a list of points and picks the animation that fits its heading.
 * PlayMoveAnimation stores the list, updateTweenPosition takes the front point and starts a tween
 * to it, and the tween's end leads to OnStepFinished, which reports the point and starts the next
 * step until the list is empty. m_walking marks a walk in progress, so finish events outside one
 * are ignored. The finish handler is attached only while the component is enabled.
 */
#include "map/editor/MapPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UISpriteAnimation.h"

#include <algorithm>
#include <cmath>

namespace Map {
namespace {

// Only the five facings that Shown can return have a frame name.
const char* Lower(MapPlayerDirection d) {
    switch (d) {
    case MapPlayerDirection::Up:
        return "up";
    case MapPlayerDirection::LeftUp:
        return "leftup";
    case MapPlayerDirection::Left:
        return "left";
    case MapPlayerDirection::LeftDown:
        return "leftdown";
    case MapPlayerDirection::Down:
        return "down";
    default:
        return "";
    }
}

// Right-facing directions are drawn as their left-facing mirror.
MapPlayerDirection Shown(MapPlayerDirection d, bool& mirrored) {
    // Assumed for the three right-facing cases; the default case takes it back.
    mirrored = true;
    switch (d) {
    case MapPlayerDirection::Right:
        return MapPlayerDirection::Left;
    case MapPlayerDirection::RigthUp:
        return MapPlayerDirection::LeftUp;
    case MapPlayerDirection::RightDown:
        return MapPlayerDirection::LeftDown;
    default:
        mirrored = false;
        return d;
    }
}

} // namespace

void MapPlayer::Start() {
    // Guards against adding the drag handlers twice, which would move the figure twice per drag.
    if (m_dragHandlers)
        return;
    m_dragHandlers = true;
    auto* listener = engine::UIEventListener::Get(gameObject());
    listener->onDrag.Add([this](engine::GameObject*, engine::Vector2 delta) { OnDragPlayer(delta); });
    listener->onDragEnd.Add([this](engine::GameObject*) { OnDragPlayerEnd(); });
}

void MapPlayer::OnEnable() {
    if (playerTweenPosition)
        playerTweenPosition->onFinished.AddOnce("MapPlayer.OnStepFinished", [this] { OnStepFinished(); });
}

// Disabling ends the walk for good: points left in waitPosList are not resumed on enabling, and
// only a new PlayMoveAnimation moves the figure again.
void MapPlayer::OnDisable() {
    if (playerTweenPosition) {
        playerTweenPosition->onFinished.Remove(std::string("MapPlayer.OnStepFinished"));
        playerTweenPosition->SetEnabled(false);
    }
    m_walking = false;
}

void MapPlayer::PlayMoveAnimation(std::vector<engine::Vector2> posList,
                                  std::function<void(engine::Vector2)> action) {
    stepEndAction = std::move(action);
    waitPosList = std::move(posList);
    // An empty list does not stop a step already under way; that step still ends, is reported to
    // the new action, and the figure goes idle.
    if (waitPosList.empty())
        return;
    updateTweenPosition();
}

// waitPosList must not be empty; both callers check this first.
void MapPlayer::updateTweenPosition() {
    destinationPos = waitPosList.front();
    waitPosList.erase(waitPosList.begin());
    const engine::Vector3 at = transform()->LocalPosition();
    const engine::Vector3 start{at.x, at.y, 0};
    const engine::Vector3 end{destinationPos.x, destinationPos.y, 0};
    const float dx = end.x - start.x, dy = end.y - start.y;
    // A step of (30, 30) gives 45 degrees and so RigthUp; a step straight down gives 270 and so
    // Down.
    const float angle = VectorAngle({dx, dy}, {1, 0});
    const MapPlayerDirection direction = getMapPlayerDirection(angle);
    PlayAnimation(direction, MapPlayerState::Run);
    m_walking = true;
    // Without a tween the figure jumps to the point, and the two methods call each other until the
    // list is used up. m_walking must already be set, or OnStepFinished would return at once.
    if (!playerTweenPosition) {
        transform()->SetLocalPosition(end);
        OnStepFinished();
        return;
    }
    playerTweenPosition->ResetToBeginning();
    playerTweenPosition->from = start;
    playerTweenPosition->to = end;
    // Dividing by the distance keeps the speed even: a step of (30, 40) is 50 pixels long and
    // takes 0.25 seconds.
    playerTweenPosition->duration = std::sqrt(dx * dx + dy * dy) / Speed;
    playerTweenPosition->PlayForward();
}

void MapPlayer::OnStepFinished() {
    if (!m_walking)
        return;
    if (stepEndAction)
        stepEndAction(destinationPos);
    if (waitPosList.empty()) {
        m_walking = false;
        PlayAnimation(currentDirection, MapPlayerState::Idle);
        return;
    }
    updateTweenPosition();
}

float MapPlayer::VectorAngle(engine::Vector2 from, engine::Vector2 to) {
    const float root = std::sqrt((from.x * from.x + from.y * from.y) * (to.x * to.x + to.y * to.y));
    float angle = 0;
    // A vector of no length keeps angle 0, and the clamp stops rounding from pushing the cosine
    // outside the range of acos.
    if (root >= 1e-15f)
        angle = std::acos(std::clamp((from.x * to.x + from.y * to.y) / root, -1.0f, 1.0f)) * 57.29578f;
    // acos only covers 0 to 180, so the sign of the cross product tells which side from lies on:
    // (0, -1) gives 90 and becomes 270.
    if (from.x * to.y - from.y * to.x > 0)
        return 360 - angle;
    return angle;
}

MapPlayerDirection MapPlayer::getMapPlayerDirection(float angle) {
    // Each direction owns the 45 degrees around its own angle: 100 lies between 67.5 and 112.5, so
    // i is 2, Up. The cast relies on the enum's numbering.
    for (int i = 1; i <= 7; ++i)
        if (45.0f * static_cast<float>(i) - 22.5f < angle && angle < 45.0f * static_cast<float>(i) + 22.5f)
            return static_cast<MapPlayerDirection>(i);
    return MapPlayerDirection::Right;
}

std::string MapPlayer::FramePrefix(MapPlayerDirection direction, MapPlayerState state) {
    bool mirrored = false;
    const MapPlayerDirection shown = Shown(direction, mirrored);
    return std::string(state == MapPlayerState::Run ? "run" : "idle") + "_" + Lower(shown) + "_";
}

void MapPlayer::PlayAnimation(MapPlayerDirection direction, MapPlayerState state) {
    // Stored even without an animation, because the idle pose after a walk uses it.
    currentDirection = direction;
    bool mirrored = false;
    Shown(direction, mirrored);
    if (!playAnimation)
        return;
    playAnimation->transform()->SetLocalScale({mirrored ? -1.0f : 1.0f, 1, 1});
    playAnimation->SetNamePrefix(FramePrefix(direction, state));
    playAnimation->Play();
}

void MapPlayer::OnDragPlayer(engine::Vector2 delta) {
    // With a parent scale of 2, a drag of 10 moves the figure by 5; no parent or a scale of 0
    // counts as 1.
    engine::Transform* parent = transform()->Parent();
    const float zoom = parent && parent->LocalScale().x != 0 ? parent->LocalScale().x : 1;
    // Screen pixels are UI units here; the zoom of the picture scales them down.
    const engine::Vector3 at = transform()->LocalPosition();
    transform()->SetLocalPosition({at.x + delta.x / zoom, at.y + delta.y / zoom, at.z});
}

void MapPlayer::OnDragPlayerEnd() {
    engine::Log::Info("11OnDragEnd");
}

} // namespace Map
