// Minimal 2D contacts: axis-aligned box colliders and an overlap pass in each fixed
// step that delivers collision and trigger enter / stay / exit to the behaviours of
// both objects. No dynamics; game code moves objects itself.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <set>
#include <utility>
#include <vector>

namespace engine {

class Collider2D : public Behaviour {
public:
    bool IsTrigger() const { return m_isTrigger; }
    void SetTrigger(bool t) { m_isTrigger = t; }
    // World-space box.
    virtual Rect WorldBounds() const = 0;
    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldArchive& archive) override;

private:
    bool m_isTrigger = false;
};

class BoxCollider2D final : public Collider2D {
public:
    Vector2 Offset() const { return m_offset; }
    void SetOffset(Vector2 o) { m_offset = o; }
    Vector2 Size() const { return m_size; }
    void SetSize(Vector2 s) { m_size = s; }
    Rect WorldBounds() const override;
    void Fields(FieldArchive& archive) override;

private:
    Vector2 m_offset{};
    Vector2 m_size{1, 1};
};

struct Collision2D {
    GameObject* gameObject = nullptr;    // the other object
    Collider2D* collider = nullptr;      // the other collider
    Collider2D* otherCollider = nullptr; // this object's collider
};

class Physics2D {
public:
    void Add(Collider2D* c);
    void Remove(Collider2D* c);
    // One overlap pass; the engine runs it after each FixedUpdate.
    void Step();
    size_t ContactCount() const { return m_contacts.size(); }

private:
    void Dispatch(Collider2D* a, Collider2D* b, int phase);
    std::vector<Ref<Collider2D>> m_colliders;
    std::set<std::pair<int, int>> m_contacts; // instance ids, smaller first
};

} // namespace engine
