// The root component's resource operations: typed loads by path through its loader,
// CreateGO placement, ReleaseResLoader, and the object pool bound to them.
#include "tests/resources/ResFixture.h"

#include "resources/MainResources.h"
#include "ui/CommonObjectPool.h"

using namespace kestrel::testing;

namespace {

// Builds one bundle with an asset for each typed load. The tests pass the same resLoader slot to
// the operations, so what one call loads is still held when the next one runs.
class MainResourcesTest : public ResTestBase {
protected:
    void SetUp() override {
        ResTestBase::SetUp();
        ContentSource src(dir / "src");
        // The bundle name is lower case although the tests ask for "UI_4/Loading/...": the
        // directory part of a path is lower-cased to find the bundle, while the asset name keeps
        // its case.
        src.Bundle("ui_4/loading")
            .Prefab("LoadingPanel")
            .Texture("Back", 8, 8)
            .Texture("Icon", 2, 3)
            .Asset("dragon", "skeleton", R"({"bones": [{"name": "root"}]})", "json")
            .Asset("walk", "animation", R"({"length": 2})", "anim")
            .Asset("click", "audio", WavBytes(1, 16000, 1600), "wav");
        src.Build(BundleDir());
    }
    void BeforeTearDown() override {
        MainResources::ReleaseResLoader(resLoader);
        // The pool's host and dictionary are static and the host refers to this fixture's slot.
        // Left in place, they would carry a dead slot and old pools into the next test.
        CommonObjectPool::SetHost({});
        CommonObjectPool::PoolDic.clear();
        ResTestBase::BeforeTearDown();
    }
    // Null until a first load fills it; releasing sets it back to null.
    MainResources::LoaderSlot resLoader;
};

TEST_F(MainResourcesTest, TypedLoadsGoThroughTheLoaderMadeOnFirstUse) {
    EXPECT_EQ(resLoader, nullptr);
    ASSERT_NE(MainResources::ResLoad(resLoader, "UI_4/Loading/LoadingPanel"), nullptr);
    ASSERT_NE(resLoader, nullptr);
    auto* texture = MainResources::ResTextureLoad(resLoader, "UI_4/Loading/Back");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 8);
    auto* sprite = MainResources::ResSpriteLoad(resLoader, "UI_4/Loading/Icon");
    ASSERT_NE(sprite, nullptr);
    // An image stored as a texture can be asked for as a sprite, which then covers the whole
    // image, here 2 by 3.
    EXPECT_EQ(sprite->GetRect(), engine::Rect(0, 0, 2, 3));
    auto* skeleton = MainResources::ResSkeletonLoad(resLoader, "UI_4/Loading/dragon");
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->BoneNames().size(), 1u);
    auto* walk = MainResources::ResAnimationLoad(resLoader, "UI_4/Loading/walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->Length(), 2);
    auto* click = MainResources::ResAudioClipLoad(resLoader, "UI_4/Loading/click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->Frequency(), 16000);
    // Records are shared by name: a name already loaded as one type is nothing as another.
    EXPECT_EQ(MainResources::ResSpriteLoad(resLoader, "UI_4/Loading/Back"), nullptr);
}

// The coordinates given to CreateGO are a world position, and the copy's local scale is set to 1
// whatever the parent's scale is.
TEST_F(MainResourcesTest, CreateGOPlacesTheCopyUnderAScaledParent) {
    auto* parent = engine::GameObject::Create("Parent");
    parent->transform()->SetPosition({1, 1, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    // With this parent, taking (5, 6, 7) as local would give (10, 12, 14) after scaling, (-12, 10,
    // 14) after the turn and (-11, 11, 14) after the offset, far from the values expected below.
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    engine::GameObject* go =
        MainResources::CreateGO(resLoader, "UI_4/Loading/LoadingPanel", parent->transform(), 5, 6, 7);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->Name(), "LoadingPanel");
    EXPECT_EQ(go->transform()->Parent(), parent->transform());
    EXPECT_EQ(go->transform()->LocalScale(), engine::Vector3(1, 1, 1));
    const engine::Vector3 p = go->transform()->Position();
    // Going through a turned and scaled parent rounds in floating point, hence the tolerance.
    EXPECT_NEAR(p.x, 5, 1e-4);
    EXPECT_NEAR(p.y, 6, 1e-4);
    EXPECT_NEAR(p.z, 7, 1e-4);

    // A missing template gives null and a log message that repeats the path as it was asked for;
    // nothing is thrown.
    EXPECT_EQ(MainResources::CreateGO(resLoader, "UI_4/Loading/Nobody", parent->transform(), 0, 0, 0),
              nullptr);
    EXPECT_TRUE(log->Contains("CreateGO: no scene-object template at UI_4/Loading/Nobody"));

    MainResources::DestroyGO(go);
    // A Ref turns false once its object is destroyed, so it can be tested after the frame, when
    // the raw pointer must not be used.
    engine::Ref<engine::GameObject> ref = go;
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(MainResourcesTest, ReleaseResLoaderThenLoadWorksWithAFreshLoader) {
    // Held as a Ref because the release below destroys the asset, and a raw pointer could not show
    // that.
    engine::Ref<engine::Object> first = MainResources::ResLoad(resLoader, "UI_4/Loading/LoadingPanel");
    ASSERT_TRUE(first);
    MainResources::ReleaseResLoader(resLoader);
    EXPECT_EQ(resLoader, nullptr);
    EXPECT_FALSE(first) << "released with its bundle";
    EXPECT_TRUE(CoolFramework::ResMgr::Instance().LoadedResList.empty());
    ASSERT_NE(MainResources::ResLoad(resLoader, "UI_4/Loading/LoadingPanel"), nullptr);
    // The count starts again at 1: nothing of the old loader's reference is carried into the new
    // record.
    EXPECT_EQ(Find("LoadingPanel")->RefCount(), 1);
}

TEST_F(MainResourcesTest, ObjectPoolCreatesThroughTheLoaderAndClearAllPoolDropsIt) {
    auto* pool = engine::GameObject::Create("ObjectPool");
    auto* parent = engine::GameObject::Create("Parent");
    // The pool is bound to the slot itself, not to a loader. That is how CreatePool can fill
    // resLoader and ClearAllPool can empty it.
    MainResources::BindObjectPool(resLoader, pool->transform());
    CommonObjectPool::CreatePool("UI_4/Loading/LoadingPanel", nullptr, 0, 0, 0, 2);
    ASSERT_NE(resLoader, nullptr);
    engine::GameObject* go =
        CommonObjectPool::Get("UI_4/Loading/LoadingPanel", parent->transform(), 1, 0, 0, true);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->transform()->Parent(), parent->transform());

    CommonObjectPool::ClearAllPool();
    EXPECT_EQ(resLoader, nullptr) << "the loader is dropped";
    ASSERT_NE(CommonObjectPool::Get("UI_4/Loading/LoadingPanel", parent->transform(), 0, 0, 0, true),
              nullptr);
    ASSERT_NE(resLoader, nullptr) << "the next load made a new one";
    // One record, the template's. Its bundle is held by that record's own loader and so is not
    // listed here.
    EXPECT_EQ(resLoader->Records().size(), 1u);
}

} // namespace
