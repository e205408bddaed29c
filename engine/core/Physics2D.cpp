/*
 * Finds overlapping collider boxes and tells the behaviours on both objects about it. Colliders
 * join and leave the list as they are enabled and disabled. Each Step tests the pairs, compares
 * the overlaps with the contacts kept from the previous Step, and sorts them into enters, stays
 * and exits. Dispatch then delivers these, after the new contact set is already stored.
 */
#include "engine/core/Physics2D.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Collider2D::OnEnable() {
    if (Engine* e = Engine::Current())
        e->Physics().Add(this);
}

void Collider2D::OnDisable() {
    if (Engine* e = Engine::Current())
        e->Physics().Remove(this);
}

void Collider2D::Fields(FieldArchive& archive) {
    Behaviour::Fields(archive);
    archive.Field("isTrigger", m_isTrigger);
}

// The offset goes through the full transform, but the size is only scaled, so the box stays
// axis-aligned under rotation. The absolute value keeps a mirrored object's box positive: width 2
// at scale -3 gives 6.
Rect BoxCollider2D::WorldBounds() const {
    const Vector3 scale = transform()->LossyScale();
    const Vector3 center = transform()->TransformPoint({m_offset.x, m_offset.y, 0});
    const float w = std::fabs(m_size.x * scale.x), h = std::fabs(m_size.y * scale.y);
    return {center.x - w / 2, center.y - h / 2, w, h};
}

void BoxCollider2D::Fields(FieldArchive& archive) {
    Collider2D::Fields(archive);
    archive.Field("offset", m_offset);
    archive.Field("size", m_size);
}

// A collider listed twice would be paired twice with each neighbour and have its callbacks
// doubled.
void Physics2D::Add(Collider2D* c) {
    for (auto& r : m_colliders)
        if (r.Get() == c)
            return;
    m_colliders.emplace_back(c);
}

// Drops entries whose collider has been destroyed along with the one asked for.
void Physics2D::Remove(Collider2D* c) {
    std::erase_if(m_colliders, [&](const Ref<Collider2D>& r) { return !r || r.Get() == c; });
}

// Phase 0 is enter, 1 is stay and any other value is exit. One trigger in the pair is enough to
// make both sides get trigger callbacks instead of collision ones.
void Physics2D::Dispatch(Collider2D* a, Collider2D* b, int phase) {
    const bool trigger = a->IsTrigger() || b->IsTrigger();
    auto deliver = [&](Collider2D* self, Collider2D* other) {
        Ref<Collider2D> otherRef(other);
        // Targets are gathered before any callback runs, because a callback may add or remove
        // components on this object. The weak handles let the loop skip behaviours destroyed on
        // the way.
        std::vector<Ref<Behaviour>> targets;
        for (auto& c : self->gameObject()->Components())
            if (auto* beh = dynamic_cast<Behaviour*>(c.get()); beh && beh->IsActiveAndEnabled())
                targets.emplace_back(beh);
        const Collision2D collision{other->gameObject(), other, self};
        for (auto& ref : targets) {
            Behaviour* beh = ref.Get();
            if (!beh || !otherRef)
                continue;
            if (trigger) {
                if (phase == 0)
                    beh->OnTriggerEnter2D(other);
                else if (phase == 1)
                    beh->OnTriggerStay2D(other);
                else
                    beh->OnTriggerExit2D(other);
            } else if (phase == 0) {
                beh->OnCollisionEnter2D(collision);
            } else if (phase == 1) {
                beh->OnCollisionStay2D(collision);
            } else {
                beh->OnCollisionExit2D(collision);
            }
        }
    };
    deliver(a, b);
    if (a->IsAlive() && b->IsAlive())
        deliver(b, a);
}

void Physics2D::Step() {
    std::erase_if(m_colliders, [](const Ref<Collider2D>& r) { return !r; });
    std::vector<Ref<Collider2D>> colliders = m_colliders;
    std::set<std::pair<int, int>> now;
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> enters, stays;
    for (size_t i = 0; i < colliders.size(); ++i) {
        for (size_t j = i + 1; j < colliders.size(); ++j) {
            Collider2D* a = colliders[i].Get();
            Collider2D* b = colliders[j].Get();
            // Colliders on the same object don't touch each other.
            if (!a || !b || a->gameObject() == b->gameObject())
                continue;
            if (!a->WorldBounds().Overlaps(b->WorldBounds()))
                continue;
            const int ia = a->GetInstanceID(), ib = b->GetInstanceID();
            // Ordering the ids gives a pair one key whatever the list order: 9 and 4 become (4, 9)
            // either way.
            const std::pair<int, int> key = ia < ib ? std::pair{ia, ib} : std::pair{ib, ia};
            now.insert(key);
            (m_contacts.count(key) ? stays : enters).emplace_back(a, b);
        }
    }
    std::vector<std::pair<int, int>> exits;
    for (auto& key : m_contacts)
        if (!now.count(key))
            exits.push_back(key);
    m_contacts = std::move(now);
    // Handles are tested again here because an earlier callback in this pass may have destroyed
    // either collider.
    for (auto& [a, b] : enters)
        if (a && b)
            Dispatch(a.Get(), b.Get(), 0);
    for (auto& [a, b] : stays)
        if (a && b)
            Dispatch(a.Get(), b.Get(), 1);
    // Contacts hold only ids, so the colliders are looked up again. One that was merely disabled
    // is still found and the exit goes out; if either is destroyed, the pair's exit is dropped.
    for (auto& [ia, ib] : exits) {
        auto* a = dynamic_cast<Collider2D*>(Object::FindByInstanceId(ia));
        auto* b = dynamic_cast<Collider2D*>(Object::FindByInstanceId(ib));
        if (a && b)
            Dispatch(a, b, 2);
    }
}

} // namespace engine
