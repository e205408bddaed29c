/*
 * Places objects in the world by walking up the parent chain on each call; no world value is
 * stored. World setters convert into the parent's space and pass through the local setters, which
 * stamp a new version when the value differs. Other code sees changes through two shared counters,
 * one for placement and one for the shape of the hierarchy. Parent and child links live on
 * GameObject, so moving an object means taking its owning pointer out of one list and inserting it
 * into another.
 */
#include "engine/core/Transform.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<uint64_t> g_transformVersion{1};
std::atomic<uint64_t> g_hierarchyVersion{1};
} // namespace

// One counter serves all transforms, so a new stamp is higher than every earlier one: with the
// counter at 7, this transform gets 8 and no other does.
void Transform::Touch() {
    m_version = ++g_transformVersion;
}

// A new place in the hierarchy can change the world placement too, so the placement version rises
// along with the subtree version.
void Transform::TouchHierarchy() {
    TouchSubtree();
    Touch();
}

// Walks the parent links as they are at the time of the call. In A > B > C, a call on B marks B
// and A with the same number and leaves C alone.
void Transform::TouchSubtree() {
    const uint64_t version = ++g_hierarchyVersion;
    for (Transform* t = this; t; t = t->Parent())
        t->m_subtreeVersion = version;
}

uint64_t Transform::LatestVersion() {
    return g_transformVersion.load(std::memory_order_relaxed);
}

uint64_t Transform::HierarchyVersion() {
    return g_hierarchyVersion.load(std::memory_order_relaxed);
}

// The maximum is enough because stamps come from one growing counter: a child at 5 under a parent
// at 9 reports 9, and moving the child next gives it at least 10.
uint64_t Transform::Version() const {
    uint64_t v = m_version;
    for (const Transform* t = Parent(); t; t = t->Parent())
        v = std::max(v, t->m_version);
    return v;
}

void Transform::SetLocalPosition(Vector3 p) {
    if (p == m_localPosition)
        return; // not a change: caches keyed on the version stay valid
    m_localPosition = p;
    Touch();
}

void Transform::SetLocalRotation(Quaternion q) {
    if (q == m_localRotation)
        return; // not a change: caches keyed on the version stay valid
    m_localRotation = q;
    Touch();
}

void Transform::SetLocalScale(Vector3 s) {
    if (s == m_localScale)
        return; // not a change: caches keyed on the version stay valid
    m_localScale = s;
    Touch();
}

Transform* Transform::Parent() const {
    GameObject* go = gameObject();
    return go && go->Parent() ? go->Parent()->transform() : nullptr;
}

// The local matrix stands on the right, so a point is first placed in the parent's space and then
// carried up to the root.
Matrix4x4 Transform::LocalToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    if (const Transform* p = Parent())
        return p->LocalToWorldMatrix() * local;
    return local;
}

Matrix4x4 Transform::WorldToLocalMatrix() const {
    return LocalToWorldMatrix().Inverse();
}

Vector3 Transform::Position() const {
    if (const Transform* p = Parent())
        return p->TransformPoint(m_localPosition);
    return m_localPosition;
}

void Transform::SetPosition(Vector3 p) {
    if (const Transform* parent = Parent())
        SetLocalPosition(parent->InverseTransformPoint(p));
    else
        SetLocalPosition(p);
}

Quaternion Transform::Rotation() const {
    if (const Transform* p = Parent())
        return p->Rotation() * m_localRotation;
    return m_localRotation;
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent * local, so the local part is the parent's inverse times the wanted
    // rotation, in that order.
    if (const Transform* p = Parent())
        SetLocalRotation(p->Rotation().Inverse() * q);
    else
        SetLocalRotation(q);
}

Vector3 Transform::LossyScale() const {
    Vector3 s = m_localScale;
    for (const Transform* t = Parent(); t; t = t->Parent())
        s = Vector3::Scale(s, t->m_localScale);
    return s;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return LocalToWorldMatrix().MultiplyPoint(local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    return WorldToLocalMatrix().MultiplyPoint(world);
}

void Transform::SetParent(Transform* parent, bool keepWorldPosition) {
    GameObject* go = gameObject();
    if (parent == Parent())
        return;
    // IsChildOf counts the transform itself, so parenting an object to itself is refused here as
    // well. The test comes before detaching, so a refusal leaves the hierarchy as it was.
    if (parent && parent->IsChildOf(this)) {
        Log::Error(fmt::format("Can't parent {} under its own descendant {}", go->Name(), parent->Name()));
        return;
    }
    if (!go->Parent() && !go->scene())
        throw std::logic_error(fmt::format("{} is not in a scene and can't be re-parented", go->Name()));
    // These depend on the old parent chain and must be read before the object is detached; the
    // scene is needed later if the object becomes a root.
    const Vector3 worldPos = Position();
    const Quaternion worldRot = Rotation();
    const Vector3 worldScale = LossyScale();
    Scene* scene = go->scene();
    auto owned = go->DetachFromOwner();
    if (parent)
        go->AttachTo(parent->gameObject(), parent->gameObject()->scene(), std::move(owned));
    else
        go->AttachTo(nullptr, scene ? scene : SceneManager::ActiveScene(), std::move(owned));
    if (!keepWorldPosition)
        return;
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One();
    // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's scale
    // is 0 the world value is taken as the local one, avoiding a division by zero.
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    SetLocalScale({div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                   div(worldScale.z, parentScale.z)});
}

int Transform::ChildCount() const {
    return static_cast<int>(gameObject()->Children().size());
}

Transform* Transform::GetChild(int index) const {
    auto& children = gameObject()->Children();
    if (index < 0 || index >= static_cast<int>(children.size()))
        throw std::out_of_range(
            fmt::format("child {} of {} is out of range ({} children)", index, Name(), children.size()));
    return children[index]->transform();
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        // For "a/b" the first round looks up "a" and leaves "b"; the second finds no slash, looks
        // up "b" and ends. An empty path returns this transform.
        const size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        GameObject* next = current->gameObject()->FindChild(step);
        if (!next)
            return nullptr;
        current = next->transform();
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

namespace {

template <class List> int IndexIn(const List& list, const GameObject* go) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == go)
            return static_cast<int>(i);
    return -1;
}

} // namespace

int Transform::GetSiblingIndex() const {
    GameObject* go = gameObject();
    if (go->Parent())
        return IndexIn(go->Parent()->Children(), go);
    if (go->scene()) {
        auto roots = go->scene()->RootObjects();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == go)
                return static_cast<int>(i);
    }
    return 0;
}

// The index counts positions after the object has been taken out: moving a to 2 in [a, b, c]
// inserts it into [b, c] at 2, giving [b, c, a].
void Transform::SetSiblingIndex(int index) {
    GameObject* go = gameObject();
    Scene* scene = go->scene();
    GameObject* parent = go->Parent();
    if (!parent && !scene)
        return;
    auto owned = go->DetachFromOwner();
    auto& list = parent ? parent->m_children : scene->m_roots;
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    // Must be set before TouchHierarchy, which follows this link to mark the ancestors.
    go->m_parent = parent;
    list.insert(list.begin() + index, std::move(owned));
    TouchHierarchy();
}

void Transform::SetAsLastSibling() {
    // Far beyond any real list; SetSiblingIndex clamps it to the end.
    SetSiblingIndex(1 << 30);
}

bool Transform::IsChildOf(const Transform* parent) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == parent)
            return true;
    return false;
}

Transform* Transform::Root() const {
    const Transform* t = this;
    while (t->Parent())
        t = t->Parent();
    return const_cast<Transform*>(t);
}

// The archive gets the fields directly and bypasses the setters, so a read has to stamp the
// version here.
void Transform::Fields(FieldArchive& archive) {
    archive.Field("position", m_localPosition);
    archive.Field("rotation", m_localRotation);
    archive.Field("scale", m_localScale);
    if (archive.IsReading())
        Touch();
}

} // namespace engine
