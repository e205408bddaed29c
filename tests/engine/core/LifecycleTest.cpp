/*
 * Checks the order in which behaviours receive their lifecycle calls, along with deferred
 * destruction, collisions, messages, object lookup and scene changes. Recorder appends a tagged
 * entry to the shared g_calls list for each callback, and the tests compare that list with the
 * expected sequence after driving the engine through Frame(). The fixture empties the list before
 * each test, and tests clear it again where earlier calls would get in the way. Ref handles show
 * whether an object is still alive, since they turn false once it is destroyed.
 */
#include "TestEngine.h"

#include "engine/core/GameObject.h"
#include "engine/core/Physics2D.h"

#include <string>
#include <vector>

using namespace engine;
using engine::testing::EngineTest;

namespace {

// Shared by all Recorder instances, so entries from several objects appear in the order the calls
// were made.
std::vector<std::string> g_calls;

class Recorder : public Behaviour {
public:
    // Goes in front of each entry. A test that changes it after AddComponent has already recorded
    // Awake and OnEnable under "R" if the object was active.
    std::string tag = "R";
    void Awake() override { g_calls.push_back(tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(tag + ".Start"); }
    void Update() override { g_calls.push_back(tag + ".Update"); }
    void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
    void FixedUpdate() override { g_calls.push_back(tag + ".FixedUpdate"); }
    void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
    void OnApplicationPause(bool p) override { g_calls.push_back(tag + (p ? ".Pause" : ".Resume")); }
    void OnApplicationQuit() override { g_calls.push_back(tag + ".Quit"); }
    void OnCollisionEnter2D(const Collision2D& c) override {
        g_calls.push_back(tag + ".Enter:" + c.gameObject->Name());
    }
    void OnCollisionStay2D(const Collision2D&) override { g_calls.push_back(tag + ".Stay"); }
    void OnCollisionExit2D(const Collision2D&) override { g_calls.push_back(tag + ".Exit"); }
    void OnTriggerEnter2D(Collider2D* other) override {
        g_calls.push_back(tag + ".TriggerEnter:" + other->Name());
    }
};

// The per-frame calls without the fixed steps, whose count depends on the frame times.
std::vector<std::string> FrameCalls() {
    std::vector<std::string> out;
    for (auto& c : g_calls)
        if (c.find("FixedUpdate") == std::string::npos)
            out.push_back(c);
    return out;
}

// Fails in each Update, to show that one behaviour's exception does not end the frame for the
// others.
class Thrower : public Behaviour {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list is a global and would otherwise carry entries over from the previous test.
        g_calls.clear();
    }
};

TEST_F(LifecycleTest, AddingToActiveObjectWakesAndEnablesInsideTheCall) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    Frame();
    // Compares the unfiltered list, so this also requires that the first default frame runs no
    // fixed step.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsUntilActivated) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    // Deactivating the parent leaves the child's own flag set, which is why ActiveSelf stays true
    // below while ActiveInHierarchy is false.
    parent->SetActive(false);
    child->AddComponent<Recorder>();
    Frame();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    parent->SetActive(false);
    parent->SetActive(true);
    // Awake once; enable/disable follow the hierarchy.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.OnDisable", "R.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourWakesButDoesNotEnableOrUpdate) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    // The object is inactive while the component is added and disabled, so no callback can run
    // before the flag is off. Awake then depends on the object alone, while OnEnable, Start and
    // the updates wait for the component to be enabled as well.
    r->SetEnabled(false);
    go->SetActive(true);
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake"}));
    r->SetEnabled(true);
    Frame();
    EXPECT_EQ(FrameCalls(),
              (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}));
}

// Destroy only marks the object. The next frame still updates it, then disables and destroys it
// together with its child.
TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* go = GameObject::Create("A");
    GameObject* child = GameObject::Create("B", go->transform());
    go->AddComponent<Recorder>();
    // The raw pointers dangle after destruction, so the checks after the frame go through these
    // handles.
    Ref<GameObject> ref = go;
    Ref<GameObject> childRef = child;
    Frame();
    g_calls.clear();
    Object::Destroy(go);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(FrameCalls(),
              (std::vector<std::string>{"R.Update", "R.LateUpdate", "R.OnDisable", "R.OnDestroy"}));
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

TEST_F(LifecycleTest, DestroyWithDelayUsesGameTime) {
    GameObject* go = GameObject::Create("A");
    Ref<GameObject> ref = go;
    Object::Destroy(go, 1.0f);
    // 0.5 s is short of the 1 s delay; the next frame brings the total to 1.1 s.
    Frame(0.5);
    EXPECT_TRUE(ref);
    Frame(0.6);
    EXPECT_FALSE(ref);
}

// The object was never active, so Awake never ran, and the destruction must stay silent too.
TEST_F(LifecycleTest, OnDestroyOnlyForComponentsThatWoke) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    go->AddComponent<Recorder>();
    Object::DestroyImmediate(go);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    Ref<Recorder> ref = r;
    Object::DestroyImmediate(r);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.OnDisable", "R.OnDestroy"}));
}

TEST_F(LifecycleTest, FixedUpdateRunsAtTheFixedStep) {
    GameObject::Create("A")->AddComponent<Recorder>();
    // Gets the first frame's calls out of the way without advancing time, so the step count starts
    // from nothing carried over.
    Frame(0.0);
    g_calls.clear();
    Frame(0.05); // 2 fixed steps of 0.02, 0.01 carried over
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "R.FixedUpdate"), 2);
    g_calls.clear();
    // The 0.01 carried over plus this 0.01 makes exactly one more step of 0.02.
    Frame(0.01);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "R.FixedUpdate"), 1);
}

TEST_F(LifecycleTest, AThrowingUpdateIsLoggedAndTheFrameGoesOn) {
    GameObject* go = GameObject::Create("Bad");
    go->AddComponent<Thrower>();
    GameObject::Create("Good")->AddComponent<Recorder>();
    Frame();
    Frame();
    // Two frames give two updates of the good object and two logged errors, so the throwing
    // behaviour is neither removed nor disabled after its first failure.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "R.Update"), 2);
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 2u);
    EXPECT_NE(log->Texts(LogLevel::Error)[0].find("boom"), std::string::npos);
}

TEST_F(LifecycleTest, PauseResumeAndQuitReachLiveBehaviours) {
    GameObject::Create("A")->AddComponent<Recorder>();
    g_calls.clear();
    engine->SetPaused(true);
    engine->SetPaused(false);
    engine->NotifyQuit();
    // Quit is announced once; the repeated call must add no entry.
    engine->NotifyQuit();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Pause", "R.Resume", "R.Quit"}));
}

TEST_F(LifecycleTest, SendMessageCallsHandlersRegisteredByName) {
    GameObject* go = GameObject::Create("Main");
    auto* r = go->AddComponent<Recorder>();
    std::string got;
    r->RegisterMessage("onLog", [&](const std::string& text) { got = text; });
    // The result is the number of handlers called, so a name nobody registered gives 0 and not an
    // error.
    EXPECT_EQ(go->SendMessage("onLog", "登录成功"), 1);
    EXPECT_EQ(got, "登录成功");
    EXPECT_EQ(go->SendMessage("missing", "x"), 0);
}

// Moves one box into the other and away again. Only A carries a Recorder, so each contact is seen
// from its side alone.
TEST_F(LifecycleTest, BoxCollidersReportEnterStayExit) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    a->AddComponent<BoxCollider2D>();
    b->AddComponent<BoxCollider2D>();
    a->AddComponent<Recorder>()->tag = "a";
    b->transform()->SetPosition({5, 0, 0});
    Frame(0.025); // one fixed step per frame
    // Drops the wake-up entries and anything the boxes reported while both still sat at the
    // origin, before B was moved.
    g_calls.clear();
    b->transform()->SetPosition({0.5f, 0, 0});
    Frame(0.025);
    Frame(0.025);
    b->transform()->SetPosition({5, 0, 0});
    Frame(0.025);
    std::vector<std::string> contacts;
    // The filter also lets TriggerEnter entries through, so the comparison fails if these plain
    // colliders are treated as triggers.
    for (auto& c : g_calls)
        if (c.find("Enter") != std::string::npos || c.find("Stay") != std::string::npos ||
            c.find("Exit") != std::string::npos)
            contacts.push_back(c);
    EXPECT_EQ(contacts, (std::vector<std::string>{"a.Enter:B", "a.Stay", "a.Exit"}));
}

TEST_F(LifecycleTest, FindByNamePathAndTag) {
    GameObject* root = GameObject::Create("UIRoot");
    GameObject* panel = GameObject::Create("Panel", root->transform());
    GameObject* label = GameObject::Create("Label", panel->transform());
    label->SetTag("Title");
    // A bare name matches at any depth, and a path walks down from a parent. A leading slash
    // demands a root object, so "/Panel/Label" finds nothing, because Panel sits under UIRoot.
    EXPECT_EQ(GameObject::Find("Label"), label);
    EXPECT_EQ(GameObject::Find("UIRoot/Panel/Label"), label);
    EXPECT_EQ(GameObject::Find("/Panel/Label"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Title"), label);
    panel->SetActive(false);
    EXPECT_EQ(GameObject::Find("Label"), nullptr) << "inactive objects are not found";
    // Layer 32 is refused because the mask has one bit per layer, from 0 to 31. Layer 5 gives the
    // mask 32.
    EXPECT_THROW(label->SetLayer(32), std::out_of_range);
    label->SetLayer(5);
    EXPECT_EQ(label->LayerMask(), 1u << 5);
}

TEST_F(LifecycleTest, ObjectsMarkedToSurviveOutliveASingleSceneLoad) {
    SceneManager::RegisterBuilder("Next", [](Scene&) { GameObject::Create("NextRoot"); });
    GameObject* keep = GameObject::Create("Keep");
    keep->DontDestroyOnLoad();
    Ref<GameObject> gone = GameObject::Create("Gone");
    // No frame runs between the load and the checks, so the old scene's objects have to be gone
    // when LoadScene returns.
    SceneManager::LoadScene("Next");
    EXPECT_FALSE(gone);
    EXPECT_EQ(GameObject::Find("Keep"), keep);
    EXPECT_NE(GameObject::Find("NextRoot"), nullptr);
    EXPECT_EQ(SceneManager::ActiveScene()->Name(), "Next");
}

} // namespace
