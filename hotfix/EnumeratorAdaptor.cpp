/*
 * Drives a managed IEnumerator from a native coroutine. Start and Run wrap the enumerator in a GC
 * handle, and RunHandle loops over it: Advance makes one MoveNext/Current pair and describes the
 * result as a Step, which the loop turns into one engine wait. A nested enumerator goes through
 * RunHandle again, so its whole run is a single wait of the outer one. Managed objects are reached
 * through handles across waits, and a handle that yields null ends the run.
 */
#include "hotfix/EnumeratorAdaptor.h"

#include "engine/core/Component.h"
#include "engine/mono/Boxing.h"
#include "engine/mono/Classes.h"
#include "engine/mono/Domain.h"
#include "engine/mono/Methods.h"
#include "engine/mono/Runtime.h"

#include <memory>

namespace {

using engine::mono::ClassFullName;
using engine::mono::ClassOf;
using engine::mono::Domain;
using engine::mono::GcHandle;
using engine::mono::ManagedClass;
using engine::mono::ManagedMethod;
using engine::mono::ManagedObject;
using engine::mono::Method;
using engine::mono::VirtualMethod;

struct EnumeratorMembers {
    ManagedClass* enumerator = nullptr;
    ManagedMethod* moveNext = nullptr;
    ManagedMethod* current = nullptr;
};

// The interface methods are looked up once, on first use, and kept for the process. They are only
// the interface's declarations; Advance resolves them to each object's own implementation before
// invoking.
const EnumeratorMembers& Members() {
    static EnumeratorMembers m = [] {
        EnumeratorMembers e;
        e.enumerator = engine::mono::CorlibClass("System.Collections", "IEnumerator");
        e.moveNext = engine::mono::FindMethod(e.enumerator, "MoveNext", 0);
        e.current = engine::mono::FindMethod(e.enumerator, "get_Current", 0);
        return e;
    }();
    return m;
}

// How long to wait after one step.
struct Step {
    // The defaults describe a finished enumerator, so "return {}" in Advance ends the task.
    bool done = true;
    float seconds = -1;               // >= 0: game seconds
    std::shared_ptr<GcHandle> nested; // run first
    std::shared_ptr<GcHandle> until;  // a CustomYieldInstruction: while keepWaiting
};

// False once the instruction stops waiting (or throws, or its domain is gone).
bool KeepWaiting(const GcHandle& instruction) {
    ManagedObject* y = instruction.Get();
    if (!y)
        return false;
    // The getter is resolved against the object's runtime class, so a derived instruction's
    // override of keepWaiting is the one asked.
    ManagedMethod* getter = VirtualMethod(y, engine::mono::FindPropertyGetter(ClassOf(y), "keepWaiting"));
    if (!getter)
        return false;
    bool failed = false;
    ManagedObject* boxed = Method(getter, instruction.State()).InvokeRaw(y, nullptr, &failed);
    // The result is unboxed only when the call did not throw. A throwing getter ends this wait,
    // not the task: the enumerator is advanced again.
    return !failed && engine::mono::Unbox<bool>(boxed);
}

// Walks up the base classes, so a hot-fix class deriving from the instruction matches at its
// parent or further up.
bool IsCustomYield(ManagedClass* k) {
    for (ManagedClass* c = k; c; c = engine::mono::ParentOf(c))
        if (ClassFullName(c) == "Kestrel.CustomYieldInstruction")
            return true;
    return false;
}

Step Advance(const GcHandle& handle) {
    ManagedObject* e = handle.Get();
    if (!e)
        return {};
    const auto& m = Members();
    Method moveNext(VirtualMethod(e, m.moveNext), handle.State());
    bool failed = false;
    ManagedObject* more = moveNext.InvokeRaw(e, nullptr, &failed, "task " + engine::mono::ClassName(e));
    // A throw and a normal end look the same to the caller: both return the finished Step.
    if (failed || !engine::mono::Unbox<bool>(more))
        return {};
    Method current(VirtualMethod(e, m.current), handle.State());
    ManagedObject* yielded = current.InvokeRaw(e, nullptr, &failed, "task " + engine::mono::ClassName(e));
    if (failed)
        return {};
    Step step;
    step.done = false;
    // With no handle and seconds still -1, RunHandle falls through to its next-frame wait.
    if (!yielded)
        return step;
    ManagedClass* k = ClassOf(yielded);
    // The order matters: an instruction that also implements IEnumerator is polled through
    // keepWaiting instead of being run as a nested enumerator.
    if (ClassFullName(k) == "Kestrel.WaitForSeconds") {
        // A value of 2.5 waits 2.5 seconds and 0 still goes to WaitSeconds, but -3 fails the
        // "seconds >= 0" test and waits one frame.
        step.seconds = engine::mono::FieldValue<float>(yielded, "seconds");
    } else if (IsCustomYield(k)) {
        step.until = std::make_shared<GcHandle>(yielded, handle.State());
    } else if (engine::mono::IsInstanceOf(yielded, m.enumerator)) {
        step.nested = std::make_shared<GcHandle>(yielded, handle.State());
    }
    return step;
}

engine::Task RunHandle(std::shared_ptr<GcHandle> handle) {
    // Awaiters and tasks are named before they are awaited, and no object with a
    // destructor lives across a suspension inside the loop body: this compiler destroys
    // such temporaries twice in coroutines.
    std::shared_ptr<GcHandle> until, nested;
    for (;;) {
        // Managed objects are re-read from the handle after every wait: the coroutine
        // frame lives on the heap, where the collector does not look.
        float seconds = -1;
        {
            // The Step lives in this inner scope so that it is destroyed before any co_await
            // below.
            Step step = Advance(*handle);
            if (step.done)
                co_return;
            until = std::move(step.until);
            nested = std::move(step.nested);
            seconds = step.seconds;
        }
        if (until) {
            // The lambda holds its own reference to the handle, so the instruction stays reachable
            // for as long as the wait polls it.
            auto wait = engine::WaitUntil([until] { return !KeepWaiting(*until); });
            co_await wait;
        } else if (nested) {
            engine::Task inner = RunHandle(std::move(nested));
            co_await inner;
        } else if (seconds >= 0) {
            auto wait = engine::WaitSeconds(seconds);
            co_await wait;
        } else {
            co_await engine::NextFrame();
        }
        // Lets go of the finished instruction before the next MoveNext.
        until.reset();
    }
}

std::shared_ptr<GcHandle> Hold(ManagedObject* enumerator) {
    Domain* d = engine::mono::Runtime::CurrentDomain();
    return std::make_shared<GcHandle>(enumerator, d ? d->State() : nullptr);
}

} // namespace

// Not a coroutine itself: the handle is made during this call, so the raw pointer never enters a
// coroutine frame.
engine::Task EnumeratorAdaptor::Run(ManagedObject* enumerator) {
    return RunHandle(Hold(enumerator));
}

engine::TaskHandle EnumeratorAdaptor::Start(engine::Component* owner, ManagedObject* enumerator) {
    if (!owner || !enumerator)
        return {};
    return owner->StartTask(Run(enumerator), "hot-fix " + engine::mono::ClassName(enumerator));
}
