/*
 * Checks how volume settings are blended into one shared result and how they are read from and
 * written to documents. A Volume holds a profile of components, and VolumeManager::Update mixes
 * the overridden parameters of the volumes that apply at a position into the stack, from which
 * Blended reads. Each Update starts again from the defaults, so a test changes volumes, calls
 * Update and then compares. The manager is a singleton, so component types must be registered
 * before ResetStack builds the stack, and the fixture resets it on both sides of a test.
 */
#include "engine/pipeline/Volume.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Physics2D.h"
#include "engine/core/SceneDocument.h"
#include "engine/pipeline/VolumeManager.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Offers one parameter of each kind used below. Add creates the parameter, enters it in the
// component's list under the given name and returns a shared pointer for the field, so blending
// and documents work from the list and not from the fields.
class SampleVolume : public VolumeComponent {
public:
    std::shared_ptr<BoolParameter> Enable = Add<BoolParameter>("Enable", false);
    // The arguments after the name are default, minimum and maximum. The default of 0.5 is the
    // starting point of the blend results in these tests.
    std::shared_ptr<ClampedFloatParameter> Strength =
        Add<ClampedFloatParameter>("Strength", 0.5f, 0.0f, 1.0f);
    std::shared_ptr<ClampedIntParameter> Size = Add<ClampedIntParameter>("Size", 2, 1, 10);
    std::shared_ptr<ColorParameter> Tint = Add<ColorParameter>("Tint", Color(1, 1, 1, 1));
    std::shared_ptr<LayerMaskParameter> Mask = Add<LayerMaskParameter>("Mask", 0u);
    std::shared_ptr<ListParameter<int>> Items = Add<ListParameter<int>>("Items");
    // Plain field: never blended.
    bool IsChangeMap = true;

    bool IsActive() const override { return Enable->Value(); }
};

// The third argument starts the parameter with its override on, in contrast to SampleVolume.
class OverriddenVolume : public VolumeComponent {
public:
    std::shared_ptr<BoolParameter> Enable = Add<BoolParameter>("Enable", false, true);
};

class VolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        RegisterCoreComponents();
        // Registration comes before ResetStack below, because the stack holds one component for
        // each registered type; a type added later would be absent from it.
        RegisterPipelineComponents();
        VolumeComponentRegistry::Register<SampleVolume>("SampleVolume");
        VolumeComponentRegistry::Register<OverriddenVolume>("OverriddenVolume");
        m_engine = std::make_unique<Engine>(EngineConfig{.clock = std::make_shared<ManualClock>()});
        VolumeManager::Instance().ResetStack();
    }
    void TearDown() override {
        m_engine.reset();
        // Drops the blended values as well, so that nothing carries over into the next test.
        VolumeManager::Instance().ResetStack();
        Log::SetStderrEnabled(true);
    }

    // The shared result of the latest Update. Writing to it changes the stack itself, as the test
    // with the replaced parameter does.
    SampleVolume* Blended() { return VolumeManager::Instance().Stack().GetComponent<SampleVolume>(); }

    // A global volume whose profile sets Strength and Enable.
    Volume* AddGlobal(const char* name, float strength, float weight, float priority) {
        auto* volume = GameObject::Create(name)->AddComponent<Volume>();
        volume->profile = std::make_shared<VolumeProfile>();
        auto* c = volume->profile->Add<SampleVolume>();
        // Values go in through SetValue, and no test has to turn overrideState on by hand for them
        // to blend.
        c->Strength->SetValue(strength);
        c->Enable->SetValue(true);
        volume->weight = weight;
        volume->priority = priority;
        return volume;
    }

    std::unique_ptr<Engine> m_engine;
};

TEST_F(VolumeTest, AssignmentClampsButCreationHoldsTheValue) {
    struct Case {
        float created, assigned, expectedAfterAssign;
    };
    for (const Case c : {Case{1.7f, 1.7f, 1.0f}, Case{-0.5f, -0.5f, 0.0f}, Case{0.25f, 0.75f, 0.75f}}) {
        ClampedFloatParameter p(c.created, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(p.Value(), c.created);
        p.SetValue(c.assigned);
        EXPECT_FLOAT_EQ(p.Value(), c.expectedAfterAssign);
    }
    // The same holds for integers: created as 0 although the minimum is 1, then 15 becomes 10 and
    // -3 becomes 1.
    ClampedIntParameter size(0, 1, 10);
    EXPECT_EQ(size.Value(), 0);
    size.SetValue(15);
    EXPECT_EQ(size.Value(), 10);
    size.SetValue(-3);
    EXPECT_EQ(size.Value(), 1);
    ClampedFloatParameter scan(0.02f, 0.0f, 0.05f);
    scan.SetValue(0.2f);
    EXPECT_FLOAT_EQ(scan.Value(), 0.05f);
}

TEST_F(VolumeTest, ParametersStartWithOverrideOffUnlessCreatedOnAndNoComponentIsTileCompatible) {
    SampleVolume sample;
    for (auto& p : sample.Parameters())
        EXPECT_FALSE(p->overrideState);
    EXPECT_FALSE(sample.IsTileCompatible());
    EXPECT_FALSE(sample.IsActive());
    OverriddenVolume overridden;
    EXPECT_TRUE(overridden.Enable->overrideState);
    // Lookup by name returns the very object the field points to, not a copy.
    EXPECT_EQ(sample.FindParameter("Strength"), sample.Strength.get());
    EXPECT_EQ(sample.TypeName(), "SampleVolume");
}

TEST_F(VolumeTest, GlobalVolumesBlendByWeightInPriorityOrder) {
    AddGlobal("low", 1.0f, 1.0f, 0);
    VolumeManager::Instance().Update({});
    EXPECT_FLOAT_EQ(Blended()->Strength->Value(), 1.0f);
    EXPECT_TRUE(Blended()->Enable->Value());

    // A higher priority at half weight is applied after the first one.
    AddGlobal("high", 0.0f, 0.5f, 5);
    VolumeManager::Instance().Update({});
    // In priority order 0.5 goes to 1.0 at full weight, then halfway to 0.0, which gives 0.5. The
    // opposite order would give 0.25 and then 1.0.
    EXPECT_FLOAT_EQ(Blended()->Strength->Value(), 0.5f);

    // Without any volume the stack falls back to the defaults next frame.
    for (Volume* v : std::vector<Volume*>(VolumeManager::Instance().Volumes()))
        Object::DestroyImmediate(v->gameObject());
    // The loop above walks a copy of the manager's list, since destroying the objects takes their
    // volumes out of the list itself.
    VolumeManager::Instance().Update({});
    EXPECT_FLOAT_EQ(Blended()->Strength->Value(), 0.5f);
    // Strength was 0.5 before the volumes went and is 0.5 by default, so it is Enable that shows
    // the return to the defaults.
    EXPECT_FALSE(Blended()->Enable->Value());
    EXPECT_FALSE(Blended()->Strength->overrideState);
}

TEST_F(VolumeTest, OnlyOverriddenParametersOfActiveComponentsBlend) {
    Volume* v = AddGlobal("g", 1.0f, 1.0f, 0);
    auto* c = v->profile->Get<SampleVolume>();
    // The volume still holds 1.0 for Strength; with the override off the stack must keep the
    // default 0.5.
    c->Strength->overrideState = false;
    c->Size->SetValue(7);
    VolumeManager::Instance().Update({});
    EXPECT_FLOAT_EQ(Blended()->Strength->Value(), 0.5f);
    EXPECT_EQ(Blended()->Size->Value(), 7);

    c->active = false;
    VolumeManager::Instance().Update({});
    // Back to the default 2: the 7 of the previous Update does not linger once the component is
    // inactive.
    EXPECT_EQ(Blended()->Size->Value(), 2);

    c->active = true;
    v->SetEnabled(false);
    VolumeManager::Instance().Update({});
    EXPECT_EQ(Blended()->Size->Value(), 2);
}

// A local volume weighs in by the distance between the given position and its collider.
TEST_F(VolumeTest, LocalVolumeAppliesInsideItsColliderAndFadesOverBlendDistance) {
    GameObject* go = GameObject::Create("local");
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize({10, 10});
    auto* volume = go->AddComponent<Volume>();
    volume->isGlobal = false;
    // The box reaches 5 units from its centre. At x 7 the distance is 2 of 4, so the weight is 0.5
    // and Strength becomes 0.5 + 0.5 * 0.5 = 0.75. At x 9 the distance equals the blend distance
    // and the weight is zero.
    volume->blendDistance = 4;
    volume->profile = std::make_shared<VolumeProfile>();
    volume->profile->Add<SampleVolume>()->Strength->SetValue(1.0f);

    struct Case {
        Vector3 position;
        float expected;
    };
    // Default 0.5 blended towards 1 by the weight at the position.
    for (const Case c : {Case{{0, 0, 0}, 1.0f}, Case{{7, 0, 0}, 0.75f}, Case{{9, 0, 0}, 0.5f}}) {
        VolumeManager::Instance().Update(c.position);
        EXPECT_FLOAT_EQ(Blended()->Strength->Value(), c.expected) << c.position.x;
    }
    // No collider: the local volume never applies.
    Object::DestroyImmediate(box);
    VolumeManager::Instance().Update({});
    EXPECT_FLOAT_EQ(Blended()->Strength->Value(), 0.5f);
}

TEST_F(VolumeTest, VolumesOutsideTheLayerMaskAreIgnored) {
    Volume* v = AddGlobal("g", 1.0f, 1.0f, 0);
    v->gameObject()->SetLayer(3);
    // The second argument selects volumes by the layer of their game object: first every layer
    // except 3, then layer 3 alone.
    VolumeManager::Instance().Update({}, ~(1u << 3));
    EXPECT_FLOAT_EQ(Blended()->Strength->Value(), 0.5f);
    VolumeManager::Instance().Update({}, 1u << 3);
    EXPECT_FLOAT_EQ(Blended()->Strength->Value(), 1.0f);
}

TEST_F(VolumeTest, DiscreteKindsSwitchAtAnyWeightAndColoursLerp) {
    // At a weight of 0.25 an interpolated value moves a quarter of the way, so a parameter that
    // switches completely is easy to tell apart.
    Volume* v = AddGlobal("g", 1.0f, 0.25f, 0);
    auto* c = v->profile->Get<SampleVolume>();
    c->Tint->SetValue(Color(0, 0, 0, 1));
    c->Mask->SetValue(0x10u);
    c->Items->SetValue({4, 5});
    VolumeManager::Instance().Update({});
    EXPECT_EQ(Blended()->Mask->Value(), 0x10u);
    EXPECT_EQ(Blended()->Items->Value(), (std::vector<int>{4, 5}));
    // White to black at a quarter: 1 + (0 - 1) * 0.25 = 0.75.
    EXPECT_FLOAT_EQ(Blended()->Tint->Value().r, 0.75f);
    EXPECT_TRUE(Blended()->Enable->Value());
}

// Blending writes to the parameter objects that Add entered in the component's list. A field that
// is pointed at a new object leaves that list behind, while the other fields go on being blended.
TEST_F(VolumeTest, AReplacedStackParameterLeavesBlendingAndPlainFieldsStay) {
    AddGlobal("g", 1.0f, 1.0f, 0);
    SampleVolume* stack = Blended();
    stack->IsChangeMap = false;
    // Replacing holds the value unclamped; blending no longer reaches the field.
    stack->Strength = std::make_shared<ClampedFloatParameter>(1.7f, 0.0f, 1.0f);
    VolumeManager::Instance().Update({});
    EXPECT_FLOAT_EQ(stack->Strength->Value(), 1.7f);
    // IsChangeMap is not a parameter, so Update does not put it back to its initial value.
    EXPECT_FALSE(stack->IsChangeMap);
    // Assigning to the replacement clamps.
    stack->Strength->SetValue(1.7f);
    EXPECT_FLOAT_EQ(stack->Strength->Value(), 1.0f);
    EXPECT_TRUE(stack->Enable->Value());
}

TEST_F(VolumeTest, StackHoldsOneComponentPerRegisteredTypeAndAbsentForOthers) {
    // Never registered, so the stack has no entry for it and the lookup gives null instead of
    // creating one.
    class Unregistered : public VolumeComponent {};
    VolumeStack& stack = VolumeManager::Instance().Stack();
    EXPECT_NE(stack.GetComponent<SampleVolume>(), nullptr);
    EXPECT_EQ(stack.GetComponent<SampleVolume>(), stack.GetComponent<SampleVolume>());
    EXPECT_EQ(stack.GetComponent<Unregistered>(), nullptr);
}

// The first half reads a profile and writes it back; the second feeds entries that must be
// refused, with the position of the entry and the parameter in the message.
TEST_F(VolumeTest, ProfilesReadFromDocumentsAndBadEntriesAreNamed) {
    const auto doc = nlohmann::ordered_json::parse(R"([{"type":"SampleVolume","parameters":{
        "Enable":{"override":true,"value":true},"Strength":{"override":true,"value":3.5},
        "Tint":{"value":[0,0.5,1,1]},"Mask":{"override":false,"value":12}}}])");
    auto profile = VolumeProfile::FromJson(doc);
    auto* c = profile->Get<SampleVolume>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Enable->overrideState);
    EXPECT_FLOAT_EQ(c->Strength->Value(), 1.0f); // documents assign, so the range applies
    EXPECT_EQ(c->Tint->Value(), Color(0, 0.5f, 1, 1));
    // A value can be stored with its override off: Mask keeps 12 but would not blend.
    EXPECT_FALSE(c->Mask->overrideState);
    EXPECT_EQ(c->Mask->Value(), 12u);
    // Parameters that the document leaves out keep their override off.
    EXPECT_FALSE(c->Size->overrideState);
    // Reading the written form and writing it again must give the same document, so nothing is
    // lost or altered on the way.
    EXPECT_EQ(VolumeProfile::FromJson(profile->ToJson())->ToJson(), profile->ToJson());

    struct Case {
        const char* doc;
        const char* error;
    };
    // One entry per kind of mistake: unknown type, wrong value type, wrong array length, unknown
    // parameter and a parameter that documents cannot set.
    for (const Case bad : {
             Case{R"([{"type":"Nope"}])", "[0]: unknown volume component \"Nope\""},
             Case{R"([{"type":"SampleVolume","parameters":{"Size":{"value":"big"}}}])",
                  "[0].parameters.Size: expected an integer"},
             Case{R"([{"type":"SampleVolume","parameters":{"Tint":{"value":[1,2]}}}])",
                  "[0].parameters.Tint: expected an array of 4 numbers"},
             Case{R"([{"type":"SampleVolume","parameters":{"Speed":{"value":1}}}])",
                  "[0].parameters.Speed: SampleVolume has no such parameter"},
             Case{R"([{"type":"SampleVolume","parameters":{"Items":{"value":[1]}}}])",
                  "[0].parameters.Items: this parameter is set by code, not by documents"},
         }) {
        // Reaching ADD_FAILURE means the entry was accepted. The catch then compares the whole
        // message, so the wording is part of the contract.
        try {
            VolumeProfile::FromJson(nlohmann::ordered_json::parse(bad.doc));
            ADD_FAILURE() << bad.doc;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), bad.error);
        }
    }
}

// Takes the profile through a whole scene: parsed, instantiated, blended, written back, and
// finally refused when its component type is unknown.
TEST_F(VolumeTest, SceneDocumentsCarryVolumesWithProfilesBothWays) {
    const auto doc = SceneDocument::Json::parse(R"({"objects": [{"id": 1, "name": "Global Volume",
        "components": [{"type": "Volume", "fields": {"isGlobal": true, "weight": 0.5, "priority": 2,
        "profile": [{"type": "SampleVolume", "parameters": {"Strength": {"override": true, "value": 0}}}]}}]}]})");
    const auto roots = SceneDocument::Instantiate(doc, "volumes.scene.json");
    ASSERT_EQ(roots.size(), 1u);
    auto* volume = roots[0]->GetComponent<Volume>();
    ASSERT_NE(volume, nullptr);
    EXPECT_FLOAT_EQ(volume->priority, 2);
    VolumeManager::Instance().Update({});
    // The default 0.5 moves halfway to 0 at weight 0.5, so 0.25 shows that both the weight and the
    // profile were read.
    EXPECT_FLOAT_EQ(Blended()->Strength->Value(), 0.25f);
    const auto written = SceneDocument::Write(roots);
    EXPECT_EQ(
        written["objects"][0]["components"][0]["fields"]["profile"][0]["parameters"]["Strength"]["value"], 0);

    // Works on a copy so that just the type name differs from the document that loaded.
    auto bad = doc;
    bad["objects"][0]["components"][0]["fields"]["profile"][0]["type"] = "Missing";
    try {
        SceneDocument::Instantiate(bad, "bad.scene.json");
        ADD_FAILURE() << "an unknown volume component must not load";
    } catch (const DocumentError& e) {
        // Looks for part of the text, since the scene loader puts its own context in front of the
        // profile's message.
        EXPECT_NE(std::string(e.what()).find("profile: [0]: unknown volume component \"Missing\""),
                  std::string::npos)
            << e.what();
    }
}

} // namespace
