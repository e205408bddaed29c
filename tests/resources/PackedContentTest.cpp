// The resource operations on bundles that kestrel-pack built from tests/resources/fixture
// while building: every asset type through its typed load by path, dependencies shared
// between bundles, and the asynchronous load of a bundle chain.
#include "tests/resources/ResFixture.h"

#include "resources/MainResources.h"

#include <functional>

using namespace CoolFramework;
using namespace kestrel::testing;

namespace {

// Works on a private copy of the packed bundles. The slot serves the path-based operations, and
// tests add a ResLoader of their own where they need direct loads or separate counts.
class PackedContentTest : public ResTestBase {
protected:
    void SetUp() override {
        ResTestBase::SetUp();
        // The copy must be recursive because bundle names such as ui/common are paths into
        // subdirectories.
        fs::copy(KESTREL_RES_FIXTURE, BundleDir(), fs::copy_options::recursive);
    }
    void BeforeTearDown() override {
        MainResources::ReleaseResLoader(resLoader);
        ResTestBase::BeforeTearDown();
    }
    MainResources::LoaderSlot resLoader;
};

TEST_F(PackedContentTest, EveryTypedOperationLoadsItsAssetType) {
    struct Case {
        const char* path;
        // Takes the slot by reference so that the first case can create the loader and the later
        // ones share it.
        std::function<bool(MainResources::LoaderSlot&, const char*)> loadsAndChecks;
    };
    const Case cases[] = {
        {"UI_4/Loading/LoadingPanel",
         [](auto& slot, const char* p) {
             auto* prefab = MainResources::ResLoad(slot, p);
             return prefab && prefab->Document()["objects"][0]["children"][0]["name"] == "Bar";
         }},
        {"UI/Common/sword",
         [](auto& slot, const char* p) {
             auto* sprite = MainResources::ResSpriteLoad(slot, p);
             // The sprite is a 4 by 4 part of a texture 8 wide, so its rectangle and its texture's
             // size have to be checked separately.
             return sprite && sprite->GetRect() == engine::Rect(0, 0, 4, 4) && sprite->Texture() &&
                    sprite->Texture()->Width() == 8;
         }},
        {"Unit/Hero/HeroFace",
         [](auto& slot, const char* p) {
             auto* texture = MainResources::ResTextureLoad(slot, p);
             return texture && texture->Width() == 2 && texture->GetPixel(0, 0) == engine::Color(1, 0, 0, 1);
         }},
        {"Unit/Hero/dragon",
         [](auto& slot, const char* p) {
             auto* skeleton = MainResources::ResSkeletonLoad(slot, p);
             return skeleton && skeleton->BoneNames() == std::vector<std::string>{"root", "wing"};
         }},
        {"Unit/Hero/walk",
         [](auto& slot, const char* p) {
             auto* clip = MainResources::ResAnimationLoad(slot, p);
             return clip && clip->WrapMode() == "Loop" && clip->Events().size() == 1;
         }},
        {"Sound/UI/click",
         [](auto& slot, const char* p) {
             auto* clip = MainResources::ResAudioClipLoad(slot, p);
             return clip && clip->Frequency() == 8000 && clip->Channels() == 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(c.loadsAndChecks(resLoader, c.path));
    }
    // A second loader, with bundle and asset named apart. Its three records can be released
    // without touching those held through resLoader.
    ResLoader loader;
    auto* text = loader.LoadSync<engine::TextAsset>("ui/common", "strings");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "加载中\n");
    EXPECT_NE(loader.LoadSync<engine::ShaderAsset>("ui/common", "Blur"), nullptr);
    EXPECT_NE(loader.LoadSync<engine::ShaderVariantCollection>("ui/common", "warm"), nullptr);
    // The LoadingPanel record already holds the template from the first case, so asking for it as
    // a texture finds the wrong type and gives null.
    EXPECT_EQ(MainResources::ResTextureLoad(resLoader, "UI_4/Loading/LoadingPanel"), nullptr)
        << "a template is not a texture";

    // ui/common is opened once and held by the own loader of each record that needs
    // it: the two dependent bundles and its four asset records.
    EXPECT_EQ(Find("ui/common")->RefCount(), 6);
    // Gives up strings, Blur and warm, each of which held ui/common once: 6 - 3 = 3.
    loader.ReleaseAll();
    EXPECT_EQ(Find("ui/common")->RefCount(), 3) << "ui_4/loading, unit/hero, sword";
    // The remaining holders go in a chain: the asset records release their bundles, and those
    // bundles release ui/common. The manifest bundle has no record in the table, so it stays open.
    MainResources::ReleaseResLoader(resLoader);
    EXPECT_TRUE(ResMgr::Instance().LoadedResList.empty());
    EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u) << "only the manifest bundle";
}

TEST_F(PackedContentTest, AsyncLoadOpensTheDependencyChainFirst) {
    ResLoader loader;
    std::vector<std::string> loaded;
    for (const char* name : {"ui/common", "sound/ui", "unit/hero"}) {
        // Making the records before any load lets the callbacks be registered in time, since a
        // callback added after loading is not called. The load of Hero then finds these same
        // records by name.
        loader.GetOrCreateRes(name, {})->RegisterLoadedEvent(
            Res::MakeLoadedCallback([&loaded](Res* r) { loaded.push_back(r->Name()); }));
    }
    engine::Prefab* hero = nullptr;
    bool called = false;
    loader.LoadAsync<engine::Prefab>("unit/hero", "Hero", [&](engine::Prefab* p) {
        called = true;
        hero = p;
    });
    EXPECT_FALSE(called) << "completes in a later frame";
    ASSERT_GT(StepUntil([&] { return called; }), 0);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->Name(), "Hero");
    // Three entries mean one notification for each bundle. The order of the two dependencies is
    // left open; just the last place is fixed.
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded.back(), "unit/hero") << "opened only after both dependencies";
    EXPECT_EQ(Find("sound/ui")->State(), ResState::Loaded);
    // This loader holds the three bundles as well as Hero, because GetOrCreateRes took them for
    // it; the table empties when those references go too.
    loader.ReleaseAll();
    EXPECT_TRUE(ResMgr::Instance().LoadedResList.empty());
}

} // namespace
