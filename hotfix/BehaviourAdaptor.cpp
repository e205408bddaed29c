#include "hotfix/BehaviourAdaptor.h"

#include "engine/core/Physics2D.h"
#include "engine/mono/Classes.h"
#include "engine/mono/EngineBindings.h"
#include "hotfix/AdaptHelper.h"

namespace {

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

uint64_t g_lookups = 0;

} // namespace

uint64_t BehaviourAdaptor::LookupCount() {
    return g_lookups;
}

void BehaviourAdaptor::SetInstance(engine::mono::ManagedObject* object, engine::mono::Domain* domain) {
    appdomain = domain;
    instance = engine::mono::GcHandle(object, domain ? domain->State() : nullptr);
    m_methods = {};
    m_woken = false;
}

void BehaviourAdaptor::ReplayWakeAndEnable() {
    Forward(kAwake);
    Forward(kOnEnable);
}

void BehaviourAdaptor::Forward(Notification n, engine::Object* argument, bool hasArgument) {
    engine::mono::ManagedObject* target = instance.Get();
    if (!target)
        return;
    if (n == kAwake) {
        if (m_woken)
            return;
        m_woken = true;
    }
    CachedMethod& cached = m_methods[n];
    if (!cached.looked) {
        cached.looked = true;
        ++g_lookups;
        cached.method =
            AdaptHelper::FindMethod(engine::mono::ClassOf(target), kNames[n], hasArgument ? 1 : 0);
    }
    if (!cached.method)
        return;
    engine::mono::Method method(cached.method, instance.State());
    if (hasArgument) {
        void* args[] = {engine::mono::Wrap(argument)};
        method.InvokeRaw(target, args);
    } else {
        method.InvokeRaw(target, nullptr);
    }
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
// Contacts reach managed code as the other collider.
void BehaviourAdaptor::OnCollisionEnter2D(const engine::Collision2D& c) {
    Forward(kOnCollisionEnter2D, c.collider, true);
}
void BehaviourAdaptor::OnCollisionStay2D(const engine::Collision2D& c) {
    Forward(kOnCollisionStay2D, c.collider, true);
}
void BehaviourAdaptor::OnCollisionExit2D(const engine::Collision2D& c) {
    Forward(kOnCollisionExit2D, c.collider, true);
}
void BehaviourAdaptor::OnTriggerEnter2D(engine::Collider2D* other) {
    Forward(kOnTriggerEnter2D, other, true);
}
void BehaviourAdaptor::OnTriggerStay2D(engine::Collider2D* other) {
    Forward(kOnTriggerStay2D, other, true);
}
void BehaviourAdaptor::OnTriggerExit2D(engine::Collider2D* other) {
    Forward(kOnTriggerExit2D, other, true);
}
