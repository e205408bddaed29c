// Main's own resource members forward to the operations over its resLoader field; once
// bound, the object pool creates, parks and releases through Main; the loader follows
// the development setting.
#include "tests/resources/ResFixture.h"

#include "launcher/Main.h"
#include "launcher/update/DataManager.h"
#include "resources/MainResources.h"
#include "ui/CommonObjectPool.h"

using namespace kestrel::testing;

namespace {

using MainFacadeTest = ResTestBase;

TEST_F(MainFacadeTest, ResourceMembersUseMainsLoader) {
    // A resource path maps to a bundle by its folder part in lower case:
    // "UI_4/Loading/LoadingPanel" is the prefab LoadingPanel in the bundle "ui_4/loading".
    ContentSource src(dir / "src");
    src.Bundle("ui_4/loading").Prefab("LoadingPanel");
    src.Build(BundleDir());
    // An inactive object: Main's own start-up never runs here.
    auto* root = engine::GameObject::Create("Main");
    root->SetActive(false);
    auto* main = root->AddComponent<Main>();

    ASSERT_NE(main->ResLoad("UI_4/Loading/LoadingPanel"), nullptr);
    ASSERT_NE(main->resLoader, nullptr) << "made on first use";
    auto* parent = engine::GameObject::Create("Parent");
    // The scaled parent separates local from world values. The new object must have local scale 1
    // and lie at x = 3 in the world; a local x of 3 would put it at 6.
    parent->transform()->SetLocalScale({2, 2, 2});
    engine::GameObject* go = main->CreateGO("UI_4/Loading/LoadingPanel", parent->transform(), 3, 0, 0);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->transform()->LocalScale(), engine::Vector3(1, 1, 1));
    EXPECT_EQ(go->transform()->Position(), engine::Vector3(3, 0, 0));

    // Releasing clears both Main's field and the shared list of loaded resources. The next load
    // then has to make a new loader.
    main->ReleaseResLoader();
    EXPECT_EQ(main->resLoader, nullptr);
    EXPECT_TRUE(CoolFramework::ResMgr::Instance().LoadedResList.empty());
    EXPECT_NE(main->ResLoad("UI_4/Loading/LoadingPanel"), nullptr) << "a fresh loader";
    main->ReleaseResLoader();
    // The created object outlives the loader it came from and still has to be destroyed on its
    // own.
    main->DestroyGO(go);
    engine::Object::DestroyImmediate(root);
}

TEST_F(MainFacadeTest, BoundMainServesThePoolAndTheLoaderFollowsTheSetting) {
    ContentSource src(dir / "src");
    src.Bundle("effect/fire").Prefab("Fire");
    src.Build(BundleDir());
    // The same path now exists as a bundled and as a built-in prefab. Their different names show
    // which source a load used.
    WriteFile(dir / "Resources/Effect/Fire.prefab", PrefabJson("BuiltinFire"));
    auto* root = engine::GameObject::Create("Main");
    root->SetActive(false);
    auto* main = root->AddComponent<Main>();
    auto* poolNode = engine::GameObject::Create("ObjectPool");
    // Idle pool objects are parked under this node.
    main->ObjectPool = poolNode->transform();
    auto* parent = engine::GameObject::Create("Parent");

    // Without a bound Main the pool's key is still entered in the table, but no object can be made
    // for it, so Get returns null.
    CommonObjectPool::CreatePool("Effect/Fire", nullptr, 0, 0, 0, 1);
    EXPECT_EQ(CommonObjectPool::Get("Effect/Fire", parent->transform(), 0, 0, 0, true), nullptr)
        << "no Main bound yet: nothing to create through";
    ASSERT_EQ(CommonObjectPool::PoolDic.size(), 1u);
    CommonObjectPool::PoolDic.clear(); // what Main's start does

    main->BindToSubsystems(); // what Main's start does once it is the instance
    // The last argument asks for one object up front. It is created through Main, made inactive
    // and parked under the pool node.
    CommonObjectPool::CreatePool("Effect/Fire", nullptr, 0, 0, 0, 1);
    ASSERT_NE(main->resLoader, nullptr) << "created through Main's CreateGO and loader";
    ASSERT_EQ(CommonObjectPool::PoolDic["Effect/Fire"].size(), 1u);
    engine::GameObject* idle = CommonObjectPool::PoolDic["Effect/Fire"].front().Get();
    EXPECT_EQ(idle->transform()->Parent(), poolNode->transform());
    EXPECT_FALSE(idle->ActiveSelf());
    // Get hands out the parked object itself and does not create a second one.
    EXPECT_EQ(CommonObjectPool::Get("Effect/Fire", parent->transform(), 0, 0, 0, true), idle);
    CommonObjectPool::ClearAllPool();
    EXPECT_EQ(main->resLoader, nullptr) << "ClearAllPool released Main's loader";

    // The loader follows DataManager::UseLocalRes.
    DataManager::UseLocalRes = true;
    auto* builtIn = main->ResLoad("Effect/Fire");
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->Document()["objects"][0]["name"], "BuiltinFire");
    // The loader is not released between the two loads, so the changed setting must take effect on
    // a loader that is already in use.
    DataManager::UseLocalRes = false;
    EXPECT_EQ(main->ResLoad("Effect/Fire")->Document()["objects"][0]["name"], "Fire");

    main->ReleaseResLoader();
    // The pool table and its host are static. Both are cleared before this Main is destroyed, so
    // that later pool calls do not reach it.
    CommonObjectPool::SetHost({});
    CommonObjectPool::PoolDic.clear();
    engine::Object::DestroyImmediate(idle);
    engine::Object::DestroyImmediate(root);
}

} // namespace
