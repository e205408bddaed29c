// BehaviourAdaptor: the engine component that carries one hot-fix instance (usually a
// managed class deriving from Kestrel.Behaviour; any hot-fix class may) and forwards the engine's
// notifications to its same-named methods. Each method is looked up once, on the first notification of its
// kind, and remembered — also when missing, so a class without Update costs one lookup and then nothing per
// frame. Collision handlers receive the contact (Kestrel.Collision2D), trigger handlers the other collider
// (Kestrel.Collider2D); a handler whose parameter cannot take that is reported once and not called.
//
// Hot-fix code creates these through GameObject.AddComponent<T>() (see
// ComponentRedirections.h); host code rarely touches them directly.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/mono/Domain.h"
#include "engine/mono/ManagedPeer.h"

#include <array>
#include <cstdint>

class BehaviourAdaptor : public engine::Behaviour, public engine::mono::ManagedPeer {
public:
    enum Notification {
        kAwake,
        kOnEnable,
        kStart,
        kUpdate,
        kFixedUpdate,
        kOnDestroy,
        kOnCollisionEnter2D,
        kOnCollisionStay2D,
        kOnCollisionExit2D,
        kOnTriggerEnter2D,
        kOnTriggerStay2D,
        kOnTriggerExit2D,
        kNotificationCount
    };

    // The hot-fix instance this component stands for, and the domain used for calls.
    engine::mono::GcHandle instance;
    engine::mono::Domain* appdomain = nullptr;

    void SetInstance(engine::mono::ManagedObject* object, engine::mono::Domain* domain);
    // The engine delivered wake and enable before the instance was set: deliver them
    // now, wake first.
    void ReplayWakeAndEnable();

    engine::mono::ManagedObject* ManagedInstance() const override { return instance.Get(); }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnCollisionEnter2D(const engine::Collision2D& c) override;
    void OnCollisionStay2D(const engine::Collision2D& c) override;
    void OnCollisionExit2D(const engine::Collision2D& c) override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerStay2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;

    // Method lookups made by all adaptors since start-up (tests and benchmarks).
    static uint64_t LookupCount();

private:
    struct CachedMethod {
        engine::mono::ManagedMethod* method = nullptr;
        bool looked = false;
    };
    void Forward(Notification n);
    // A one-parameter notification; the argument is made only when a handler exists.
    template <class MakeArgument> void ForwardWith(Notification n, MakeArgument&& make);
    engine::mono::ManagedMethod* Lookup(Notification n, engine::mono::ManagedObject* target, int paramCount);
    std::array<CachedMethod, kNotificationCount> m_methods{};
    // The hot-fix wake runs once, whether the engine or the add handler delivered it.
    bool m_woken = false;
};
