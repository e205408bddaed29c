/*
 * Passes engine notifications on to a managed script object. Each callback names a Notification,
 * which indexes both the method names and the per-instance cache that Lookup fills on first use.
 * Forward serves methods without parameters; ForwardWith wraps the engine object and checks the
 * parameter type before calling. SetInstance must come first, as without a target every
 * notification is dropped.
 */
#include "hotfix/BehaviourAdaptor.h"

#include "engine/core/Log.h"
#include "engine/core/Physics2D.h"
#include "engine/mono/Classes.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/Methods.h"
#include "hotfix/AdaptHelper.h"

#include <fmt/format.h>

namespace {

// Indexed by Notification, so the order here must match that enum.
constexpr const char* kNames[BehaviourAdaptor::kNotificationCount] = {"Awake",
                                                                      "OnEnable",
                                                                      "Start",
                                                                      "Update",
                                                                      "FixedUpdate",
                                                                      "OnDestroy",
                                                                      "OnCollisionEnter2D",
                                                                      "OnCollisionStay2D",
                                                                      "OnCollisionExit2D",
                                                                      "OnTriggerEnter2D",
                                                                      "OnTriggerStay2D",
                                                                      "OnTriggerExit2D"};

// Counts real searches, not cache hits, across all adaptors.
uint64_t g_lookups = 0;

// Whether a one-parameter notification method takes what it is handed: a parameter of
// the argument's class or one of its bases (System.Object takes anything). The runtime
// does not check arguments of a call made from the host, so the adaptor does.
bool Accepts(engine::mono::ManagedMethod* method, engine::mono::ManagedObject* argument) {
    const engine::mono::SignatureTypes types = engine::mono::DescribeSignature(method);
    if (types.parameters.size() != 1)
        return false;
    const std::string& wanted = types.parameters[0];
    // A null argument fits whatever the parameter's class is, and it has no class to walk.
    if (wanted == "System.Object" || !argument)
        return true;
    // Compares full names up the base classes only; interfaces are not considered.
    for (engine::mono::ManagedClass* k = engine::mono::ClassOf(argument); k; k = engine::mono::ParentOf(k))
        if (engine::mono::ClassFullName(k) == wanted)
            return true;
    return false;
}

} // namespace

uint64_t BehaviourAdaptor::LookupCount() {
    return g_lookups;
}

void BehaviourAdaptor::SetInstance(engine::mono::ManagedObject* object, engine::mono::Domain* domain) {
    appdomain = domain;
    instance = engine::mono::GcHandle(object, domain ? domain->State() : nullptr);
    // Cached methods belong to the previous object's class, and the new object has not had its
    // Awake yet.
    m_methods = {};
    m_woken = false;
}

// Serves an instance set after the host's own Awake and OnEnable went by without a target. Awake
// is guarded against running twice, but OnEnable is not: every call here forwards it again.
void BehaviourAdaptor::ReplayWakeAndEnable() {
    Forward(kAwake);
    Forward(kOnEnable);
}

void BehaviourAdaptor::Forward(Notification n) {
    engine::mono::ManagedObject* target = instance.Get();
    if (!target)
        return;
    if (n == kAwake) {
        if (m_woken)
            return;
        // Set before the call, so an Awake that triggers another one does not run twice, and set
        // even if the script has no Awake. With no target the flag stays clear, leaving Awake
        // available for later.
        m_woken = true;
    }
    if (engine::mono::ManagedMethod* method = Lookup(n, target, 0))
        engine::mono::Method(method, instance.State()).InvokeRaw(target, nullptr);
}

template <class MakeArgument> void BehaviourAdaptor::ForwardWith(Notification n, MakeArgument&& make) {
    engine::mono::ManagedObject* target = instance.Get();
    if (!target)
        return;
    engine::mono::ManagedMethod* method = Lookup(n, target, 1);
    if (!method)
        return;
    // Made only once a handler is known to exist, so scripts without one cost no wrapper object
    // per contact.
    engine::mono::ManagedObject* argument = make();
    if (!Accepts(method, argument)) {
        engine::Log::Error(fmt::format("{}.{} takes {}, not the {} the host delivers; not called",
                                       engine::mono::ClassName(target), kNames[n],
                                       engine::mono::DescribeSignature(method).parameters.at(0),
                                       engine::mono::ClassName(argument)));
        // The entry stays marked as looked up, so later notifications find no method and return
        // silently instead of logging at every contact.
        m_methods[n].method = nullptr; // said once
        return;
    }
    void* args[] = {argument};
    engine::mono::Method(method, instance.State()).InvokeRaw(target, args);
}

// A miss is remembered as well: a script without Update costs one search, then a flag test per
// frame. The cache ignores paramCount, so each notification must always be looked up with the same
// count.
engine::mono::ManagedMethod* BehaviourAdaptor::Lookup(Notification n, engine::mono::ManagedObject* target,
                                                      int paramCount) {
    CachedMethod& cached = m_methods[n];
    if (!cached.looked) {
        cached.looked = true;
        ++g_lookups;
        cached.method = AdaptHelper::FindMethod(engine::mono::ClassOf(target), kNames[n], paramCount);
    }
    return cached.method;
}

void BehaviourAdaptor::Awake() {
    Forward(kAwake);
}
void BehaviourAdaptor::OnEnable() {
    Forward(kOnEnable);
}
void BehaviourAdaptor::Start() {
    Forward(kStart);
}
void BehaviourAdaptor::Update() {
    Forward(kUpdate);
}
void BehaviourAdaptor::FixedUpdate() {
    Forward(kFixedUpdate);
}
void BehaviourAdaptor::OnDestroy() {
    Forward(kOnDestroy);
}
// A collision handler gets the contact (Kestrel.Collision2D); a trigger handler gets the
// other collider.
void BehaviourAdaptor::OnCollisionEnter2D(const engine::Collision2D& c) {
    // Capturing by reference is enough, since ForwardWith runs the lambda before it returns, if at
    // all.
    ForwardWith(kOnCollisionEnter2D, [&] { return engine::mono::WrapCollision(c); });
}
void BehaviourAdaptor::OnCollisionStay2D(const engine::Collision2D& c) {
    ForwardWith(kOnCollisionStay2D, [&] { return engine::mono::WrapCollision(c); });
}
void BehaviourAdaptor::OnCollisionExit2D(const engine::Collision2D& c) {
    ForwardWith(kOnCollisionExit2D, [&] { return engine::mono::WrapCollision(c); });
}
void BehaviourAdaptor::OnTriggerEnter2D(engine::Collider2D* other) {
    ForwardWith(kOnTriggerEnter2D, [&] { return engine::mono::Wrap(other); });
}
void BehaviourAdaptor::OnTriggerStay2D(engine::Collider2D* other) {
    ForwardWith(kOnTriggerStay2D, [&] { return engine::mono::Wrap(other); });
}
void BehaviourAdaptor::OnTriggerExit2D(engine::Collider2D* other) {
    ForwardWith(kOnTriggerExit2D, [&] { return engine::mono::Wrap(other); });
}
