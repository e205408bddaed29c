// Asset bundles end to end: built from a content description, opened and read back
// synchronously and on the content thread, unloaded with their assets, and refused
// with a clear error when the file is truncated or corrupt.
#include "tests/engine/content/ContentFixture.h"

#include "engine/content/AssetBundleManifest.h"
#include "engine/content/AssetDecoder.h"
#include "engine/content/BundleFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"

using namespace engine;
using namespace kestrel::testing;

namespace {

// The tests write real bundle files below the fixture's folder and read them back through
// AssetBundle. Refusals are checked by the text they leave in the fixture's log.
class AssetBundleTest : public ContentTest {
protected:
    // One bundle with an asset of every kind.
    std::string BuildEverything() {
        ContentSource src(dir / "src");
        // The entries depend on each other and on the expectations of several tests: the atlas
        // cuts its sprites from "sheet", and "Hero" is both a prefab and a texture, so a lookup by
        // name alone would be ambiguous.
        src.Bundle("all/kinds")
            .Prefab("Hero")
            .Texture("sheet", 8, 4, 0x00ff00ff)
            .Texture("Hero", 2, 2)
            .Asset(
                "icons", "atlas",
                R"({"texture": "sheet", "sprites": [{"name": "sword", "rect": [0, 0, 4, 4], "pivot": [0.5, 0]},
                                                       {"name": "shield", "rect": [4, 0, 4, 4], "border": [1, 1, 1, 1]}]})",
                "atlas")
            .Text("readme", "你好, bundle")
            .Asset("Blur", "shader",
                   R"({"name": "Hidden/Blur", "passes": [{"name": "H", "tags": {"LightMode": "Blur"},
                       "vertex": "void main(){}", "fragment": "void main(){}"}]})",
                   "shader")
            .Asset("warm", "shadervariants",
                   R"({"variants": [{"shader": "Hidden/Blur", "pass": "H", "keywords": ["FAST"]},
                                    {"shader": "Hidden/Fog"}]})",
                   "shadervariants")
            .Asset("hit", "audio", WavBytes(2, 22050, 11025), "wav")
            .Asset("walk", "animation",
                   R"({"length": 1, "frameRate": 30, "wrapMode": "Loop",
                       "curves": [{"path": "body", "property": "localPosition.x", "keys": [[0, 0], [1, 2]]}],
                       "events": [{"time": 0.5, "function": "eventEnter", "stringParameter": "step"}]})",
                   "anim")
            .Asset("dragon", "skeleton",
                   R"({"skeleton": {"spine": "3.8"}, "bones": [{"name": "root"}, {"name": "wing"}],
                       "animations": {"fly": {}, "idle": {}}})",
                   "json");
        src.Build(BundleDir());
        return (BundleDir() / "all/kinds").string();
    }
};

TEST_F(AssetBundleTest, EveryAssetKindReadsBackByNameAndType) {
    // Loading goes by name and type together, and the expected numbers below all come from the
    // descriptions in BuildEverything.
    AssetBundle* bundle = AssetBundle::LoadFromFile(BuildEverything());
    ASSERT_NE(bundle, nullptr);

    auto* prefab = bundle->LoadAsset<Prefab>("Hero");
    ASSERT_NE(prefab, nullptr);
    GameObject* copy = prefab->Instantiate();
    EXPECT_EQ(copy->Name(), "Hero");
    EXPECT_NE(copy->FindChild("Child"), nullptr);
    // Only the instantiated copy is destroyed. The prefab asset stays loaded, which the pointer
    // comparison at the end of this test relies on.
    Object::DestroyImmediate(copy);

    // The same name as a texture is another entry; the first entry of the type wins.
    auto* heroTexture = bundle->LoadAsset<ContentTexture>("Hero");
    ASSERT_NE(heroTexture, nullptr);
    EXPECT_EQ(heroTexture->Width(), 2);

    auto* sheet = bundle->LoadAsset<ContentTexture>("sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Width(), 8);
    EXPECT_EQ(sheet->Height(), 4);
    // The source colour 0x00ff00ff is read as red, green, blue, alpha: 00, ff, 00, ff becomes (0,
    // 1, 0, 1), opaque green.
    EXPECT_EQ(sheet->GetPixel(1, 1), Color(0, 1, 0, 1));

    auto* atlas = bundle->LoadAsset<SpriteAtlas>("icons");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->SpriteCount(), 2);
    // Pointer equality: the atlas must use the texture object already loaded from the bundle, not
    // decode a second one.
    EXPECT_EQ(atlas->Texture(), sheet);
    auto* sword = bundle->LoadAsset<Sprite>("sword");
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(atlas->GetSprite("sword"), sword);
    EXPECT_EQ(sword->GetRect(), Rect(0, 0, 4, 4));
    EXPECT_EQ(sword->Pivot(), Vector2(0.5f, 0));
    EXPECT_EQ(bundle->LoadAsset<Sprite>("shield")->Border(), Vector4(1, 1, 1, 1));
    // A texture also loads as a sprite covering all of it.
    auto* sheetSprite = bundle->LoadAsset<Sprite>("sheet");
    ASSERT_NE(sheetSprite, nullptr);
    EXPECT_EQ(sheetSprite->GetRect(), Rect(0, 0, 8, 4));
    EXPECT_EQ(sheetSprite->Texture(), sheet);

    EXPECT_EQ(bundle->LoadAsset<TextAsset>("readme")->Text(), "你好, bundle");

    auto* shader = bundle->LoadAsset<ShaderAsset>("Blur");
    ASSERT_NE(shader, nullptr);
    // The asset name in the bundle ("Blur") and the name inside the shader description
    // ("Hidden/Blur") are separate; LoadAsset looks up the first.
    EXPECT_EQ(shader->ShaderName(), "Hidden/Blur");
    ASSERT_EQ(shader->Passes().size(), 1u);
    EXPECT_EQ(shader->Passes()[0].tags.at("LightMode"), "Blur");

    auto* variants = bundle->LoadAsset<ShaderVariantCollection>("warm");
    ASSERT_NE(variants, nullptr);
    EXPECT_EQ(variants->VariantCount(), 2);
    // The second variant names Hidden/Fog, which this bundle does not contain, and has neither
    // pass nor keywords. It still counts as a variant and as a shader.
    EXPECT_EQ(variants->ShaderCount(), 2);
    EXPECT_EQ(variants->Variants()[0].keywords, std::vector<std::string>{"FAST"});

    auto* clip = bundle->LoadAsset<AudioClip>("hit");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 22050);
    // 11025 sample frames at 22050 per second last 0.5 seconds; the two channels do not double the
    // length.
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);

    auto* walk = bundle->LoadAsset<AnimationClip>("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->WrapMode(), "Loop");
    ASSERT_EQ(walk->Curves().size(), 1u);
    // The curve runs from value 0 at time 0 to value 2 at time 1, so a quarter of the way gives
    // 0.25 * 2 = 0.5.
    EXPECT_FLOAT_EQ(walk->Curves()[0].Evaluate(0.25f), 0.5f);
    ASSERT_EQ(walk->Events().size(), 1u);
    EXPECT_EQ(walk->Events()[0].functionName, "eventEnter");

    auto* dragon = bundle->LoadAsset<SkeletonDataAsset>("dragon");
    ASSERT_NE(dragon, nullptr);
    EXPECT_EQ(dragon->BoneNames(), (std::vector<std::string>{"root", "wing"}));
    EXPECT_EQ(dragon->AnimationNames(), (std::vector<std::string>{"fly", "idle"}));

    // Loaded once: the same object again.
    EXPECT_EQ(bundle->LoadAsset<Prefab>("Hero"), prefab);
    // Loading without a type finds the same object as the typed call, so both forms share what was
    // loaded.
    EXPECT_EQ(bundle->LoadAsset("readme"), bundle->LoadAsset<TextAsset>("readme"));
}

TEST_F(AssetBundleTest, MissingOrMistypedAssetIsNothingWithAnError) {
    const std::string path = BuildEverything();
    AssetBundle* bundle = AssetBundle::LoadFromFile(path);
    ASSERT_NE(bundle, nullptr);
    // The name exists here, but as a text asset. A wrong type gives the same kind of error as an
    // unknown name, and the message names the type that was asked for.
    EXPECT_EQ(bundle->LoadAsset<Prefab>("readme"), nullptr);
    EXPECT_TRUE(log->Contains("AssetBundle: " + path + ": no asset named readme of type Prefab"));
    EXPECT_EQ(bundle->LoadAsset<AudioClip>("nope"), nullptr);
    EXPECT_TRUE(log->Contains("AssetBundle: " + path + ": no asset named nope of type AudioClip"));
}

TEST_F(AssetBundleTest, UnloadDestroysEveryLoadedAsset) {
    AssetBundle* bundle = AssetBundle::LoadFromFile(BuildEverything());
    ASSERT_NE(bundle, nullptr);
    // A Ref turns false once its object is destroyed, so it can be tested after Unload, where the
    // plain bundle pointer must no longer be used.
    Ref<Object> texture = bundle->LoadAsset<ContentTexture>("sheet");
    Ref<Object> sprite = bundle->LoadAsset<Sprite>("sword");
    Ref<Object> self = bundle;
    ASSERT_TRUE(texture && sprite);
    bundle->Unload();
    EXPECT_FALSE(texture);
    EXPECT_FALSE(sprite);
    EXPECT_FALSE(self);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, AsyncOpenAndLoadCompleteInALaterFrame) {
    const std::string path = BuildEverything();
    auto open = AssetBundle::LoadFromFileAsync(path);
    EXPECT_FALSE(open->IsDone()) << "completion waits for a frame";
    // The result must be above zero: the request was still open just now, so finishing it has to
    // take at least one step.
    ASSERT_GT(StepUntil([&] { return open->IsDone(); }), 0);
    AssetBundle* bundle = open->assetBundle();
    ASSERT_NE(bundle, nullptr);

    auto load = bundle->LoadAssetAsync<Sprite>("sword");
    bool called = false;
    load->OnCompleted([&] { called = true; });
    EXPECT_FALSE(called);
    ASSERT_GT(StepUntil([&] { return called; }), 0);
    ASSERT_NE(load->Asset<Sprite>(), nullptr);
    EXPECT_EQ(load->Asset<Sprite>(), bundle->LoadAsset<Sprite>("sword")) << "async and sync share one object";

    // A failed open completes like a successful one. Callers must look at the bundle pointer and
    // Error() after IsDone(), since completion alone does not mean success.
    auto missing = AssetBundle::LoadFromFileAsync((BundleDir() / "nope").string());
    ASSERT_GT(StepUntil([&] { return missing->IsDone(); }), 0);
    EXPECT_EQ(missing->assetBundle(), nullptr);
    EXPECT_NE(missing->Error().find("nope: cannot open"), std::string::npos);
}

TEST_F(AssetBundleTest, UnloadWhileAnAsyncReadIsInFlightGivesNothing) {
    AssetBundle* bundle = AssetBundle::LoadFromFile(BuildEverything());
    ASSERT_NE(bundle, nullptr);
    auto load = bundle->LoadAssetAsync<Prefab>("Hero");
    // The bundle goes away between the request and its completion. The request must still finish,
    // with an error and no asset, or code waiting for it would never go on.
    bundle->Unload();
    // Zero is accepted here, unlike in the test above, so the request may already be done before
    // the first step.
    ASSERT_GE(StepUntil([&] { return load->IsDone(); }), 0);
    EXPECT_EQ(load->asset(), nullptr);
    EXPECT_NE(load->Error().find("the bundle was unloaded"), std::string::npos);
}

TEST_F(AssetBundleTest, EngineEndingWithReadsInFlightIsSafe) {
    const std::string path = BuildEverything();
    auto open = AssetBundle::LoadFromFileAsync(path);
    engine.reset(); // the completion is dropped with the engine
    // Waiting for the content thread first makes the next check conclusive: the read has ended by
    // then, so IsDone() stays false because nothing delivered the completion, not because the read
    // was slow.
    ContentWorker::WaitIdle();
    EXPECT_FALSE(open->IsDone());
    // Gives the fixture an engine again after the reset above, so the test ends with one in place.
    StartEngine();
}

// Writes a valid two-entry bundle and returns its bytes.
std::string ValidBundleBytes(const fs::path& path) {
    // Entry "a" is stored deflated and entry "b" as it is. The corruption test needs both: it
    // finds the word "plain" directly in the file bytes, which works only for an entry that is not
    // compressed.
    BundleWriter writer;
    writer.Add("a", AssetKind::Text, std::string(300, 'x'), true);
    writer.Add("b", AssetKind::Text, "plain", false);
    writer.Write(path.string());
    return ReadFile(path);
}

TEST_F(AssetBundleTest, TruncatedOrCorruptFilesAreRefusedNamingTheFile) {
    const fs::path path = dir / "bad";
    const std::string good = ValidBundleBytes(path);
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
        const char* error;
    };
    // Each damage function gets its own copy of the good bytes, so the cases do not build on each
    // other. The 20-byte cut ends inside the header, since entry data starts at byte 32, and the
    // table of contents lies at the end of the file, so losing the last 3 bytes cuts it.
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }, "truncated header (0 bytes)"},
        {"cut in the header", [](std::string b) { return b.substr(0, 20); }, "truncated header (20 bytes)"},
        {"cut in the table of contents", [](std::string b) { return b.substr(0, b.size() - 3); },
         "truncated table of contents"},
        {"bad magic",
         [](std::string b) {
             b[0] = 'X';
             return b;
         },
         "not an asset bundle (bad magic)"},
        {"future version",
         [](std::string b) {
             // Byte 4 holds the low byte of the format version, so this file claims version 9, the
             // number the error repeats.
             b[4] = 9;
             return b;
         },
         "unsupported bundle format version 9"},
        {"flipped byte in the table",
         [](std::string b) {
             // XOR flips one bit and so changes the byte whatever it held, where a fixed value
             // might already be there. The file keeps its length, which leaves the checksum to
             // notice the damage.
             b[b.size() - 2] ^= 0x40;
             return b;
         },
         "corrupt table of contents (checksum mismatch)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.damage(good));
        // Without this, a message logged for an earlier case could satisfy the check below.
        log->Clear();
        EXPECT_EQ(AssetBundle::LoadFromFile(path.string()), nullptr);
        EXPECT_TRUE(log->Contains("AssetBundle: " + path.string() + ": " + c.error))
            << ::testing::PrintToString(log->Texts());
    }
    // A refused file must leave no half-opened bundle in the global list.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    log->Clear();
    EXPECT_EQ(AssetBundle::LoadFromFile((dir / "absent").string()), nullptr);
    EXPECT_TRUE(log->Contains("AssetBundle: " + (dir / "absent").string() +
                              ": cannot open: No such file or directory"));
}

TEST_F(AssetBundleTest, CorruptEntryDataFailsThatAssetOnly) {
    const fs::path path = dir / "bad";
    std::string bytes = ValidBundleBytes(path);
    // Offset 32 is the first byte after the header. The table of contents is not touched, so the
    // bundle still opens and the damage shows only when an entry is loaded.
    bytes[32] ^= 0x01; // first byte of entry "a" (deflated)
    bytes[bytes.find("plain")] = 'P';
    WriteFile(path, bytes);
    AssetBundle* bundle = AssetBundle::LoadFromFile(path.string());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("a"), nullptr);
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("b"), nullptr);
    EXPECT_TRUE(log->Contains("AssetBundle: " + path.string() + ": entry b: checksum mismatch"));
    const auto errors = log->Texts(LogLevel::Error);
    // Only the start of the message is fixed for entry "a". A flipped bit in deflated data may
    // stop the decompression or give wrong bytes, and the two need not be reported in the same
    // words. Entry "b" is stored plain, so its message can be checked in full.
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& t) {
        return t.starts_with("AssetBundle: " + path.string() + ": entry a: ");
    }));
}

TEST_F(AssetBundleTest, UnknownAssetTypeIsReportedAndTheRestStillLoads) {
    const fs::path path = dir / "future";
    BundleWriter writer;
    // The cast makes a kind number that the reader does not know, as a bundle with a newer asset
    // kind would hold. The writer stores the number unchecked.
    writer.Add("hologram", static_cast<AssetKind>(99), "??", false);
    writer.Add("note", AssetKind::Text, "ok", false);
    writer.Write(path.string());
    AssetBundle* bundle = AssetBundle::LoadFromFile(path.string());
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(
        log->Contains(path.string() + ": asset hologram has an unknown asset type 99 and cannot be loaded"));
    // Asking without a type rules out a type mismatch as the reason for the null result.
    EXPECT_EQ(bundle->LoadAsset("hologram"), nullptr);
    EXPECT_TRUE(
        log->Contains("AssetBundle: " + path.string() + ": asset hologram has an unknown asset type"));
    ASSERT_NE(bundle->LoadAsset<TextAsset>("note"), nullptr);
}

TEST_F(AssetBundleTest, ManifestKeepsDirectDependenciesInOrder) {
    ContentSource src(dir / "src");
    src.Bundle("base").Text("t", "x");
    src.Bundle("fonts").Text("t", "x");
    src.Bundle("ui/common", {"fonts", "base"}).Text("t", "x");
    src.Bundle("ui/main", {"ui/common", "base"}).Text("t", "x");
    std::vector<std::string> progress;
    src.Build(BundleDir(), &progress);
    // One line for each of the four bundles and one for the manifest bundle, which comes last.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_TRUE(progress[2].starts_with("bundle ui/common: 1 assets, "));
    EXPECT_TRUE(progress[4].starts_with("bundle ABResources: manifest of 4 bundles, "));

    AssetBundle* bundle = AssetBundle::LoadFromFile((BundleDir() / "ABResources").string());
    ASSERT_NE(bundle, nullptr);
    auto* manifest = bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->GetAllAssetBundles(),
              (std::vector<std::string>{"base", "fonts", "ui/common", "ui/main"}));
    // The order is the one in the description, not the alphabetical one: fonts was listed before
    // base.
    EXPECT_EQ(manifest->GetDirectDependencies("ui/common"), (std::vector<std::string>{"fonts", "base"}));
    // The walk goes depth first and lists a bundle when it first reaches it: ui/common, then its
    // own fonts and base. The direct dependency of ui/main on base adds nothing, as base is
    // already in. A walk level by level would put base before fonts.
    EXPECT_EQ(manifest->GetAllDependencies("ui/main"),
              (std::vector<std::string>{"ui/common", "fonts", "base"}));
    EXPECT_TRUE(manifest->GetDirectDependencies("nope").empty());
    EXPECT_TRUE(manifest->FindCycle("ui/main").empty());

    auto cyclic = AssetBundleManifest::FromJson(
        "m", R"({"bundles": [{"name": "a", "dependencies": ["b"]}, {"name": "b", "dependencies": ["c"]},
                             {"name": "c", "dependencies": ["b"]}]})",
        "test");
    // The result is the path from the start up to the first bundle met again, which is listed
    // twice. "a" leads to the cycle without being part of it.
    EXPECT_EQ(cyclic->FindCycle("a"), (std::vector<std::string>{"a", "b", "c", "b"}));
}

// b0 -> b1 -> ... -> b(n-1); with loopBack, b(n-1) -> b(n-2) closes a cycle at the end.
std::vector<AssetBundleManifest::Bundle> Chain(int n, bool loopBack = false) {
    std::vector<AssetBundleManifest::Bundle> chain;
    chain.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        chain.push_back({"b" + std::to_string(i), {}});
    // The last bundle is left without dependencies here. With loopBack it gets one, so Chain(3,
    // true) gives b0 -> b1, b1 -> b2 and b2 -> b1; that needs n to be at least 2.
    for (int i = 0; i + 1 < n; ++i)
        chain[static_cast<size_t>(i)].dependencies = {chain[static_cast<size_t>(i) + 1].name};
    if (loopBack)
        chain.back().dependencies = {chain[static_cast<size_t>(n) - 2].name};
    return chain;
}

// The content description (and manifest) text of bundles whose names need no escaping.
std::string Describe(const std::vector<AssetBundleManifest::Bundle>& bundles) {
    std::string text = R"({"bundles":[)";
    for (const auto& b : bundles) {
        text += R"({"name":")" + b.name + R"(","dependencies":[)";
        // The last dependency is recognised by its address, which works only while d is a
        // reference into the vector. Comparing names would go wrong if one were listed twice.
        for (const auto& d : b.dependencies)
            text += '"' + d + (&d == &b.dependencies.back() ? "\"" : "\",");
        text += "]},";
    }
    // Every bundle ends with a comma, and the last one is overwritten by the bracket that closes
    // the array. The list must not be empty, or this would overwrite the opening bracket instead.
    text.back() = ']';
    return text + "}";
}

// For manifests built in memory, without JSON text. The names expected in the test below, such as
// b99999, follow from this number and must change with it.
constexpr int kLongChain = 100000;
// Through JSON text and the builder: long enough that a recursive walk would overflow,
// short enough to stay quick under the sanitizers.
constexpr int kLongTextChain = 20000;

// Dependency chains from outside may be as long as the manifest: every walk keeps its own
// stack, and which bundles reach a cycle is found by one search over the whole graph.
TEST_F(AssetBundleTest, HundredThousandBundleChainsAreWalkedWithoutRecursion) {
    const AssetBundleManifest straight("m", Chain(kLongChain));
    const auto all = straight.GetAllDependencies("b0");
    // The start bundle is not among its own dependencies, so 100000 bundles give 99999.
    ASSERT_EQ(all.size(), size_t(kLongChain - 1));
    EXPECT_EQ(all.front(), "b1");
    EXPECT_EQ(all.back(), "b99999");
    // Steps of 999 sample starting points along the whole chain, including ones near its end.
    for (int i = 0; i < kLongChain; i += 999)
        EXPECT_TRUE(straight.FindCycle("b" + std::to_string(i)).empty());
    EXPECT_EQ(straight.FindTooLongChain(), "b0");

    const AssetBundleManifest looped("m", Chain(kLongChain, true));
    const auto cycle = looped.FindCycle("b0");
    // 100000 different bundles plus the repeated one. The path goes down to b99999 at index 99999
    // and closes with b99998.
    ASSERT_EQ(cycle.size(), size_t(kLongChain + 1));
    EXPECT_EQ(cycle.front(), "b0");
    EXPECT_EQ(cycle[kLongChain - 1], "b99999");
    EXPECT_EQ(cycle.back(), "b99998");
    // The extra edge back to b99998 adds no entry: the bundle was already collected, and that also
    // ends the walk.
    EXPECT_EQ(looped.GetAllDependencies("b0").size(), size_t(kLongChain - 1));
}

// A chain loads one level at a time: the builder refuses one past the limit before it
// writes anything, and the client reads no manifest that holds one.
TEST_F(AssetBundleTest, OverlongOrCyclicChainsAreRefusedByTheBuilderAndTheClient) {
    // The limit counts the bundles below the start. In a chain of 258, b0 has 257 below it and is
    // refused; without b0, b1 has 256 below it and is just allowed.
    auto longest = Chain(258);
    // The cyclic case is also far over the length limit. The expected message shows that the cycle
    // is what gets reported.
    const struct {
        const char* what;
        std::vector<AssetBundleManifest::Bundle> bundles;
        std::string errorStart, errorEnd; // both empty: built
    } cases[] = {
        {"20,000 long with a cycle at the end", Chain(kLongTextChain, true),
         "bundle b0: dependency cycle b0 -> b1 -> b2 -> ", " -> b19999 -> b19998"},
        {"258 long", longest, "bundle b0: depends on a chain of more than 256 bundles", ""},
        {"257 long", std::vector(longest.begin() + 1, longest.end()), "", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        // Each case has its own output folder, so whether it exists afterwards tells about this
        // case alone.
        const fs::path src = dir / fmt::format("chain{}", i), out = dir / fmt::format("chain-out{}", i);
        fs::create_directories(src);
        std::ofstream(src / "content.json") << Describe(c.bundles);
        try {
            BundleBuilder::Build((src / "content.json").string(), out.string(), nullptr);
            EXPECT_EQ(c.errorStart, "") << "built";
            EXPECT_TRUE(fs::exists(out / "ABResources"));
        } catch (const BundleError& e) {
            const std::string what = e.what();
            EXPECT_TRUE(what.starts_with(c.errorStart) && what.ends_with(c.errorEnd)) << what.substr(0, 80);
            EXPECT_FALSE(fs::exists(out));
        }
    }
    try {
        // The builder's description and the manifest share one JSON form, so the same text can be
        // given to the reader. This covers a manifest that did not come from the builder.
        AssetBundleManifest::FromJson("m", Describe(longest), "ABResources");
        ADD_FAILURE() << "read";
    } catch (const BundleError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "ABResources: m: bundle b0 depends on a chain of more than 256 bundles");
    }
}

TEST_F(AssetBundleTest, HostileManifestsAreRefusedNamingTheSource) {
    // The byte positions count from 1 and point at the bracket that opens level 257. In the second
    // case 39 characters with three open levels come first, so the 254th bracket is the one: 39 +
    // 254 = 293. The truncated text has 31 bytes, and the error lies one past its end.
    const struct {
        const char* what;
        std::string json;
        const char* error;
    } cases[] = {
        {"nested 10,000 deep", std::string(10000, '[') + std::string(10000, ']'),
         "ABResources: m: manifest is not valid JSON (nested deeper than 256 levels at byte 257)"},
        {"deep inside a bundle",
         R"({"bundles":[{"name":"a","dependencies":)" + std::string(300, '[') + std::string(300, ']') + "}]}",
         "ABResources: m: manifest is not valid JSON (nested deeper than 256 levels at byte 293)"},
        {"truncated", R"({"bundles":[{"name":"a","depend)",
         "ABResources: m: manifest is not valid JSON (syntax error at byte 32, in member "
         "\"bundles\"[0].\"name\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            AssetBundleManifest::FromJson("m", c.json, "ABResources");
            ADD_FAILURE() << "read";
        } catch (const BundleError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

TEST_F(AssetBundleTest, DeeplyNestedJsonAssetsAreRefusedNamingTheAsset) {
    // The text before the brackets is 12 characters long and opens one level, so the 256th bracket
    // opens level 257, at byte 12 + 256 = 268.
    const std::string deep = R"({"skeleton":)" + std::string(10000, '[') + std::string(10000, ']') + "}";
    // The same text serves all five kinds although its member fits only a skeleton: the depth
    // limit stops the parser before the members matter.
    for (const AssetKind kind : {AssetKind::SkeletonData, AssetKind::AnimationClip, AssetKind::Shader,
                                 AssetKind::ShaderVariantCollection, AssetKind::Prefab}) {
        SCOPED_TRACE(static_cast<int>(kind));
        try {
            DecodeAsset(kind, "dragon", deep, "ui.bundle");
            ADD_FAILURE() << "decoded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("nested deeper than 256 levels at byte 268"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_F(AssetBundleTest, BuilderRefusesBadContentNamingTheBundle) {
    struct Case {
        const char* what;
        std::function<void(ContentSource&)> content;
        std::string error;
    };
    // Some expected texts are only part of the message, because the check below searches for them
    // instead of comparing the whole.
    const std::vector<Case> cases = {
        {"unknown type", [](ContentSource& s) { s.Bundle("ui").Asset("x", "hologram", "?", "bin"); },
         "bundle ui: asset x: unknown asset type \"hologram\""},
        {"missing dependency", [](ContentSource& s) { s.Bundle("ui", {"fonts"}).Text("t", "x"); },
         "bundle ui: dependency fonts is not a bundle of this content"},
        {"cycle",
         [](ContentSource& s) {
             s.Bundle("a", {"b"}).Text("t", "x");
             s.Bundle("b", {"a"}).Text("t", "x");
         },
         "bundle a: dependency cycle a -> b -> a"},
        {"corrupt png",
         [](ContentSource& s) { s.Bundle("ui").Asset("icon", "texture", "\x89PNG\r\n\x1a\nxx", "png"); },
         "corrupt PNG image"},
        {"bad prefab",
         [](ContentSource& s) { s.Bundle("ui").Asset("p", "prefab", "{\"objects\": []}", "prefab"); },
         "a prefab needs one root object"},
        {"sprite without its texture",
         [](ContentSource& s) {
             s.Bundle("ui").Asset("icons", "atlas", R"({"texture": "sheet", "sprites": [{"name": "a"}]})",
                                  "atlas");
         },
         "bundle ui: texture sheet used by a sprite is not in the bundle"},
        {"bundle name leaving the folder", [](ContentSource& s) { s.Bundle("../evil").Text("t", "x"); },
         "bundle ../evil: not a valid bundle name"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        ContentSource src(dir / fmt::format("src{}", i));
        cases[i].content(src);
        const fs::path out = dir / fmt::format("out{}", i);
        try {
            src.Build(out);
            ADD_FAILURE() << "built";
        } catch (const BundleError& e) {
            EXPECT_NE(std::string(e.what()).find(cases[i].error), std::string::npos) << e.what();
        }
        // Checked after every case: the content has to be validated before the output folder is
        // created, so a refused build leaves no partial result.
        EXPECT_FALSE(fs::exists(out)) << "nothing written for invalid content";
    }
}

TEST_F(AssetBundleTest, PackCommandBuildsBundlesWithOneLinePerBundle) {
    const char* binaryDir = std::getenv("KESTREL_BINARY_DIR");
    // The variable gives the folder of the built programs. Without it there is no command to run,
    // so the test is skipped, not failed.
    if (!binaryDir)
        GTEST_SKIP() << "run through ctest";
    ContentSource src(dir / "src");
    src.Bundle("fonts").Text("t", "x");
    src.Bundle("ui/main", {"fonts"}).Prefab("Panel");
    // Writes only the source files and the description; the building is left to the command under
    // test.
    src.WriteDescription();
    const std::string command =
        fmt::format("{}/bin/kestrel-pack bundle {} {} > {}", binaryDir, src.DescriptionPath().string(),
                    BundleDir().string(), (dir / "out.txt").string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string out = ReadFile(dir / "out.txt");
    // Two bundles and the manifest make three lines.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
    EXPECT_NE(out.find("bundle ui/main: 1 assets, "), std::string::npos) << out;
    // Opening the result in this process shows that a bundle written by the separate program is
    // readable here.
    AssetBundle* bundle = AssetBundle::LoadFromFile((BundleDir() / "ui/main").string());
    ASSERT_NE(bundle, nullptr);
    EXPECT_NE(bundle->LoadAsset<Prefab>("Panel"), nullptr);

    const std::string bad =
        fmt::format("{}/bin/kestrel-pack bundle {} {} 2> {}", binaryDir, (dir / "missing.json").string(),
                    (dir / "o").string(), (dir / "err.txt").string());
    // The result of std::system holds an encoded status, not the plain exit code, so it is only
    // compared with zero.
    EXPECT_NE(std::system(bad.c_str()), 0);
    EXPECT_NE(ReadFile(dir / "err.txt").find("missing.json: cannot read"), std::string::npos);
}

} // namespace
