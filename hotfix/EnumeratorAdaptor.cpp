#include "hotfix/EnumeratorAdaptor.h"

#include "engine/core/Component.h"
#include "engine/mono/Domain.h"
#include "engine/mono/Runtime.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <memory>

namespace {

using engine::mono::Domain;
using engine::mono::GcHandle;
using engine::mono::Method;

struct EnumeratorMembers {
    MonoClass* enumerator = nullptr;
    MonoMethod* moveNext = nullptr;
    MonoMethod* current = nullptr;
};

const EnumeratorMembers& Members() {
    static EnumeratorMembers m = [] {
        EnumeratorMembers e;
        e.enumerator = mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator");
        e.moveNext = mono_class_get_method_from_name(e.enumerator, "MoveNext", 0);
        e.current = mono_class_get_method_from_name(e.enumerator, "get_Current", 0);
        return e;
    }();
    return m;
}

// How long to wait after one step.
struct Step {
    bool done = true;
    float seconds = -1;               // >= 0: game seconds
    std::shared_ptr<GcHandle> nested; // run first
    std::shared_ptr<GcHandle> until;  // a CustomYieldInstruction: while keepWaiting
};

// False once the instruction stops waiting (or throws, or its domain is gone).
bool KeepWaiting(const GcHandle& instruction) {
    MonoObject* y = instruction.Get();
    if (!y)
        return false;
    MonoClass* k = mono_object_get_class(y);
    MonoProperty* prop = nullptr;
    for (MonoClass* c = k; c && !prop; c = mono_class_get_parent(c))
        prop = mono_class_get_property_from_name(c, "keepWaiting");
    if (!prop)
        return false;
    MonoMethod* getter = mono_object_get_virtual_method(y, mono_property_get_get_method(prop));
    bool failed = false;
    MonoObject* boxed = Method(getter, instruction.State()).InvokeRaw(y, nullptr, &failed);
    return !failed && boxed && *static_cast<uint8_t*>(mono_object_unbox(boxed)) != 0;
}

bool IsCustomYield(MonoClass* k) {
    for (MonoClass* c = k; c; c = mono_class_get_parent(c))
        if (engine::mono::ClassFullName(c) == "Kestrel.CustomYieldInstruction")
            return true;
    return false;
}

Step Advance(const GcHandle& handle) {
    MonoObject* e = handle.Get();
    if (!e)
        return {};
    const auto& m = Members();
    Method moveNext(mono_object_get_virtual_method(e, m.moveNext), handle.State());
    bool failed = false;
    MonoObject* more = moveNext.InvokeRaw(e, nullptr, &failed, "task " + engine::mono::ClassName(e));
    if (failed || !more || !*static_cast<uint8_t*>(mono_object_unbox(more)))
        return {};
    Method current(mono_object_get_virtual_method(e, m.current), handle.State());
    MonoObject* yielded = current.InvokeRaw(e, nullptr, &failed, "task " + engine::mono::ClassName(e));
    if (failed)
        return {};
    Step step;
    step.done = false;
    if (!yielded)
        return step;
    MonoClass* k = mono_object_get_class(yielded);
    if (engine::mono::ClassFullName(k) == "Kestrel.WaitForSeconds") {
        float seconds = 0;
        mono_field_get_value(yielded, mono_class_get_field_from_name(k, "seconds"), &seconds);
        step.seconds = seconds;
    } else if (IsCustomYield(k)) {
        step.until = std::make_shared<GcHandle>(yielded, handle.State());
    } else if (mono_object_isinst(yielded, m.enumerator)) {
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
            Step step = Advance(*handle);
            if (step.done)
                co_return;
            until = std::move(step.until);
            nested = std::move(step.nested);
            seconds = step.seconds;
        }
        if (until) {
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
        until.reset();
    }
}

std::shared_ptr<GcHandle> Hold(MonoObject* enumerator) {
    Domain* d = engine::mono::Runtime::CurrentDomain();
    return std::make_shared<GcHandle>(enumerator, d ? d->State() : nullptr);
}

} // namespace

engine::Task EnumeratorAdaptor::Run(MonoObject* enumerator) {
    return RunHandle(Hold(enumerator));
}

engine::TaskHandle EnumeratorAdaptor::Start(engine::Component* owner, MonoObject* enumerator) {
    if (!owner || !enumerator)
        return {};
    return owner->StartTask(Run(enumerator), "hot-fix " + engine::mono::ClassName(enumerator));
}
