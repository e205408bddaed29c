/*
 * Turns managed delegates into std::function objects that host code can call like any other
 * callback. MakeFor checks a delegate's signature once at hand-over and returns a lambda that
 * holds the delegate. On a call the lambda packs each host argument into an Arg, invokes the
 * delegate with the resulting pointers and unboxes what comes back. A converter states its
 * callback twice, as signature text and as template arguments, so the two have to change together.
 */
#include "hotfix/Converters.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/VideoPlayer.h"
#include "engine/mono/Boxing.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/Runtime.h"

#include <array>
#include <memory>
#include <tuple>

namespace Converters {
namespace {

// The index is the converter number, so the order is fixed and repeated entries must stay: void()
// stands at 3, 6, 10, 14 and 16. Expect compares the whole text, so there is no space after a
// comma.
const std::array<std::string, 20> kSignatures = {
    "void(Kestrel.GameObject,System.Boolean)",
    "void(Kestrel.GameObject)",
    "System.Int32(System.Object,System.Object)",
    "void()",
    "void(Kestrel.Vector2)",
    "void(Kestrel.GameObject,Kestrel.Vector2)",
    "void()",
    "void(Kestrel.TrackEntry)",
    "void(Kestrel.TrackEntry,Kestrel.Event)",
    "System.Int32(Kestrel.IMessage,Kestrel.IMessage)",
    "void()",
    "void(Kestrel.GameObject,System.Int32,System.Int32)",
    "void(Kestrel.GameObject,System.Int32)",
    "void(Kestrel.VideoPlayer)",
    "void()",
    "System.Boolean(System.Object)",
    "void()",
    "System.Single()",
    "void(System.Single)",
    "void(System.Object)",
};

// One argument as the runtime wants it: a pointer to a value, or an object.
template <class T> struct Arg;
// Values are passed by address, so an Arg must stay alive until the invoke has returned. A type
// without its own Arg does not compile, since the primary template has no body.
template <> struct Arg<int> {
    int v;
    void* Ptr() { return &v; }
};
// A managed bool argument is read as one byte, hence the explicit 0 or 1.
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
// A reference argument is the object pointer itself, not the address of v.
template <> struct Arg<ManagedObject*> {
    ManagedObject* v;
    void* Ptr() { return v; }
};
template <> struct Arg<engine::GameObject*> {
    ManagedObject* v;
    explicit Arg(engine::GameObject* go) : v(engine::mono::Wrap(go)) {}
    void* Ptr() { return v; }
};
template <> struct Arg<engine::Object*> {
    ManagedObject* v;
    explicit Arg(engine::Object* o) : v(engine::mono::Wrap(o)) {}
    void* Ptr() { return v; }
};

template <> struct Arg<engine::VideoPlayer*> {
    ManagedObject* v;
    explicit Arg(engine::VideoPlayer* p) : v(engine::mono::Wrap(p)) {}
    void* Ptr() { return v; }
};

// Host values without a native object are made on the managed side by the host API
// type's own factory.
ManagedObject* MakeManaged(const char* type, void** args, int count) {
    engine::mono::Domain* domain = engine::mono::Runtime::CurrentDomain();
    if (!domain)
        return nullptr;
    // The factory is picked by name and parameter count, so args must follow the order of Create's
    // parameters.
    return domain->FindStatic(type, "Create", count).InvokeRaw(nullptr, args, nullptr, type);
}
template <> struct Arg<const TrackEntry&> {
    ManagedObject* v;
    explicit Arg(const TrackEntry& e) {
        engine::mono::Domain* d = engine::mono::Runtime::CurrentDomain();
        int index = e.trackIndex;
        uint8_t loop = e.loop ? 1 : 0;
        float time = e.trackTime;
        void* args[] = {&index, d ? d->NewString(e.animation) : nullptr, &loop, &time};
        v = MakeManaged("Kestrel.TrackEntry", args, 4);
    }
    void* Ptr() { return v; }
};
template <> struct Arg<const SkeletonEvent&> {
    ManagedObject* v;
    explicit Arg(const SkeletonEvent& e) {
        engine::mono::Domain* d = engine::mono::Runtime::CurrentDomain();
        int i = e.intValue;
        float f = e.floatValue, time = e.time;
        void* args[] = {d ? d->NewString(e.name) : nullptr, &i, &f, d ? d->NewString(e.stringValue) : nullptr,
                        &time};
        v = MakeManaged("Kestrel.Event", args, 5);
    }
    void* Ptr() { return v; }
};

template <class R> R Result(ManagedObject* boxed) {
    if constexpr (std::is_void_v<R>)
        return;
    else
        return engine::mono::Unbox<R>(boxed);
}

template <class R, class... A>
std::function<R(A...)> MakeFor(ManagedObject* callback, const std::string& signature,
                               bool attachThread = false) {
    // Throws before anything is built, so a mismatched callback fails where it is handed over and
    // not later, when the host raises it.
    DelegateManager::Expect(callback, signature);
    engine::mono::Domain* domain = engine::mono::Runtime::CurrentDomain();
    std::shared_ptr<engine::mono::DomainState> state = domain ? domain->State() : nullptr;
    // Copies of the returned std::function share this one target, so the delegate is held until
    // the last copy is gone.
    auto target = std::make_shared<ManagedDelegate>(callback, state);
    return [target, state, attachThread](A... args) -> R {
        // Comes before the arguments are packed, because packing can already wrap or create
        // managed objects on this thread.
        if (attachThread)
            engine::mono::AttachThread(state);
        std::tuple<Arg<A>...> store{Arg<A>(args)...};
        ManagedObject* result = std::apply(
            [&](auto&... a) {
                // The extra nullptr keeps the array from having zero length when the callback
                // takes no arguments; for (GameObject, bool) it has three entries, the first two
                // being the arguments.
                void* raw[] = {a.Ptr()..., nullptr};
                return target->Invoke(raw);
            },
            store);
        return Result<R>(result);
    };
}

template <class R, class... A>
std::function<R(A...)> Make(ManagedObject* callback, int n, bool attachThread = false) {
    return MakeFor<R, A...>(callback, kSignatures[static_cast<size_t>(n)], attachThread);
}

} // namespace

// Not one of the numbered converters, so it spells out its signature here and WrappedSignature
// does not cover it.
std::function<void()> ToAction(ManagedObject* c) {
    return MakeFor<void>(c, "void()");
}
std::function<void(bool)> ToBoolAction(ManagedObject* c) {
    return MakeFor<void, bool>(c, "void(System.Boolean)");
}

// at() throws std::out_of_range for a number outside 0-19; -1 turns into a huge size_t and is
// caught as well.
const std::string& WrappedSignature(int n) {
    return kSignatures.at(static_cast<size_t>(n));
}

ClickBoolEvent ToClickBoolEvent(ManagedObject* c) {
    return Make<void, engine::GameObject*, bool>(c, 0);
}
ClickEvent ToClickEvent(ManagedObject* c) {
    return Make<void, engine::GameObject*>(c, 1);
}
ObjectComparison ToObjectComparison(ManagedObject* c) {
    return Make<int, ManagedObject*, ManagedObject*>(c, 2);
}
UIAction ToUIAction(ManagedObject* c) {
    return Make<void>(c, 3);
}
CameraMoveEvent ToCameraMoveEvent(ManagedObject* c) {
    return Make<void, engine::Vector2>(c, 4);
}
ClickVectorEvent ToClickVectorEvent(ManagedObject* c) {
    return Make<void, engine::GameObject*, engine::Vector2>(c, 5);
}
EventDelegateCallback ToEventDelegateCallback(ManagedObject* c) {
    return Make<void>(c, 6);
}
TrackEntryEvent ToTrackEntryEvent(ManagedObject* c) {
    return Make<void, const TrackEntry&>(c, 7);
}
TrackEntryDataEvent ToTrackEntryDataEvent(ManagedObject* c) {
    return Make<void, const TrackEntry&, const SkeletonEvent&>(c, 8);
}
// Has the same host type as ToObjectComparison; only the signature text tells a comparison of
// IMessage from one of System.Object.
MessageComparison ToMessageComparison(ManagedObject* c) {
    return Make<int, ManagedObject*, ManagedObject*>(c, 9);
}
ScrollDragNotification ToScrollDragNotification(ManagedObject* c) {
    return Make<void>(c, 10);
}
WrapContentInitializer ToWrapContentInitializer(ManagedObject* c) {
    return Make<void, engine::GameObject*, int, int>(c, 11);
}
RecycleItemRefresh ToRecycleItemRefresh(ManagedObject* c) {
    return Make<void, engine::GameObject*, int>(c, 12);
}
VideoPlayerEvent ToVideoPlayerEvent(ManagedObject* c) {
    return Make<void, engine::VideoPlayer*>(c, 13);
}
TweenCallback ToTweenCallback(ManagedObject* c) {
    return Make<void>(c, 14);
}
ObjectPredicate ToObjectPredicate(ManagedObject* c) {
    return Make<bool, ManagedObject*>(c, 15);
}
// Threads other than the main one must be known to the runtime before running managed code.
ThreadStart ToThreadStart(ManagedObject* c) {
    return Make<void>(c, 16, true);
}
TweenFloatGetter ToTweenFloatGetter(ManagedObject* c) {
    return Make<float>(c, 17);
}
TweenFloatSetter ToTweenFloatSetter(ManagedObject* c) {
    return Make<void, float>(c, 18);
}
WaitCallback ToWaitCallback(ManagedObject* c) {
    return Make<void, ManagedObject*>(c, 19, true);
}

} // namespace Converters
