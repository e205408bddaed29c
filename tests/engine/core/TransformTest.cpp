/*
 * Checks a transform tree through small parent and child objects: how local values compose into
 * world ones, what reparenting keeps, how change counters move and how paths are walked. The cases
 * run on the EngineTest fixture, whose SetUp captures the log, registers the core components and
 * then starts the engine, so a test can create objects at once. Expected positions are worked out
 * by hand and compared through ExpectNear. Refused operations show up as a log entry or an
 * exception.
 */
#include "TestEngine.h"

#include "engine/core/GameObject.h"

#include <stdexcept>

using namespace engine;
using engine::testing::EngineTest;

namespace {

// Compares per component with a 1e-4 margin, since a turn of 90 degrees leaves small float
// residues where zeros are expected.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

using TransformTest = EngineTest;

TEST_F(TransformTest, WorldPositionComposesTranslationRotationAndScale) {
    GameObject* parent = GameObject::Create("P");
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("C", parent->transform());
    child->transform()->SetLocalPosition({1, 0, 0});
    // Scale applies first, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), turns
    // to (0, 2, 0) and moves to (10, 2, 0).
    ExpectNear(child->transform()->Position(), {10, 2, 0});
    ExpectNear(child->transform()->InverseTransformPoint({10, 2, 0}), {0, 0, 0});
    ExpectNear(parent->transform()->InverseTransformPoint({10, 2, 0}), {1, 0, 0});
    // Setting a world position runs the chain backwards: (10, 4, 0) less the parent's position is
    // (0, 4, 0), unturned (4, 0, 0), halved (2, 0, 0).
    child->transform()->SetPosition({10, 4, 0});
    ExpectNear(child->transform()->LocalPosition(), {2, 0, 0});
    ExpectNear(child->transform()->LossyScale(), {2, 2, 2});
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
    GameObject* parent = GameObject::Create("P");
    parent->transform()->SetLocalPosition({5, 5, 0});
    parent->transform()->SetLocalScale({2, 2, 1});
    GameObject* a = GameObject::Create("A");
    a->transform()->SetLocalPosition({7, 5, 0});
    // With true the local values are recomputed: x becomes (7 - 5) / 2 = 1, and the scale 1 / 2
    // cancels the parent's 2.
    a->transform()->SetParent(parent->transform(), true);
    ExpectNear(a->transform()->Position(), {7, 5, 0});
    ExpectNear(a->transform()->LocalPosition(), {1, 0, 0});
    ExpectNear(a->transform()->LocalScale(), {0.5f, 0.5f, 1});

    GameObject* b = GameObject::Create("B");
    b->transform()->SetLocalPosition({1, 0, 0});
    // With false the local values stay, so the object jumps in the world: 5 + 1 * 2 = 7.
    b->transform()->SetParent(parent->transform(), false);
    ExpectNear(b->transform()->LocalPosition(), {1, 0, 0});
    ExpectNear(b->transform()->Position(), {7, 5, 0});
    EXPECT_EQ(parent->transform()->ChildCount(), 2);
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
    b->transform()->SetAsFirstSibling();
    EXPECT_EQ(parent->transform()->GetChild(0), b->transform());
}

TEST_F(TransformTest, ReparentingFollowsActivationAndRefusesCycles) {
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a->transform());
    a->transform()->SetParent(off->transform());
    EXPECT_FALSE(a->ActiveInHierarchy());
    EXPECT_FALSE(b->ActiveInHierarchy());
    a->transform()->SetParent(nullptr);
    EXPECT_TRUE(b->ActiveInHierarchy());
    // b is already below a, so this call must leave a at the root and log one error.
    a->transform()->SetParent(b->transform());
    EXPECT_EQ(a->Parent(), nullptr) << "an object can't go under its own child";
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u);
}

// Caches of what lies below a transform key on these versions: a change must move them,
// and setting the value a transform already has must not.
TEST_F(TransformTest, VersionsMoveWithChangesAndNotWithoutThem) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    Transform* t = child->transform();
    const uint64_t version = t->Version(), latest = Transform::LatestVersion();
    const uint64_t hierarchy = Transform::HierarchyVersion();

    t->SetLocalPosition(t->LocalPosition());
    t->SetLocalRotation(t->LocalRotation());
    t->SetLocalScale(t->LocalScale());
    EXPECT_EQ(t->Version(), version);
    EXPECT_EQ(Transform::LatestVersion(), latest);

    parent->transform()->SetLocalPosition({1, 0, 0});
    EXPECT_GT(t->Version(), version) << "a change above counts";
    EXPECT_EQ(t->LocalVersion(), version) << "but not as the child's own";
    EXPECT_GT(Transform::LatestVersion(), latest);
    EXPECT_EQ(Transform::HierarchyVersion(), hierarchy) << "a move is not a new hierarchy";

    GameObject::Create("D", parent->transform());
    EXPECT_GT(Transform::HierarchyVersion(), hierarchy);
    const uint64_t afterCreate = Transform::HierarchyVersion();
    // D now follows C, so moving C to the end is a real reorder; an only child would have nowhere
    // to move.
    t->SetAsLastSibling();
    EXPECT_GT(Transform::HierarchyVersion(), afterCreate);
    const uint64_t afterOrder = Transform::HierarchyVersion();
    t->SetParent(nullptr);
    EXPECT_GT(Transform::HierarchyVersion(), afterOrder);
}

TEST_F(TransformTest, FindWalksAPath) {
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("a", root->transform());
    GameObject* b = GameObject::Create("b", a->transform());
    EXPECT_EQ(root->transform()->Find("a/b"), b->transform());
    EXPECT_EQ(root->transform()->Find("a/c"), nullptr);
    EXPECT_EQ(b->transform()->Root(), root->transform());
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{0, 0, 0}, {0, 0, 90}, {30, 45, 60}, {0, 180, 0}, {-30, 10, 270}};
    for (Vector3 e : cases) {
        const Quaternion q = Quaternion::Euler(e);
        // Compares the rotations and not the angles, because different triples can describe one
        // rotation: (0, 180, 0) equals (180, 0, 180).
        const Quaternion back = Quaternion::Euler(q.EulerAngles());
        EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << ToString(e);
    }
}

TEST_F(TransformTest, SetLayerRecursivelyReachesEveryDescendantButNotTheParent) {
    GameObject* parent = GameObject::Create("P");
    GameObject* go = GameObject::Create("A", parent->transform());
    GameObject* child = GameObject::Create("B", go->transform());
    GameObject* grandchild = GameObject::Create("C", child->transform());
    // An inactive object in the middle of the chain shows that the walk goes through it to the
    // grandchild.
    child->SetActive(false);
    go->SetLayerRecursively(5);
    EXPECT_EQ(parent->Layer(), 0);
    for (GameObject* o : {go, child, grandchild})
        EXPECT_EQ(o->Layer(), 5) << o->Name();
    // Cameras select layers with bits of a 32-bit mask, so 31 is the highest and 32 must throw.
    EXPECT_THROW(go->SetLayerRecursively(32), std::out_of_range);
}

} // namespace
