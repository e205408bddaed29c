// EnumeratorAdaptor: runs a hot-fix IEnumerator as an engine frame-stepped task.
// What the enumerator yields decides the wait:
//   null (or anything unknown)           -> the next frame
//   Kestrel.WaitForSeconds               -> that many seconds of game time
//   a Kestrel.CustomYieldInstruction     -> until its keepWaiting is false, checked
//                                           once per frame (pending host operations
//                                           such as web requests derive from it)
//   another IEnumerator                  -> run it to its end first
// An exception thrown by the enumerator is logged with its stack and ends the task.
#pragma once

#include "engine/core/Task.h"
#include "engine/mono/Types.h"

#include <string>

namespace engine {
class Component;
}

class EnumeratorAdaptor {
public:
    // Starts the enumerator on owner; the task stops with its owner.
    static engine::TaskHandle Start(engine::Component* owner, engine::mono::ManagedObject* enumerator);
    // The task itself, for callers that await it.
    static engine::Task Run(engine::mono::ManagedObject* enumerator);
};
