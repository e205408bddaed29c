// The renderer-settings document without a device: features built by type in document
// order with their settings, injection points by name, and every kind of bad input
// reported by file and member while the rest still loads.
#include "render/framework/RendererSettings.h"
#include "engine/core/Log.h"
#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/Volume.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/FeatureRegistry.h"
#include "render/framework/RenderFrameworkTypes.h"
#include "render/framework/TempRenderFeature.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A feature with one setting of every kind the reader offers.
class ProbeFeature : public engine::RendererFeature {
public:
    // Counts its calls so that a test can tell a feature created once from one that was never
    // created or created twice.
    void Create() override { ++created; }
    void AddRenderPasses(engine::CameraRenderer&, engine::RenderingData&) override {}

    engine::RenderPassEvent evt = engine::RenderPassEvent::AfterRenderingOpaques;
    std::shared_ptr<engine::Material> mat;
    // Not empty, so a setting missing from the document can be told from one that was read as an
    // empty text.
    std::string cameraName = "unset";
    uint32_t layerMask = 0;
    bool flag = false;
    int count = 0;
    float amount = 0;
    FilterSettings filter;
    int created = 0;
};

void RegisterProbe() {
    // The binder pairs each JSON member with a field that already holds its default. A reader call
    // that finds a bad value records an error and leaves the field alone, which is why the
    // defaults above survive a faulty document. A member that no call here asks for, such as
    // "colour" below, is reported as an unknown setting, so a new field needs its line here before
    // a document may use it.
    FeatureRegistry::Register<ProbeFeature>("ProbeFeature", [](ProbeFeature& f, FeatureSettings& s) {
        s.Event("evt", f.evt);
        s.Material("mat", f.mat);
        s.Text("cameraName", f.cameraName);
        s.LayerMask("layerMask", f.layerMask);
        s.Bool("flag", f.flag);
        s.Int("count", f.count);
        s.Float("amount", f.amount);
        s.Filter("filter", f.filter);
    });
}

class RendererSettingsTest : public ::testing::Test {
protected:
    // The volume stack is a singleton, so it is reset both before and after a test to keep values
    // from crossing over. The log capture comes last, after the registrations, so that messages
    // from those stay out of the texts compared later.
    void SetUp() override {
        RegisterRenderFrameworkTypes();
        RegisterProbe();
        engine::VolumeManager::Instance().ResetStack();
        log = engine::LogCapture::Install();
    }
    void TearDown() override { engine::VolumeManager::Instance().ResetStack(); }

    // Throws when the index is out of range and gives null when the feature there is of another
    // type. Tests check the feature count first, then use the result.
    ProbeFeature* Probe(size_t i) { return dynamic_cast<ProbeFeature*>(renderer.Features().at(i).get()); }

    engine::CameraRenderer renderer;
    std::shared_ptr<engine::LogCapture> log;
};

TEST_F(RendererSettingsTest, BuildsTheFeaturesOfTheNamedRendererInOrderWithTheirSettings) {
    // Two renderers, of which "Battle" must be passed over: if it were applied too, the feature
    // count and the first type below would both be wrong.
    auto doc = RendererSettings::Parse(R"({
      "renderers": [
        {"name": "Battle", "features": [{"type": "TempRenderFeature"}]},
        {"name": "Map", "features": [
          {"type": "ProbeFeature", "name": "First", "settings": {
             "evt": "BeforeRenderingPostProcessing+2", "cameraName": "obj_mapCamera", "layerMask": [0, 5],
             "flag": true, "count": 7, "amount": 0.25,
             "filter": {"renderQueueType": "Transparent", "layerMask": -1, "renderingLayerMask": 32}}},
          {"type": "TempRenderFeature", "active": false, "settings": {"evt": "AfterRendering"}},
          {"type": "ProbeFeature", "name": "Second", "settings": {"evt": 460, "layerMask": -1}}
        ]}
      ]})",
                                       "renderer.json");
    EXPECT_THAT(doc.RendererNames(), ElementsAre("Battle", "Map"));
    // The result is the number of features built. The inactive one counts, because "active": false
    // clears a flag and does not drop the entry.
    EXPECT_EQ(doc.ApplyTo(renderer, "Map"), 3);
    EXPECT_TRUE(doc.Errors().empty()) << doc.Errors().front();

    ASSERT_EQ(renderer.Features().size(), 3u);
    ProbeFeature* first = Probe(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "First");
    EXPECT_EQ(first->created, 1);
    // The name stands for 550 and the "+2" is added to it.
    EXPECT_EQ(static_cast<int>(first->evt), 552);
    EXPECT_EQ(first->cameraName, "obj_mapCamera");
    // A list of layer numbers becomes one bit for each: [0, 5] gives 1 + 32 = 33.
    EXPECT_EQ(first->layerMask, (1u << 0) | (1u << 5));
    EXPECT_TRUE(first->flag);
    EXPECT_EQ(first->count, 7);
    EXPECT_FLOAT_EQ(first->amount, 0.25f);
    EXPECT_EQ(first->filter.renderQueueType, RenderQueueType::Transparent);
    EXPECT_EQ(first->filter.layerMask, -1);
    EXPECT_EQ(first->mat, nullptr);

    auto* temp = dynamic_cast<TempRenderFeature*>(renderer.Features()[1].get());
    ASSERT_NE(temp, nullptr);
    // Without a "name" member the feature is named after its type.
    EXPECT_EQ(temp->name, "TempRenderFeature");
    EXPECT_FALSE(temp->isActive);
    EXPECT_EQ(temp->evt, engine::RenderPassEvent::AfterRendering);
    // A plain number is taken as the event value itself, with no name looked up.
    EXPECT_EQ(static_cast<int>(Probe(2)->evt), 460);
    // -1 sets all 32 bits, meaning every layer, where a list would name single ones.
    EXPECT_EQ(Probe(2)->layerMask, 0xFFFFFFFFu);
    EXPECT_EQ(Probe(2)->cameraName, "unset");
}

TEST_F(RendererSettingsTest, BadFeaturesAndMembersAreNamedAndTheRestStillLoads) {
    auto doc = RendererSettings::Parse(R"({
      "renderers": [{"name": "Map", "features": [
        {"type": "NoSuchFeature", "settings": {}},
        {"type": "ProbeFeature", "settings": {
           "evt": "Sometime", "mat": "resources://Shaders/Effects/Absent", "cameraName": 3,
           "layerMask": [40], "flag": "yes", "count": 1.5, "amount": "much",
           "filter": {"renderQueueType": "Both"}, "colour": "red"}},
        {"type": "TempRenderFeature", "settings": {"evt": "AfterRendering"}, "extra": 1},
        "TempRenderFeature"
      ]}]})",
                                       "bad.json");
    // No renderer name is passed, so the document's only one is used. Two of the four entries are
    // built: the unknown type and the bare string fail, while wrong settings or an extra member
    // cost an entry nothing but those members.
    EXPECT_EQ(doc.ApplyTo(renderer), 2);
    const std::string at = "bad.json: renderers[0].features[1] (ProbeFeature).settings";
    // ElementsAre compares order as well as text. The type appears in brackets once it is known,
    // so entries 0 and 3, which have no usable type, are named by index alone.
    EXPECT_THAT(doc.Errors(),
                ElementsAre("bad.json: renderers[0].features[0].type: unknown feature \"NoSuchFeature\"",
                            at + ".evt: unknown injection point \"Sometime\"",
                            at + ".mat: shader asset \"resources://Shaders/Effects/Absent\" not found",
                            at + ".cameraName: expected a text, not number",
                            at + ".layerMask: expected layer numbers from 0 to 31",
                            at + ".flag: expected true or false, not string",
                            at + ".count: expected a whole number, not number",
                            at + ".amount: expected a number, not string",
                            at + ".filter.renderQueueType: expected \"Opaque\" or \"Transparent\"",
                            at + ".colour: unknown setting",
                            "bad.json: renderers[0].features[2] (TempRenderFeature).extra: unknown member",
                            "bad.json: renderers[0].features[3].type: expected the feature's type name"));
    // Every problem is logged once, as an error.
    EXPECT_EQ(log->Texts(engine::LogLevel::Error), doc.Errors());
    // The feature at fault keeps its defaults; the next one loads as written.
    ASSERT_EQ(renderer.Features().size(), 2u);
    // Entries that fail leave no gap: document entry 1 is now feature 0, and entry 2 is feature 1.
    EXPECT_EQ(Probe(0)->evt, engine::RenderPassEvent::AfterRenderingOpaques);
    EXPECT_EQ(Probe(0)->mat, nullptr);
    EXPECT_EQ(Probe(0)->cameraName, "unset");
    EXPECT_EQ(Probe(0)->filter.renderQueueType, RenderQueueType::Opaque);
    EXPECT_EQ(dynamic_cast<TempRenderFeature*>(renderer.Features()[1].get())->evt,
              engine::RenderPassEvent::AfterRendering);
}

TEST_F(RendererSettingsTest, UnreadableDocumentsGiveNoFeaturesAndOneError) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The prefix is 14 bytes long and its object is the first level, so the 256th bracket opens
    // level 257 at byte 14 + 256 = 270, the position in the expected error. The string is a named
    // local because the case below keeps just a pointer into it.
    const std::string deep = "{\"renderers\": " + std::string(10'000, '[');
    for (const Case& c : {
             // The text is 15 bytes long, so the fault is reported at byte 16, just past its end.
             Case{"{\"renderers\": [", "r.json: not JSON at byte 16"},
             Case{deep.c_str(), "r.json: not JSON (nested deeper than 256 levels at byte 270)"},
             Case{"[]", "r.json: expected an object"},
             Case{"{\"renderers\": {}}", "r.json: renderers: expected an array"},
         }) {
        auto doc = RendererSettings::Parse(c.text, "r.json");
        // A document that failed to parse can still be applied; it adds nothing.
        EXPECT_EQ(doc.ApplyTo(renderer), 0) << c.text;
        EXPECT_THAT(doc.Errors(), ElementsAre(std::string("renderer settings ") + c.error)) << c.text;
    }
    auto missing = RendererSettings::Load("/nonexistent/renderer.json");
    EXPECT_THAT(missing.Errors(),
                ElementsAre("renderer settings /nonexistent/renderer.json: cannot read the file"));
    EXPECT_TRUE(renderer.Features().empty());
}

TEST_F(RendererSettingsTest, VolumeEntriesAtFaultAreLeftOutAndTheOthersLoad) {
    // The first entry gives a text where Enable needs a boolean. Unlike a feature, a volume
    // component with a bad parameter is left out whole and does not fall back to its defaults.
    auto doc = RendererSettings::Parse(R"({"volume": [
        {"type": "TempVolume", "parameters": {"Enable": {"override": true, "value": "on"}}},
        {"type": "NoSuchVolume"},
        {"type": "TempVolume", "parameters": {"Enable": {"override": true, "value": true}}}
      ]})",
                                       "v.json");
    auto profile = doc.VolumeProfile();
    ASSERT_EQ(profile->components.size(), 1u);
    EXPECT_TRUE(profile->Get<TempVolume>()->Enable->Value());
    ASSERT_EQ(doc.Errors().size(), 2u);
    // Just the path is pinned here; the wording after it is left open.
    EXPECT_THAT(doc.Errors()[0], HasSubstr("v.json: volume[0].parameters.Enable: "));
    EXPECT_EQ(doc.Errors()[1], "v.json: volume[1]: unknown volume component \"NoSuchVolume\"");
}

TEST_F(RendererSettingsTest, InjectionPointNamesAndOffsets) {
    struct Case {
        const char* text;
        int expected; // -1: refused
    };
    // The offset is added to the named point, so "AfterRenderingTransparents-5" is 500 - 5 = 495.
    // Names are case-sensitive, a sign needs digits after it, and an offset needs a name before
    // it.
    for (const Case& c :
         {Case{"BeforeRenderingPostProcessing", 550}, Case{"BeforeRenderingPostProcessing+1", 551},
          Case{"AfterRenderingTransparents-5", 495}, Case{"AfterRendering", 1000}, Case{"afterRendering", -1},
          Case{"AfterRendering+", -1}, Case{"+1", -1}}) {
        nlohmann::ordered_json settings = {{"evt", c.text}};
        FeatureSettings reader(settings, "s");
        auto evt = engine::RenderPassEvent::BeforeRendering;
        reader.Event("evt", evt);
        if (c.expected < 0)
            EXPECT_EQ(reader.Errors().size(), 1u) << c.text;
        else
            EXPECT_EQ(static_cast<int>(evt), c.expected) << c.text;
    }
}

} // namespace
