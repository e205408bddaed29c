// Transform: position, rotation and scale of a GameObject relative to its parent, and
// the hierarchy itself (parent and ordered children live on the GameObject; Transform
// is the view game code uses).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string_view>

namespace engine {

class Transform final : public Component {
public:
    Transform() = default;

    Vector3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p);
    Quaternion LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion q);
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s);
    Vector3 LocalEulerAngles() const { return m_localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 Position() const;
    void SetPosition(Vector3 p);
    Quaternion Rotation() const;
    void SetRotation(Quaternion q);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    // Product of the scales up the hierarchy (exact without rotation, as everywhere here).
    Vector3 LossyScale() const;

    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    void Translate(Vector3 delta) { SetLocalPosition(m_localPosition + delta); }
    void Rotate(Vector3 eulerDegrees) { SetLocalRotation(m_localRotation * Quaternion::Euler(eulerDegrees)); }

    Transform* Parent() const;
    // keepWorldPosition: the world position, rotation and scale stay as they were.
    void SetParent(Transform* parent, bool keepWorldPosition = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    // "a/b/c" below this transform; nullptr when any step is missing.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* parent) const;
    Transform* Root() const;
    // Increments on every change of this transform or one above it (renderers cache on it).
    uint64_t Version() const;
    // This transform's own part of Version(): changes of the transforms above it not included.
    uint64_t LocalVersion() const { return m_version; }
    // The newest version of any transform: unchanged means no transform anywhere changed.
    static uint64_t LatestVersion();
    // Increments whenever an object joins, leaves or moves within a hierarchy (a new parent,
    // a new sibling order), so caches of "what lies below" know when to look again.
    static uint64_t HierarchyVersion();
    // The HierarchyVersion of the newest such change at or below this transform (a child
    // joined, left or moved anywhere under it, or this transform moved), so a cache of one
    // subtree looks again only when that subtree changed.
    uint64_t SubtreeVersion() const { return m_subtreeVersion; }

    void Fields(FieldArchive& archive) override;

private:
    friend class GameObject;
    void Touch();
    void TouchHierarchy();
    // A new HierarchyVersion, marked on this transform and every one above it.
    void TouchSubtree();
    Vector3 m_localPosition{};
    Quaternion m_localRotation{};
    Vector3 m_localScale{1, 1, 1};
    uint64_t m_version = 1;
    uint64_t m_subtreeVersion = 1;
};

} // namespace engine
