#include "hotfix/Converters.h"

#include "engine/core/GameObject.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/Runtime.h"

#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <array>
#include <memory>
#include <tuple>

namespace Converters {
namespace {

const std::array<std::string, 20> kSignatures = {
    "void(Kestrel.GameObject,System.Boolean)",
    "void(Kestrel.GameObject)",
    "System.Int32(System.Object,System.Object)",
    "void()",
    "void(Kestrel.Vector2)",
    "void(Kestrel.GameObject,Kestrel.Vector2)",
    "void()",
    "void(System.Object)",
    "void(System.Object,System.Object)",
    "System.Int32(Kestrel.IMessage,Kestrel.IMessage)",
    "void()",
    "void(Kestrel.GameObject,System.Int32,System.Int32)",
    "void(Kestrel.GameObject,System.Int32)",
    "void(System.Object)",
    "void()",
    "System.Boolean(System.Object)",
    "void()",
    "System.Single()",
    "void(System.Single)",
    "void(System.Object)",
};

// One argument as the runtime wants it: a pointer to a value, or an object.
template <class T> struct Arg;
template <> struct Arg<int> {
    int v;
    void* Ptr() { return &v; }
};
template <> struct Arg<bool> {
    uint8_t v;
    explicit Arg(bool b) : v(b ? 1 : 0) {}
    void* Ptr() { return &v; }
};
template <> struct Arg<float> {
    float v;
    void* Ptr() { return &v; }
};
template <> struct Arg<engine::Vector2> {
    engine::Vector2 v;
    void* Ptr() { return &v; }
};
template <> struct Arg<MonoObject*> {
    MonoObject* v;
    void* Ptr() { return v; }
};
template <> struct Arg<engine::GameObject*> {
    MonoObject* v;
    explicit Arg(engine::GameObject* go) : v(engine::mono::Wrap(go)) {}
    void* Ptr() { return v; }
};
template <> struct Arg<engine::Object*> {
    MonoObject* v;
    explicit Arg(engine::Object* o) : v(engine::mono::Wrap(o)) {}
    void* Ptr() { return v; }
};

template <class R> R Result(MonoObject* boxed) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, bool>) {
        return boxed && *static_cast<uint8_t*>(mono_object_unbox(boxed)) != 0;
    } else {
        return boxed ? *static_cast<R*>(mono_object_unbox(boxed)) : R{};
    }
}

template <class R, class... A>
std::function<R(A...)> MakeFor(MonoObject* callback, const std::string& signature,
                               bool attachThread = false) {
    DelegateManager::Expect(callback, signature);
    engine::mono::Domain* domain = engine::mono::Runtime::CurrentDomain();
    std::shared_ptr<engine::mono::DomainState> state = domain ? domain->State() : nullptr;
    auto target = std::make_shared<ManagedDelegate>(callback, state);
    return [target, state, attachThread](A... args) -> R {
        if (attachThread && state && state->alive)
            mono_thread_attach(state->domain);
        std::tuple<Arg<A>...> store{Arg<A>(args)...};
        MonoObject* result = std::apply(
            [&](auto&... a) {
                void* raw[] = {a.Ptr()..., nullptr};
                return target->Invoke(raw);
            },
            store);
        return Result<R>(result);
    };
}

template <class R, class... A>
std::function<R(A...)> Make(MonoObject* callback, int n, bool attachThread = false) {
    return MakeFor<R, A...>(callback, kSignatures[static_cast<size_t>(n)], attachThread);
}

} // namespace

std::function<void()> ToAction(MonoObject* c) {
    return MakeFor<void>(c, "void()");
}
std::function<void(bool)> ToBoolAction(MonoObject* c) {
    return MakeFor<void, bool>(c, "void(System.Boolean)");
}

const std::string& WrappedSignature(int n) {
    return kSignatures.at(static_cast<size_t>(n));
}

ClickBoolEvent ToClickBoolEvent(MonoObject* c) {
    return Make<void, engine::GameObject*, bool>(c, 0);
}
ClickEvent ToClickEvent(MonoObject* c) {
    return Make<void, engine::GameObject*>(c, 1);
}
ObjectComparison ToObjectComparison(MonoObject* c) {
    return Make<int, MonoObject*, MonoObject*>(c, 2);
}
UIAction ToUIAction(MonoObject* c) {
    return Make<void>(c, 3);
}
CameraMoveEvent ToCameraMoveEvent(MonoObject* c) {
    return Make<void, engine::Vector2>(c, 4);
}
ClickVectorEvent ToClickVectorEvent(MonoObject* c) {
    return Make<void, engine::GameObject*, engine::Vector2>(c, 5);
}
EventDelegateCallback ToEventDelegateCallback(MonoObject* c) {
    return Make<void>(c, 6);
}
TrackEntryEvent ToTrackEntryEvent(MonoObject* c) {
    return Make<void, engine::Object*>(c, 7);
}
TrackEntryDataEvent ToTrackEntryDataEvent(MonoObject* c) {
    return Make<void, engine::Object*, engine::Object*>(c, 8);
}
MessageComparison ToMessageComparison(MonoObject* c) {
    return Make<int, MonoObject*, MonoObject*>(c, 9);
}
ScrollDragNotification ToScrollDragNotification(MonoObject* c) {
    return Make<void>(c, 10);
}
WrapContentInitializer ToWrapContentInitializer(MonoObject* c) {
    return Make<void, engine::GameObject*, int, int>(c, 11);
}
RecycleItemRefresh ToRecycleItemRefresh(MonoObject* c) {
    return Make<void, engine::GameObject*, int>(c, 12);
}
VideoPlayerEvent ToVideoPlayerEvent(MonoObject* c) {
    return Make<void, engine::Object*>(c, 13);
}
TweenCallback ToTweenCallback(MonoObject* c) {
    return Make<void>(c, 14);
}
ObjectPredicate ToObjectPredicate(MonoObject* c) {
    return Make<bool, MonoObject*>(c, 15);
}
// Threads other than the main one must be known to the runtime before running managed code.
ThreadStart ToThreadStart(MonoObject* c) {
    return Make<void>(c, 16, true);
}
TweenFloatGetter ToTweenFloatGetter(MonoObject* c) {
    return Make<float>(c, 17);
}
TweenFloatSetter ToTweenFloatSetter(MonoObject* c) {
    return Make<void, float>(c, 18);
}
WaitCallback ToWaitCallback(MonoObject* c) {
    return Make<void, MonoObject*>(c, 19, true);
}

} // namespace Converters
