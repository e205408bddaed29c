// Converters 0-19: from the generic callbacks hot-fix code creates (System.Action<...>,
// System.Func<...>) to the callback types host and engine interfaces take. Each one
// checks the callback's signature at hand-over (InvalidCastError when it differs) and
// returns a host callback that passes its arguments unchanged and returns the result.
//
//   UIEventListener::Get(go)->onClick = Converters::ToClickEvent(managedCallback);
#pragma once

#include "engine/core/Math.h"
#include "hotfix/DelegateManager.h"

#include <functional>
#include <string>

namespace engine {
class Object;
class GameObject;
class VideoPlayer;
} // namespace engine

namespace Converters {

using engine::mono::ManagedObject;

// A skeletal animation's track entry and keyed event, as host code raises them; hot-fix
// callbacks receive them as Kestrel.TrackEntry and Kestrel.Event.
struct TrackEntry {
    int trackIndex = 0;
    std::string animation;
    bool loop = false;
    float trackTime = 0;
};
struct SkeletonEvent {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float time = 0;
};

using ClickBoolEvent = std::function<void(engine::GameObject*, bool)>;              // 0: press, select, hover
using ClickEvent = std::function<void(engine::GameObject*)>;                        // 1: click, double click
using ObjectComparison = std::function<int(ManagedObject*, ManagedObject*)>;        // 2: sorting
using UIAction = std::function<void()>;                                             // 3
using CameraMoveEvent = std::function<void(engine::Vector2)>;                       // 4
using ClickVectorEvent = std::function<void(engine::GameObject*, engine::Vector2)>; // 5: drag, scroll
using EventDelegateCallback = std::function<void()>;                                // 6
using TrackEntryEvent = std::function<void(const TrackEntry&)>;                     // 7
using TrackEntryDataEvent = std::function<void(const TrackEntry&, const SkeletonEvent&)>; // 8
using MessageComparison = std::function<int(ManagedObject*, ManagedObject*)>;             // 9
using ScrollDragNotification = std::function<void()>;                                     // 10
using WrapContentInitializer = std::function<void(engine::GameObject*, int, int)>;        // 11
using RecycleItemRefresh = std::function<void(engine::GameObject*, int)>;                 // 12
using VideoPlayerEvent = std::function<void(engine::VideoPlayer*)>;                       // 13
using TweenCallback = std::function<void()>;                                              // 14
using ObjectPredicate = std::function<bool(ManagedObject*)>;                              // 15
using ThreadStart = std::function<void()>;                                                // 16
using TweenFloatGetter = std::function<float()>;                                          // 17
using TweenFloatSetter = std::function<void(float)>;                                      // 18
using WaitCallback = std::function<void(ManagedObject*)>; // 19: thread-pool work item

ClickBoolEvent ToClickBoolEvent(ManagedObject* callback);
ClickEvent ToClickEvent(ManagedObject* callback);
ObjectComparison ToObjectComparison(ManagedObject* callback);
UIAction ToUIAction(ManagedObject* callback);
CameraMoveEvent ToCameraMoveEvent(ManagedObject* callback);
ClickVectorEvent ToClickVectorEvent(ManagedObject* callback);
EventDelegateCallback ToEventDelegateCallback(ManagedObject* callback);
TrackEntryEvent ToTrackEntryEvent(ManagedObject* callback);
TrackEntryDataEvent ToTrackEntryDataEvent(ManagedObject* callback);
MessageComparison ToMessageComparison(ManagedObject* callback);
ScrollDragNotification ToScrollDragNotification(ManagedObject* callback);
WrapContentInitializer ToWrapContentInitializer(ManagedObject* callback);
RecycleItemRefresh ToRecycleItemRefresh(ManagedObject* callback);
VideoPlayerEvent ToVideoPlayerEvent(ManagedObject* callback);
TweenCallback ToTweenCallback(ManagedObject* callback);
ObjectPredicate ToObjectPredicate(ManagedObject* callback);
ThreadStart ToThreadStart(ManagedObject* callback);
TweenFloatGetter ToTweenFloatGetter(ManagedObject* callback);
TweenFloatSetter ToTweenFloatSetter(ManagedObject* callback);
WaitCallback ToWaitCallback(ManagedObject* callback);

// Registered method delegates host members take directly: () and (bool).
std::function<void()> ToAction(ManagedObject* callback);
std::function<void(bool)> ToBoolAction(ManagedObject* callback);

// The generic signature converter n wraps (0-19).
const std::string& WrappedSignature(int n);

} // namespace Converters
