/*
 * Tests the way from JSON scene documents to live objects and back. A document is parsed, its
 * objects and components are built, and references by id are resolved to the new objects; prefabs,
 * cloning and scene loading are tested on the same kind of document. Failures must name the file
 * and the member, and the live object count is compared before and after to show that nothing
 * half-built remains. Holder supplies fields of several kinds, and the fixture registers it by
 * name before any document mentions it. The last cases cover nesting limits, scene files and
 * writing.
 */
#include "TestEngine.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneDocument.h"
#include "tests/support/SmallStack.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>

using namespace engine;
using engine::testing::EngineTest;
using Json = SceneDocument::Json;

namespace {

// Has a field of each kind the tests need: number, text, object reference, component reference and
// list of references. The awakes counter is not passed to the archive, so it counts only what
// happened to this one instance.
class Holder : public Behaviour {
public:
    float speed = 1;
    std::string label;
    Ref<GameObject> target;
    Ref<Holder> peer;
    std::vector<Ref<GameObject>> items;
    int awakes = 0;
    void Awake() override { ++awakes; }
    // The strings are the member names that documents use under "fields", so renaming one here
    // also means changing the documents in this file.
    void Fields(FieldArchive& a) override {
        Behaviour::Fields(a);
        a.Field("speed", speed);
        a.Field("label", label);
        a.Reference("target", target);
        a.Reference("peer", peer);
        a.References("items", items);
    }
};

// The counter is shared by all instances and outlives them, so it can be read after the object is
// gone. A test has to reset it before use.
class Farewell : public Behaviour {
public:
    static inline int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};

class SceneDocumentTest : public EngineTest {
protected:
    // The base set-up runs first, then the component names are registered. These strings are what
    // a document gives as "type"; a name that is not registered, such as Nope below, is an error.
    void SetUp() override {
        EngineTest::SetUp();
        ComponentRegistry::Register<Holder>("Holder");
        ComponentRegistry::Register<Farewell>("Farewell");
    }
    kestrel::test::TempDir dir{"kestrel-scene"};
};

// Root refers to objects 2 and 3 before they appear in the text, and PopUp refers back to 1.
// References can therefore be resolved only once the objects exist.
const char* kDocument = R"({"objects": [
  {"id": 1, "name": "Root", "position": [1, 2, 0],
   "components": [{"type": "Holder", "fields": {"speed": 2.5, "label": "主界面",
                    "target": {"ref": 3}, "peer": {"ref": 2, "component": "Holder"},
                    "items": [{"ref": 2}, null, {"ref": 3}]}}],
   "children": [
     {"id": 2, "name": "PopUp", "active": false,
      "components": [{"type": "Holder", "fields": {"target": {"ref": 1}}}]},
     {"id": 3, "name": "Label", "tag": "Title", "layer": 5}]}]})";

TEST_F(SceneDocumentTest, ReadsObjectsComponentsAndReferences) {
    auto roots = SceneDocument::Instantiate(Json::parse(kDocument), "start.scene.json");
    ASSERT_EQ(roots.size(), 1u);
    GameObject* root = roots[0];
    auto* h = root->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->label, "主界面");
    EXPECT_EQ(h->target.Get(), root->FindChild("Label"));
    EXPECT_EQ(h->peer.Get(), root->FindChild("PopUp")->GetComponent<Holder>());
    ASSERT_EQ(h->items.size(), 3u);
    // A null in the list stays as an empty reference in its place, so the later item keeps its
    // index.
    EXPECT_FALSE(h->items[1]);
    EXPECT_EQ(root->transform()->Position(), (Vector3{1, 2, 0}));
    EXPECT_FALSE(root->FindChild("PopUp")->ActiveSelf());
    EXPECT_EQ(root->FindChild("Label")->Layer(), 5);
    // Awake ran once for the active root, while the component on the inactive PopUp has not been
    // woken.
    EXPECT_EQ(h->awakes, 1);
    EXPECT_EQ(root->FindChild("PopUp")->GetComponent<Holder>()->awakes, 0) << "inactive: not awake yet";
}

TEST_F(SceneDocumentTest, InstantiateCopiesDeeplyAndRemapsInnerReferences) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* root = SceneDocument::Instantiate(Json::parse(kDocument), "doc")[0];
    // Fills the empty slot with an object outside the hierarchy, so that the copy below holds both
    // kinds of reference.
    root->GetComponent<Holder>()->items[1] = outside;
    GameObject* copy = Instantiate(root);
    EXPECT_EQ(copy->Name(), "Root(Clone)");
    auto* h = copy->GetComponent<Holder>();
    EXPECT_EQ(h->target.Get(), copy->FindChild("Label")) << "inner reference points into the copy";
    EXPECT_EQ(h->peer.Get(), copy->FindChild("PopUp")->GetComponent<Holder>());
    EXPECT_EQ(h->items[1].Get(), outside) << "outer reference keeps pointing outside";
    // The child's reference to its root must lead to the copied root, not to the original.
    EXPECT_EQ(copy->FindChild("PopUp")->GetComponent<Holder>()->target.Get(), copy);
    EXPECT_NE(copy, root);
}

TEST_F(SceneDocumentTest, PrefabInstancesAreIndependent) {
    auto prefab = Prefab::FromText("Root", kDocument, "hero.prefab");
    GameObject* parent = GameObject::Create("Parent");
    // Both instances come from one prefab, so a change to the first would show in the second if
    // they shared any field data.
    GameObject* a = prefab->Instantiate(parent->transform());
    GameObject* b = prefab->Instantiate(parent->transform());
    a->GetComponent<Holder>()->speed = 9;
    EXPECT_FLOAT_EQ(b->GetComponent<Holder>()->speed, 2.5f);
    EXPECT_EQ(parent->transform()->ChildCount(), 2);
}

// The expected text has the form file, member path, reason, and is compared whole.
struct BadCase {
    const char* doc;
    const char* expected;
};

// Each document breaks one rule, from the outer shape down to single references. The path counts
// array elements from 0, so objects[0].children[0].position is the first child of the first
// object.
TEST_F(SceneDocumentTest, BadDocumentsNameTheFileAndMemberAndLeaveNothingBehind) {
    const BadCase cases[] = {
        {R"({"objects": {}})", "bad.json: objects: expected an array of objects"},
        {R"([1, 2])", "bad.json: (document): expected a JSON object with \"objects\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "bad.json: objects[0].components[0].type: unknown component type Nope"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"target": {"ref": 7}}}]}]})",
         "bad.json: objects[0].components[0].fields.target: no object with id 7"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"speed": "fast"}}]}]})",
         "bad.json: objects[0].components[0].fields.speed: expected a number, found \"fast\""},
        {R"({"objects": [{"id": 1, "name": "A"}, {"id": 1, "name": "B"}]})",
         "bad.json: objects[1].id: id 1 is used twice"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "position": [1, 2]}]}]})",
         "bad.json: objects[0].children[0].position: expected an array of 3 numbers, found [1,2]"},
        {R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Holder", "fields": {"peer": {"ref": 1, "component": "BoxCollider2D"}}}]}]})",
         "bad.json: objects[0].components[0].fields.peer: object 1 (A) has no component BoxCollider2D"},
    };
    const size_t before = Object::LiveCount();
    for (const BadCase& c : cases) {
        try {
            SceneDocument::Instantiate(Json::parse(c.doc), "bad.json");
            ADD_FAILURE() << "accepted: " << c.doc;
        } catch (const DocumentError& e) {
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
        // Checked after each document, so that a leftover is blamed on the case that caused it.
        EXPECT_EQ(Object::LiveCount(), before) << c.doc;
        EXPECT_EQ(GameObject::Find("A"), nullptr);
    }
    try {
        // Goes through the prefab reader because the loop's Json::parse would itself throw on
        // 1e400, before the scene code saw it. The number ends at byte 45.
        Prefab::FromText("A", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})", "bad.prefab");
        ADD_FAILURE() << "accepted";
    } catch (const DocumentError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "bad.prefab: (document): not valid JSON: number out of range at byte 45, "
                  "in member \"objects\"[0].\"position\"[0]");
    }
}

// A prefab whose children nest 10,000 deep stops at the reader's limit; a document built
// in memory is held to the same bound, so instantiation never recurses without one.
TEST_F(SceneDocumentTest, DeeplyNestedObjectsAreRefusedBeforeAnythingIsBuilt) {
    // The outer object and array are two levels in 12 bytes, and each repeat adds two levels in 24
    // bytes. Level 257 is thus the brace of the 128th repeat, at byte 12 + 127 * 24 + 1 = 3061.
    std::string text = R"({"objects":[)";
    for (int i = 0; i < 10000; ++i)
        text += R"({"name":"n","children":[)";
    text += R"({"name":"leaf"})";
    for (int i = 0; i < 10000; ++i)
        text += "]}";
    text += "]}";
    const size_t before = Object::LiveCount();
    try {
        Prefab::FromText("Deep", text, "deep.prefab");
        ADD_FAILURE() << "accepted";
    } catch (const DocumentError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "deep.prefab: (document): not valid JSON: nested deeper than 256 levels at byte 3061");
    }

    // Built from the inside out: each pass wraps the document so far in a new parent, moving it so
    // that the growing tree is not copied. This makes 301 nested objects. The limit here counts
    // objects, whereas the text reader counts brackets, two for each object.
    Json doc = Json::object({{"name", "leaf"}});
    for (int i = 0; i < 300; ++i) {
        Json parent = Json::object({{"name", "n"}});
        parent["children"] = Json::array();
        parent["children"].push_back(std::move(doc));
        doc = std::move(parent);
    }
    Json wrapped = Json::object();
    wrapped["objects"] = Json::array();
    wrapped["objects"].push_back(std::move(doc));
    try {
        SceneDocument::Instantiate(wrapped, "deep.json");
        ADD_FAILURE() << "accepted";
    } catch (const DocumentError& e) {
        const std::string what = e.what();
        // Only the start and the end of the path are compared, as the middle repeats children[0]
        // for every level.
        EXPECT_TRUE(what.starts_with("deep.json: objects[0].children[0].children[0]")) << what;
        EXPECT_TRUE(what.ends_with(".children[0]: objects nest deeper than 256 levels")) << what;
    }
    EXPECT_EQ(Object::LiveCount(), before);
    EXPECT_EQ(GameObject::Find("n"), nullptr);
}

// A hierarchy built in code has no depth limit. Activating, finding, moving, writing,
// copying and destroying one 10,000 deep runs in a thread stack that a walk of one call
// per level would overflow many times over.
TEST_F(SceneDocumentTest, LiveHierarchiesTenThousandDeepAreWalkedOnTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer makes stack frames larger, so its build gets more room. The 256 KiB of the
    // other build leave about 26 bytes per level, too little for one call each.
    constexpr size_t kStack = 1024 * 1024;
#else
    constexpr size_t kStack = 256 * 1024;
#endif
    constexpr int kDepth = 10000;
    const size_t before = Object::LiveCount();
    // Cleared because the counter is static and keeps its value between tests.
    Farewell::destroyed = 0;
    kestrel::test::RunOnStackOf(kStack, [&] {
        GameObject* root = GameObject::Create("deep");
        GameObject* leaf = root;
        // Adds 9,999 objects below the root, which makes 10,000 in all, and only the last is
        // called "leaf".
        for (int i = 1; i < kDepth; ++i)
            leaf = GameObject::Create(i + 1 == kDepth ? "leaf" : "n", leaf->transform());
        Holder* holder = leaf->AddComponent<Holder>();
        leaf->AddComponent<Farewell>();
        EXPECT_EQ(holder->awakes, 1);
        // Only the root's own flag changes. The leaf has to see it through all its ancestors, both
        // when it goes off and when it comes back.
        root->SetActive(false);
        EXPECT_FALSE(leaf->ActiveInHierarchy());
        root->SetActive(true);
        EXPECT_TRUE(leaf->ActiveInHierarchy());
        EXPECT_EQ(GameObject::Find("leaf"), leaf);
        EXPECT_EQ(root->GetComponentInChildren<Holder>(), holder);
        EXPECT_EQ(root->GetComponentsInChildren<Holder>(), std::vector<Holder*>{holder});

        const Json doc = SceneDocument::Write({root});
        // Walks down with a pointer into doc, so that counting the levels neither copies the
        // subtrees nor recurses on the small stack.
        const Json* at = &doc["objects"][0];
        int depth = 1;
        while (at->contains("children")) {
            at = &(*at)["children"][0];
            ++depth;
        }
        EXPECT_EQ(depth, kDepth);
        EXPECT_EQ((*at)["name"], "leaf");
        EXPECT_EQ((*at)["components"][0]["type"], "Holder");

        // A copy goes through a document, whose reader stops at its nesting bound.
        const size_t live = Object::LiveCount();
        // Writing has no depth limit but building from a document has, so cloning this hierarchy
        // must fail, and without leaving part of the copy alive.
        try {
            Instantiate(root);
            ADD_FAILURE() << "copied";
        } catch (const DocumentError& e) {
            EXPECT_TRUE(std::string(e.what()).ends_with(".children[0]: objects nest deeper than 256 levels"))
                << e.what();
        }
        EXPECT_EQ(Object::LiveCount(), live);

        GameObject* other = GameObject::Create("other");
        // Adds one more level on top, and the leaf must then find the new root from the bottom.
        root->transform()->SetParent(other->transform());
        EXPECT_EQ(leaf->transform()->Root(), other->transform());
        Object::Destroy(other);
        // Runs a frame after Destroy, before the counters below are read.
        Frame();
    });
    // The only Farewell sits on the leaf, so a count of 1 shows that destruction reached the
    // bottom and called it once.
    EXPECT_EQ(Farewell::destroyed, 1);
    EXPECT_EQ(Object::LiveCount(), before);
}

TEST_F(SceneDocumentTest, ScenesLoadByNameFromFilesSingleAdditiveAndAsync) {
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before they are loaded. The part before .scene.json is the name given to LoadScene.
    std::ofstream(dir / "Start.scene.json") << kDocument;
    std::ofstream(dir / "Extra.scene.json") << R"({"objects": [{"name": "ExtraRoot"}]})";
    std::ofstream(dir / "Broken.scene.json") << R"({"objects": [{"name": 5}]})";
    SceneManager::SetSceneDirectory(dir.path().string());
    GameObject::Create("Old");
    SceneManager::LoadScene("Start");
    // A load without a mode replaces what was there, including objects created in code.
    EXPECT_EQ(GameObject::Find("Old"), nullptr);
    EXPECT_NE(GameObject::Find("Root/Label"), nullptr);

    auto op = SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Additive);
    // The asynchronous load must not finish or show its objects until a frame has run.
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(GameObject::Find("ExtraRoot"), nullptr);
    Frame();
    EXPECT_TRUE(op->IsDone());
    EXPECT_NE(GameObject::Find("ExtraRoot"), nullptr);
    // Additive mode keeps the scene that was loaded before.
    EXPECT_NE(GameObject::Find("Root"), nullptr);

    try {
        SceneManager::LoadScene("Broken");
        ADD_FAILURE();
    } catch (const DocumentError& e) {
        EXPECT_EQ(std::string(e.what()),
                  (dir / "Broken.scene.json").string() + ": objects[0].name: expected a string, found 5");
    }
    // A single load has to build the new scene before it drops the old one, otherwise this failure
    // would have left nothing loaded.
    EXPECT_NE(GameObject::Find("Root"), nullptr) << "a failed single load keeps the loaded scenes";
    EXPECT_THROW(SceneManager::LoadScene("Missing"), std::runtime_error);
}

TEST_F(SceneDocumentTest, WrittenDocumentsReadBackTheSame) {
    GameObject* root = SceneDocument::Instantiate(Json::parse(kDocument), "doc")[0];
    const Json written = SceneDocument::Write({root});
    // The first hierarchy is removed before the written document is read, so the second cannot
    // lean on its objects.
    Object::DestroyImmediate(root);
    GameObject* again = SceneDocument::Instantiate(written, "written")[0];
    // Compares the two written documents instead of kDocument, which may leave out members that
    // writing spells out.
    EXPECT_EQ(SceneDocument::Write({again}), written);
}

} // namespace
