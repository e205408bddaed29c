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
} // namespace engine

namespace Converters {

using ClickBoolEvent = std::function<void(engine::GameObject*, bool)>;              // 0: press, select, hover
using ClickEvent = std::function<void(engine::GameObject*)>;                        // 1: click, double click
using ObjectComparison = std::function<int(MonoObject*, MonoObject*)>;              // 2: sorting
using UIAction = std::function<void()>;                                             // 3
using CameraMoveEvent = std::function<void(engine::Vector2)>;                       // 4
using ClickVectorEvent = std::function<void(engine::GameObject*, engine::Vector2)>; // 5: drag, scroll
using EventDelegateCallback = std::function<void()>;                                // 6
using TrackEntryEvent = std::function<void(engine::Object*)>;                       // 7
using TrackEntryDataEvent = std::function<void(engine::Object*, engine::Object*)>;  // 8
using MessageComparison = std::function<int(MonoObject*, MonoObject*)>;             // 9
using ScrollDragNotification = std::function<void()>;                               // 10
using WrapContentInitializer = std::function<void(engine::GameObject*, int, int)>;  // 11
using RecycleItemRefresh = std::function<void(engine::GameObject*, int)>;           // 12
using VideoPlayerEvent = std::function<void(engine::Object*)>;                      // 13
using TweenCallback = std::function<void()>;                                        // 14
using ObjectPredicate = std::function<bool(MonoObject*)>;                           // 15
using ThreadStart = std::function<void()>;                                          // 16
using TweenFloatGetter = std::function<float()>;                                    // 17
using TweenFloatSetter = std::function<void(float)>;                                // 18
using WaitCallback = std::function<void(MonoObject*)>; // 19: thread-pool work item

ClickBoolEvent ToClickBoolEvent(MonoObject* callback);
ClickEvent ToClickEvent(MonoObject* callback);
ObjectComparison ToObjectComparison(MonoObject* callback);
UIAction ToUIAction(MonoObject* callback);
CameraMoveEvent ToCameraMoveEvent(MonoObject* callback);
ClickVectorEvent ToClickVectorEvent(MonoObject* callback);
EventDelegateCallback ToEventDelegateCallback(MonoObject* callback);
TrackEntryEvent ToTrackEntryEvent(MonoObject* callback);
TrackEntryDataEvent ToTrackEntryDataEvent(MonoObject* callback);
MessageComparison ToMessageComparison(MonoObject* callback);
ScrollDragNotification ToScrollDragNotification(MonoObject* callback);
WrapContentInitializer ToWrapContentInitializer(MonoObject* callback);
RecycleItemRefresh ToRecycleItemRefresh(MonoObject* callback);
VideoPlayerEvent ToVideoPlayerEvent(MonoObject* callback);
TweenCallback ToTweenCallback(MonoObject* callback);
ObjectPredicate ToObjectPredicate(MonoObject* callback);
ThreadStart ToThreadStart(MonoObject* callback);
TweenFloatGetter ToTweenFloatGetter(MonoObject* callback);
TweenFloatSetter ToTweenFloatSetter(MonoObject* callback);
WaitCallback ToWaitCallback(MonoObject* callback);

// Registered method delegates host members take directly: () and (bool).
std::function<void()> ToAction(MonoObject* callback);
std::function<void(bool)> ToBoolAction(MonoObject* callback);

// The generic signature converter n wraps (0-19).
const std::string& WrappedSignature(int n);

} // namespace Converters
