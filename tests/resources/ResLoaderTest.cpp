// The loader: path mapping, sharing and counting of records across loaders, the
// synchronous failures, and the one-shot asynchronous handler.
#include "tests/resources/ResFixture.h"

#include "resources/AssetRes.h"
#include "resources/ResourcesRes.h"

using namespace CoolFramework;
using namespace kestrel::testing;

namespace {

// Sets up four small bundles and one built-in prefab, then drives ResLoader against them. Each
// check compares the pointer a request returns with the record that Find gives for the same name,
// so reference counts and load states can be read beside the result. Synchronous requests are
// checked at once, while asynchronous ones still in progress need StepUntil to run the engine
// forward. Tests that load something end by releasing it through their loaders.
class ResLoaderTest : public ResTestBase {
protected:
    void SetUp() override {
        ResTestBase::SetUp();
        ContentSource src(dir / "src");
        src.Bundle("ui_4/loading").Prefab("LoadingPanel");
        src.Bundle("effect/fire").Prefab("Fire").Texture("Flame");
        src.Bundle("hero").Prefab("Hero");
        src.Bundle("a/b").Prefab("C");
        src.Build(BundleDir());
        WriteFile(dir / "Resources/A/B/C.prefab", PrefabJson("BuiltinC"));
    }
};

TEST_F(ResLoaderTest, PathMapsToBundleAndAsset) {
    struct Case {
        const char* path;
        const char* bundle;
        const char* asset;
    };
    // With three segments, the first two in lower case name the bundle and the last names the
    // asset. With one or two, the whole path in lower case is the bundle and its last segment,
    // case kept, is also the asset: Effect/Fire gives effect/fire and Fire.
    for (const Case& c : {Case{"UI_4/Loading/LoadingPanel", "ui_4/loading", "LoadingPanel"},
                          Case{"Effect/Fire", "effect/fire", "Fire"}, Case{"Hero", "hero", "Hero"}}) {
        SCOPED_TRACE(c.path);
        ResLoader loader;
        // The check below reads the first Info line, so lines from earlier loads must be gone.
        log->Clear();
        auto* prefab = loader.Load<engine::Prefab>(c.path);
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(prefab->Name(), c.asset);
        EXPECT_EQ(log->Texts(engine::LogLevel::Info).front(),
                  fmt::format("加载 {} 下 {} ", c.bundle, c.asset));
        auto asset = std::dynamic_pointer_cast<AssetRes>(Find(c.asset));
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->OwnerBundleName(), c.bundle);
        loader.ReleaseAll();
    }
}

TEST_F(ResLoaderTest, UseLocalResLoadsTheBuiltInResourceInstead) {
    ResLoader loader;
    auto rootName = [](engine::Prefab* p) { return p->Document()["objects"][0]["name"].get<std::string>(); };
    EXPECT_EQ(rootName(loader.Load<engine::Prefab>("A/B/C")), "C") << "asset C of bundle a/b";
    ResLoader::settings.useLocalRes = [] { return true; };
    EXPECT_EQ(rootName(loader.Load<engine::Prefab>("A/B/C")), "BuiltinC");
    EXPECT_NE(std::dynamic_pointer_cast<ResourcesRes>(Find("resources://A/B/C")), nullptr);
    loader.ReleaseAll();
}

TEST_F(ResLoaderTest, RecordsAreSharedAndCountedPerLoader) {
    ResLoader first, second;
    auto* hero = first.LoadSync<engine::Prefab>("hero", "Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(first.LoadSync<engine::Prefab>("hero", "Hero"), hero);
    // The count is of loaders, not requests: two loads through first leave it at 1, and the load
    // through second makes it 2.
    EXPECT_EQ(Find("Hero")->RefCount(), 1);
    EXPECT_EQ(first.Records().size(), 1u);
    EXPECT_EQ(second.LoadSync<engine::Prefab>("hero", "Hero"), hero);
    EXPECT_EQ(Find("Hero")->RefCount(), 2);

    // A Ref turns false when its object is destroyed; the raw pointer hero would stay non-null and
    // show nothing.
    engine::Ref<engine::Object> held = hero;
    first.ReleaseAll();
    EXPECT_TRUE(held) << "the second loader still holds it";
    EXPECT_EQ(Find("Hero")->RefCount(), 1);
    second.ReleaseAll();
    EXPECT_FALSE(held) << "bundle and asset unloaded with the last reference";
    // Record names are case-sensitive: Hero is the asset and hero its bundle. Both must go, since
    // the asset record holds the bundle.
    EXPECT_EQ(Find("Hero"), nullptr);
    EXPECT_EQ(Find("hero"), nullptr);
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().size() == 1u) << "only the manifest bundle";

    // The loader stays usable and a new request makes a new record.
    ASSERT_NE(first.LoadSync<engine::Prefab>("hero", "Hero"), nullptr);
    EXPECT_EQ(Find("Hero")->RefCount(), 1);
    first.ReleaseAll();
}

TEST_F(ResLoaderTest, WrongTypeOrMissingResourceGivesNothingAndKeepsTheOutcome) {
    ResLoader loader;
    EXPECT_EQ(loader.LoadSync<engine::Sprite>("hero", "Hero"), nullptr) << "a prefab is not a sprite";
    EXPECT_EQ(loader.LoadSync<engine::Prefab>("hero", "Nobody"), nullptr);
    auto nobody = Find("Nobody");
    ASSERT_NE(nobody, nullptr);
    // Loaded means the attempt has finished, not that an asset was found. The later asynchronous
    // request therefore gets its null answer at once, without a frame being stepped.
    EXPECT_EQ(nobody->State(), ResState::Loaded);
    EXPECT_EQ(nobody->Asset(), nullptr);
    bool called = false;
    loader.LoadAsync<engine::Prefab>("hero", "Nobody", [&](engine::Prefab* p) {
        called = true;
        EXPECT_EQ(p, nullptr);
    });
    // Without this flag, a handler that never ran would pass unnoticed, as the null check sits
    // inside it.
    EXPECT_TRUE(called);
    EXPECT_EQ(loader.LoadSync<engine::Prefab>("resources://Nope"), nullptr);
    EXPECT_TRUE(log->Contains("Resources: no Prefab at Nope"));
    loader.ReleaseAll();
}

TEST_F(ResLoaderTest, AsyncOfALoadedRecordCallsBackBeforeReturning) {
    ResLoader loader;
    auto* fire = loader.LoadSync<engine::Prefab>("effect/fire", "Fire");
    engine::Prefab* got = nullptr;
    loader.LoadAsync<engine::Prefab>("effect/fire", "Fire", [&](engine::Prefab* p) { got = p; });
    EXPECT_EQ(got, fire);
    loader.ReleaseAll();
}

TEST_F(ResLoaderTest, ConcurrentAsyncRequestsShareOneLoad) {
    ResLoader first, second;
    std::vector<std::string> order;
    engine::Object* results[2] = {};
    first.LoadAsync<engine::ContentTexture>("effect/fire", "Flame", [&](engine::ContentTexture* t) {
        order.push_back("first");
        results[0] = t;
    });
    second.LoadAsync<engine::ContentTexture>("effect/fire", "Flame", [&](engine::ContentTexture* t) {
        order.push_back("second");
        results[1] = t;
    });
    auto flame = Find("Flame");
    // No frame has been stepped yet, so the second request has joined a load still in progress.
    EXPECT_EQ(flame->State(), ResState::Loading);
    ASSERT_GT(StepUntil([&] { return order.size() == 2; }), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    ASSERT_NE(results[0], nullptr);
    EXPECT_EQ(results[0], results[1]);
    // Two loaders hold the texture, but the bundle is held by the texture's record and not by the
    // loaders, so its count stays at 1.
    EXPECT_EQ(flame->RefCount(), 2);
    EXPECT_EQ(Find("effect/fire")->RefCount(), 1) << "one load, by the one asset record";
    // Each handler was one-shot: a later Loaded notification reaches nobody.
    StepUntil([] { return false; }, 3);
    EXPECT_EQ(order.size(), 2u);
    first.ReleaseAll();
    second.ReleaseAll();
}

TEST_F(ResLoaderTest, SyncRequestDuringAnAsyncLoadFailsAndTheAsyncLoadStillCompletes) {
    ResLoader loader;
    engine::Prefab* got = nullptr;
    bool called = false;
    loader.LoadAsync<engine::Prefab>("hero", "Hero", [&](engine::Prefab* p) {
        called = true;
        got = p;
    });
    try {
        loader.LoadSync<engine::Prefab>("hero", "Hero");
        FAIL() << "no error";
    } catch (const ResLoadException& e) {
        // Hero appears twice because the message names both the load in progress and the refused
        // request.
        EXPECT_STREQ(e.what(), "请不要在异步加载资源 Hero 时，进行 Hero 的同步加载");
    }
    // The refused request must leave the pending load and its handler untouched.
    ASSERT_GT(StepUntil([&] { return called; }), 0);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->Name(), "Hero");
    loader.ReleaseAll();
}

TEST_F(ResLoaderTest, NamedLoadersAreMadeOnceAndKept) {
    // No records are loaded through the named loaders, so there is nothing to release here.
    ResLoader* a = ResLoader::GetResLoader("battle");
    EXPECT_EQ(ResLoader::GetResLoader("battle"), a);
    EXPECT_NE(ResLoader::GetResLoader("ui"), a);
}

} // namespace
