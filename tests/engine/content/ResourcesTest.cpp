// Built-in resources: found by path and requested type, loaded once, unloaded one by
// one except scene-object templates, and never read from outside their folder.
#include "tests/engine/content/ContentFixture.h"

#include "engine/core/Prefab.h"

using namespace engine;
using namespace kestrel::testing;

namespace {

// SetUp lays out a small resources folder on disk, and the tests load from it by path without
// extension, directly or through a request finished by stepping frames. Several files share the
// path UI/Hero, so the requested type decides which one is read. Loaded assets are cached, and the
// tests compare pointers to show it. The base SetUp has to run first, because it creates the
// folder and sets the resources root.
class ResourcesTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        const fs::path root = dir / "Resources";
        WriteFile(root / "UI/Hero.prefab", PrefabJson("Hero"));
        WriteFile(root / "UI/Hero.png", PngBytes(3, 5));
        WriteFile(root / "UI/icons.atlas",
                  R"({"texture": "UI/Hero", "sprites": [{"name": "a", "rect": [0, 0, 1, 1]}]})");
        WriteFile(root / "Sound/hit.wav", WavBytes(1, 8000, 800));
        WriteFile(root / "Text/notes.txt", "built-in");
        // The PNG signature is intact and only the rest is junk, so the file is found and the
        // failure comes from decoding it.
        WriteFile(root / "Broken/bad.png", "\x89PNG\r\n\x1a\nnot really");
        // This lies next to the resources folder. A path that climbed out would find a real file,
        // so the refusal below is not just a missing file.
        WriteFile(dir / "secret.txt", "outside");
    }
};

TEST_F(ResourcesTest, TypePicksTheFileAndEachLoadsOnce) {
    auto* prefab = Resources::Load<Prefab>("UI/Hero");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->Name(), "Hero");
    auto* texture = Resources::Load<ContentTexture>("UI/Hero");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Height(), 5);
    auto* sprite = Resources::Load<Sprite>("UI/Hero");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Texture(), texture);
    EXPECT_EQ(Resources::Load<SpriteAtlas>("UI/icons")->GetSprite("a")->GetRect(), Rect(0, 0, 1, 1));
    // 800 frames at 8000 per second last 0.1 s.
    EXPECT_FLOAT_EQ(Resources::Load<AudioClip>("Sound/hit")->Length(), 0.1f);
    EXPECT_EQ(Resources::Load<TextAsset>("Text/notes")->Text(), "built-in");
    // Without a type the prefab is chosen before the picture of the same name.
    EXPECT_EQ(Resources::Load("UI/Hero"), prefab) << "any type: the first candidate";
    EXPECT_EQ(Resources::Load<Prefab>("UI/Hero"), prefab);
}

TEST_F(ResourcesTest, MissingCorruptOrEscapingPathsGiveNothingWithAnError) {
    EXPECT_EQ(Resources::Load<Prefab>("UI/Nobody"), nullptr);
    EXPECT_TRUE(log->Contains("Resources: no Prefab at UI/Nobody"));
    EXPECT_EQ(Resources::Load<ContentTexture>("Broken/bad"), nullptr);
    const auto errors = log->Texts(LogLevel::Error);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& t) {
        return t.find("bad: corrupt PNG image") != std::string::npos;
    }));
    // The first and third paths both lead to secret.txt, the third after entering a folder first.
    // An absolute path and an empty one are refused with the same message.
    for (const char* path : {"../secret", "/etc/passwd", "UI/../../secret", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Resources::Load<TextAsset>(path), nullptr);
        EXPECT_TRUE(log->Contains(std::string("Resources: invalid path ") + path));
    }
}

TEST_F(ResourcesTest, TemplatesAreNotUnloadedOneByOneTexturesAre) {
    Ref<Object> prefab = Resources::Load<Prefab>("UI/Hero");
    Ref<Object> texture = Resources::Load<ContentTexture>("UI/Hero");
    // Asking to unload a template does nothing but log, so the Ref stays true.
    Resources::UnloadAsset(prefab.Get());
    EXPECT_TRUE(prefab);
    EXPECT_TRUE(log->Contains(
        "Resources.UnloadAsset: Hero is a scene-object template and is not unloaded on its own"));
    Resources::UnloadAsset(texture.Get());
    EXPECT_FALSE(texture);
    // The cached texture is gone, so this load cannot return the old object.
    auto* again = Resources::Load<ContentTexture>("UI/Hero");
    ASSERT_NE(again, nullptr) << "a later load reads the file again";
}

TEST_F(ResourcesTest, AsyncLoadCompletesInALaterFrame) {
    auto request = Resources::LoadAsync("Sound/hit", AssetType::AudioClip);
    EXPECT_FALSE(request->IsDone());
    ASSERT_GT(StepUntil([&] { return request->IsDone(); }), 0);
    // The asynchronous load and the direct one share a cache, so both give the same object.
    EXPECT_EQ(request->asset(), Resources::Load<AudioClip>("Sound/hit"));
    auto missing = Resources::LoadAsync("Sound/none", AssetType::AudioClip);
    ASSERT_GT(StepUntil([&] { return missing->IsDone(); }), 0);
    EXPECT_EQ(missing->asset(), nullptr);
    // The request carries the same wording that a direct load writes to the log.
    EXPECT_EQ(missing->Error(), "Resources: no AudioClip at Sound/none");
}

} // namespace
