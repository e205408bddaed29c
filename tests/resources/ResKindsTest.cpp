// The three record kinds on real bundle files: dependencies loaded through the record's
// own loader, asynchronous ordering, release rules, built-in templates, and bad input
// (truncated bundles, missing bundles, dependency cycles, no manifest).
#include "tests/resources/ResFixture.h"

#include "engine/content/AssetBundleManifest.h"
#include "engine/content/BundleFile.h"
#include "tests/support/SmallStack.h"

using namespace CoolFramework;
using namespace kestrel::testing;

namespace {

// Enough for one bundle's load; too little for the frames of a load that recursed once
// per level of a 256-bundle chain (that took 32 to 64 KiB here, and more under ASan).
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSmallStack = 96 * 1024;
#else
constexpr size_t kSmallStack = 32 * 1024;
#endif

// SetUp builds two plain dependencies, one bundle with none (solo), and ui/main, which lists dep/a
// before dep/b. Tests then damage, replace or remove files in BundleDir() to reach the failure
// paths, so a bundle added or renamed here affects expected log texts and counts below.
class ResKindsTest : public ResTestBase {
protected:
    void SetUp() override {
        ResTestBase::SetUp();
        ContentSource src(dir / "src");
        src.Bundle("dep/a").Text("ta", "a");
        src.Bundle("dep/b").Text("tb", "b");
        src.Bundle("solo").Prefab("Solo").Texture("SoloTex");
        src.Bundle("ui/main", {"dep/a", "dep/b"}).Prefab("Panel").Texture("Icon");
        src.Build(BundleDir());
    }
    // Replaces the manifest bundle with one listing these bundles.
    void WriteManifest(const std::vector<engine::AssetBundleManifest::Bundle>& bundles) {
        engine::AssetBundle::UnloadAllAssetBundles(); // drops the manifest held so far
        engine::BundleWriter writer;
        // Rewrites ABResources alone. The bundle files built by SetUp stay as they are, which lets
        // a test pair real files with a manifest that names an absent bundle or a cycle.
        writer.Add("AssetBundleManifest", engine::AssetKind::Manifest,
                   engine::AssetBundleManifest("AssetBundleManifest", bundles).ToJson(), true);
        writer.Write((BundleDir() / "ABResources").string());
    }
};

TEST_F(ResKindsTest, SyncLoadLoadsDependenciesFirstInManifestOrder) {
    ResLoader loader;
    auto* panel = loader.LoadSync<engine::Prefab>("ui/main", "Panel");
    ASSERT_NE(panel, nullptr);
    const auto info = log->Texts(engine::LogLevel::Info);
    // An exact match, order included: ui/main is announced before its dependencies, dep/a comes
    // before dep/b as the manifest lists them, and loading Panel adds no Info line of its own.
    EXPECT_EQ(info, (std::vector<std::string>{"加载：ui/main", "加载：dep/a", "加载：dep/b"}));
    // Ownership is a chain: the test's loader holds Panel, Panel's loader holds ui/main, and
    // ui/main's loader holds dep/a and dep/b. Each link counts once, so the single ReleaseAll
    // below must bring every count to zero in turn.
    EXPECT_EQ(Find("dep/a")->RefCount(), 1) << "held by ui/main's own loader";
    EXPECT_EQ(Find("ui/main")->RefCount(), 1) << "held by Panel's own loader";
    EXPECT_EQ(Find("Panel")->RefCount(), 1);
    loader.ReleaseAll();
    EXPECT_TRUE(ResMgr::Instance().LoadedResList.empty()) << "the chain is released";
    EXPECT_FALSE(IsOpen(BundleDir() / "dep/a"));
}

TEST_F(ResKindsTest, AsyncBundleOpensItsFileOnlyAfterTheLastDependency) {
    ResLoader loader;
    // With dep/a already loaded, dep/b is the one dependency still pending when ui/main is
    // requested, so its completion is the moment to probe.
    ASSERT_NE(loader.LoadSync<engine::AssetBundle>("dep/a"), nullptr);
    // Starts as true so that EXPECT_FALSE below fails if the probe never runs.
    bool openAtB = true;
    bool bDone = false;
    loader.LoadAsync<engine::AssetBundle>("dep/b", [&](engine::AssetBundle*) {});
    // Registered before ui/main is requested, so the probe is already in place when ui/main begins
    // to wait on dep/b.
    Find("dep/b")->RegisterLoadedEvent(Res::MakeLoadedCallback([&](Res*) {
        bDone = true;
        openAtB = IsOpen(BundleDir() / "ui/main");
    }));
    engine::AssetBundle* main = nullptr;
    loader.LoadAsync<engine::AssetBundle>("ui/main", [&](engine::AssetBundle* b) { main = b; });
    EXPECT_EQ(Find("ui/main")->State(), ResState::Loading);
    ASSERT_GT(StepUntil([&] { return main != nullptr; }), 0);
    EXPECT_TRUE(bDone);
    EXPECT_FALSE(openAtB) << "ui/main was not opened before dep/b completed";
    EXPECT_EQ(Find("dep/a")->RefCount(), 2) << "this loader and ui/main's";
    loader.ReleaseAll();
}

TEST_F(ResKindsTest, AsyncBundleWithoutDependenciesGoesLoadingThenLoaded) {
    ResLoader loader;
    std::vector<ResState> seen;
    loader.LoadAsync<engine::AssetBundle>("solo", [&](engine::AssetBundle* b) {
        // The state is read inside the callback, which pins the order: the record must already be
        // Loaded when its listeners are told.
        seen.push_back(Find("solo")->State());
        EXPECT_NE(b, nullptr);
    });
    auto solo = Find("solo");
    EXPECT_EQ(solo->State(), ResState::Loading);
    ASSERT_GT(StepUntil([&] { return !seen.empty(); }), 0);
    // Comparing the whole vector also proves that the callback ran exactly once.
    EXPECT_EQ(seen, std::vector<ResState>{ResState::Loaded});
    EXPECT_NE(solo->Asset(), nullptr);
    loader.ReleaseAll();
}

TEST_F(ResKindsTest, AsyncAssetLoadThroughItsBundle) {
    ResLoader loader;
    engine::Sprite* icon = nullptr;
    loader.LoadAsync<engine::Sprite>("ui/main", "Icon", [&](engine::Sprite* s) { icon = s; });
    // An asset's record is found by the asset name alone, not by bundle and asset together.
    EXPECT_EQ(Find("Icon")->State(), ResState::Loading);
    ASSERT_GT(StepUntil([&] { return icon != nullptr; }), 0);
    EXPECT_EQ(icon->GetRect(), engine::Rect(0, 0, 4, 4));
    loader.ReleaseAll();
    EXPECT_TRUE(ResMgr::Instance().LoadedResList.empty());
}

TEST_F(ResKindsTest, LastAssetReleaseUnloadsTheBundleUnlessAnotherOwnerHoldsIt) {
    ResLoader assets, bundleOwner;
    // A Ref turns false once its object is destroyed, so it can be tested after the release, where
    // a raw pointer would dangle.
    engine::Ref<engine::Object> solo = assets.LoadSync<engine::Prefab>("solo", "Solo");
    engine::Ref<engine::Object> tex = assets.LoadSync<engine::ContentTexture>("solo", "SoloTex");
    ASSERT_TRUE(solo && tex);
    ASSERT_NE(bundleOwner.LoadSync<engine::AssetBundle>("solo"), nullptr);
    // Drops the holds that the Solo and SoloTex records had on the bundle. The hold of bundleOwner
    // remains, so the file stays open and both assets survive until the second release.
    assets.ReleaseAll();
    EXPECT_TRUE(IsOpen(BundleDir() / "solo"));
    EXPECT_TRUE(solo) << "the asset lives as long as its bundle";
    bundleOwner.ReleaseAll();
    EXPECT_FALSE(IsOpen(BundleDir() / "solo"));
    EXPECT_FALSE(solo);
    EXPECT_FALSE(tex);
}

TEST_F(ResKindsTest, BuiltInTemplateIsNeverUnloadedOnReleaseATextureIs) {
    // Both files share the address UI/Hero and differ in extension; the type given to LoadSync
    // decides which one is loaded.
    WriteFile(dir / "Resources/UI/Hero.prefab", PrefabJson("Hero"));
    WriteFile(dir / "Resources/UI/Hero.png", PngBytes(2, 2));
    ResLoader loader;
    engine::Ref<engine::Object> prefab = loader.LoadSync<engine::Prefab>("resources://UI/Hero");
    ASSERT_TRUE(prefab);
    loader.ReleaseAll();
    EXPECT_TRUE(prefab);
    EXPECT_FALSE(log->Contains(
        "Resources.UnloadAsset: Hero is a scene-object template and is not unloaded on its own"))
        << "the record does not even ask";

    // The record name is the address, so a texture of the same path needs a fresh record.
    engine::Ref<engine::Object> texture = loader.LoadSync<engine::ContentTexture>("resources://UI/Hero");
    ASSERT_TRUE(texture);
    loader.ReleaseAll();
    EXPECT_FALSE(texture);
}

TEST_F(ResKindsTest, BuiltInAsyncLoad) {
    WriteFile(dir / "Resources/Sfx/hit.wav", WavBytes(1, 8000, 80));
    ResLoader loader;
    engine::AudioClip* clip = nullptr;
    loader.LoadAsync<engine::AudioClip>("resources://Sfx/hit", [&](engine::AudioClip* c) { clip = c; });
    // A built-in asset's record is named by its full address, prefix included.
    EXPECT_EQ(Find("resources://Sfx/hit")->State(), ResState::Loading);
    ASSERT_GT(StepUntil([&] { return clip != nullptr; }), 0);
    EXPECT_EQ(clip->Frequency(), 8000);
    loader.ReleaseAll();
}

TEST_F(ResKindsTest, TruncatedBundleEndsLoadedWithoutAssetNamingTheBundle) {
    const fs::path file = BundleDir() / "solo";
    const std::string bytes = ReadFile(file);
    // Keeping half the bytes leaves a file that opens but ends inside its table of contents, so
    // this covers a parse failure, unlike the missing-file case further down.
    WriteFile(file, bytes.substr(0, bytes.size() / 2));
    ResLoader loader;
    EXPECT_EQ(loader.LoadSync<engine::Prefab>("solo", "Solo"), nullptr);
    // Loaded means finished, not successful: a failed load is recognised by its null Asset(). The
    // failure carries over to the Solo record, which also finishes without an asset.
    EXPECT_EQ(Find("solo")->State(), ResState::Loaded);
    EXPECT_EQ(Find("solo")->Asset(), nullptr);
    EXPECT_EQ(Find("Solo")->State(), ResState::Loaded);
    EXPECT_TRUE(log->Contains("AssetBundle: " + file.string() + ": truncated table of contents"));

    // Asynchronously too.
    ResLoader other;
    bool called = false;
    // Empties the table so the asynchronous request gets new records instead of finding the ones
    // that have already finished.
    ResMgr::Instance().LoadedResList.clear();
    other.LoadAsync<engine::Prefab>("solo", "SoloTex", [&](engine::Prefab* p) {
        called = true;
        EXPECT_EQ(p, nullptr);
    });
    // Waits on the flag rather than on a pointer, since the expected result is null and would look
    // the same as no answer.
    ASSERT_GT(StepUntil([&] { return called; }), 0);
    EXPECT_EQ(Find("solo")->State(), ResState::Loaded);
    other.ReleaseAll();
}

TEST_F(ResKindsTest, ManifestNamingAMissingBundle) {
    // The absent bundle has its own entry as well as being a dependency, so the failure comes from
    // opening its file.
    WriteManifest({{"ui/main", {"dep/a", "gone"}}, {"dep/a", {}}, {"gone", {}}});
    ResLoader loader;
    EXPECT_NE(loader.LoadSync<engine::Prefab>("ui/main", "Panel"), nullptr)
        << "the bundle itself still opens";
    auto gone = Find("gone");
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->State(), ResState::Loaded);
    EXPECT_EQ(gone->Asset(), nullptr);
    EXPECT_TRUE(log->Contains("AssetBundle: " + (BundleDir() / "gone").string() +
                              ": cannot open: No such file or directory"));
    loader.ReleaseAll();
    EXPECT_TRUE(ResMgr::Instance().LoadedResList.empty()) << "the failed dependency is released too";
}

// A manifest refuses longer chains; the load that opens them, dependencies first, keeps
// its own stack, so even this one fits in a small thread's call stack.
TEST_F(ResKindsTest, SyncLoadWalksTheLongestChainAManifestMayHold) {
    engine::AssetBundle::UnloadAllAssetBundles(); // drops the manifest held so far
    const size_t n = engine::AssetBundleManifest::kMaxDependencyChain;
    ContentSource src(dir / "chain");
    // The bound is inclusive: n links need n + 1 bundles. With n = 3 the chain would be chain/0 to
    // chain/3, where chain/3 depends on nothing, and four records would be expected below.
    for (size_t i = 0; i <= n; ++i) {
        std::vector<std::string> next;
        if (i < n)
            next.push_back(fmt::format("chain/{}", i + 1));
        src.Bundle(fmt::format("chain/{}", i), next).Text(fmt::format("t{}", i), "x");
    }
    src.Build(BundleDir());
    ResLoader loader;
    engine::AssetBundle* top = nullptr;
    // Only the load runs on the small stack. Building the bundles, the checks and the release use
    // the test's normal one.
    kestrel::test::RunOnStackOf(kSmallStack, [&] { top = loader.LoadSync<engine::AssetBundle>("chain/0"); });
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(ResMgr::Instance().LoadedResList.size(), n + 1);
    EXPECT_TRUE(log->Texts(engine::LogLevel::Error).empty());
    EXPECT_TRUE(IsOpen(BundleDir() / fmt::format("chain/{}", n)));
    loader.ReleaseAll();
    EXPECT_TRUE(ResMgr::Instance().LoadedResList.empty());
}

TEST_F(ResKindsTest, DependencyCycleIsRefusedSyncAndAsync) {
    // ui/main is not on the cycle but leads into it. The walk goes ui/main, dep/a, dep/b and meets
    // dep/a again, which is why the logged path ends with a repeated name.
    WriteManifest({{"ui/main", {"dep/a"}}, {"dep/a", {"dep/b"}}, {"dep/b", {"dep/a"}}});
    ResLoader loader;
    EXPECT_EQ(loader.LoadSync<engine::AssetBundle>("ui/main"), nullptr);
    EXPECT_TRUE(log->Contains("AssetBundle ui/main: dependency cycle ui/main -> dep/a -> dep/b -> dep/a"));
    EXPECT_EQ(Find("ui/main")->State(), ResState::Loaded);
    EXPECT_EQ(Find("dep/a"), nullptr) << "nothing on the cycle was started";

    bool called = false;
    loader.LoadAsync<engine::AssetBundle>("dep/b", [&](engine::AssetBundle* b) {
        called = true;
        EXPECT_EQ(b, nullptr);
    });
    // Checked without stepping: the refusal calls back from inside LoadAsync.
    EXPECT_TRUE(called) << "refused at once";
    EXPECT_TRUE(log->Contains("AssetBundle dep/b: dependency cycle dep/b -> dep/a -> dep/b"));
    // The manifest written above has no entry for solo, so this also shows that an unlisted bundle
    // with a file still loads.
    EXPECT_NE(loader.LoadSync<engine::AssetBundle>("solo"), nullptr) << "bundles off the cycle still load";
    loader.ReleaseAll();
}

TEST_F(ResKindsTest, MissingManifestOrUnsafeNameRefusesBundleLoads) {
    // The held manifest has to go before its file is removed, or the load would be answered from
    // memory.
    engine::AssetBundle::UnloadAllAssetBundles();
    fs::remove(BundleDir() / "ABResources");
    ResLoader loader;
    EXPECT_EQ(loader.LoadSync<engine::AssetBundle>("solo"), nullptr);
    EXPECT_TRUE(log->Contains("AssetBundle solo: the manifest bundle " + BundleDir().string() +
                              "/ABResources could not be read"));
    EXPECT_EQ(Find("solo")->State(), ResState::Loaded);
    // Releases the failed record, so that the next request for solo makes a new attempt.
    loader.ReleaseAll();

    ContentSource src(dir / "src2");
    src.Bundle("solo").Prefab("Solo");
    src.Build(BundleDir());
    EXPECT_NE(loader.LoadSync<engine::AssetBundle>("solo"), nullptr)
        << "the manifest is read again once it exists";
    // Refused for its name, with a message distinct from that of a file that cannot be opened.
    EXPECT_EQ(loader.LoadSync<engine::AssetBundle>("../ABResources/solo"), nullptr);
    EXPECT_TRUE(log->Contains("AssetBundle ../ABResources/solo: not a bundle name inside " +
                              BundleDir().string() + "/"));
    loader.ReleaseAll();
}

TEST_F(ResKindsTest, CorruptOrUnknownAssetEndsLoadedWithoutAsset) {
    engine::BundleWriter writer;
    // The kind is cast from a number outside the known ones, so the unknown type is met when the
    // asset is read back.
    writer.Add("hologram", static_cast<engine::AssetKind>(77), "??", false);
    // Begins with the PNG signature, so the data is taken for a PNG and fails in decoding rather
    // than in recognition.
    writer.Add("broken", engine::AssetKind::Texture, "\x89PNG\r\n\x1a\nbroken", false);
    writer.Write((BundleDir() / "solo").string());
    ResLoader loader;
    EXPECT_EQ(loader.LoadSync<engine::ContentTexture>("solo", "hologram"), nullptr);
    EXPECT_EQ(loader.LoadSync<engine::ContentTexture>("solo", "broken"), nullptr);
    EXPECT_EQ(Find("hologram")->State(), ResState::Loaded);
    EXPECT_EQ(Find("broken")->State(), ResState::Loaded);
    const std::string path = (BundleDir() / "solo").string();
    EXPECT_TRUE(log->Contains("AssetBundle: " + path + ": asset hologram has an unknown asset type"));
    const auto errors = log->Texts(engine::LogLevel::Error);
    // Matches the start of the message only, as the decoder's own detail may follow.
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& t) {
        return t.starts_with("AssetBundle: " + path + ": broken: corrupt PNG image");
    })) << ::testing::PrintToString(errors);
    loader.ReleaseAll();
}

TEST_F(ResKindsTest, ReleasedWhileLoadingLeavesNothingOpen) {
    ResLoader loader;
    bool called = false;
    loader.LoadAsync<engine::Prefab>("ui/main", "Panel", [&](engine::Prefab*) { called = true; });
    loader.ReleaseAll();
    // The result is ignored because this wait may end at once, before the load has opened
    // anything. The checks at the end of the test decide.
    StepUntil(
        [] {
            // The manifest bundle stays loaded between loads, so it does not count as left open.
            for (auto* b : engine::AssetBundle::GetAllLoadedAssetBundles())
                if (b->Path().ends_with("ABResources") == false)
                    return false;
            return true;
        },
        20);
    // The condition is never met, so the full allowance is used up, giving a late open or callback
    // the chance to show itself.
    StepUntil([] { return false; }, 5);
    EXPECT_TRUE(called) << "the callback still hears the outcome";
    for (auto* b : engine::AssetBundle::GetAllLoadedAssetBundles())
        EXPECT_TRUE(b->Path().ends_with("ABResources")) << b->Path() << " left open";
    EXPECT_TRUE(ResMgr::Instance().LoadedResList.empty());
}

} // namespace
