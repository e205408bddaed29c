// Main's own resource members forward to the operations over its resLoader field.
#include "tests/resources/ResFixture.h"

#include "launcher/Main.h"
#include "resources/MainResources.h"

using namespace kestrel::testing;

namespace {

using MainFacadeTest = ResTestBase;

// Takes Main's loader slot through made, used, released and made again, calling Main's members
// alone.
TEST_F(MainFacadeTest, ResourceMembersUseMainsLoader) {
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
    // Scale 2 separates local from world values: the copy must end with local scale 1 and world x
    // 3, while a local x of 3 would land at 6.
    parent->transform()->SetLocalScale({2, 2, 2});
    engine::GameObject* go = main->CreateGO("UI_4/Loading/LoadingPanel", parent->transform(), 3, 0, 0);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->transform()->LocalScale(), engine::Vector3(1, 1, 1));
    EXPECT_EQ(go->transform()->Position(), engine::Vector3(3, 0, 0));

    // Besides emptying the slot, this clears the shared table, so the next load cannot be answered
    // by the old record.
    main->ReleaseResLoader();
    EXPECT_EQ(main->resLoader, nullptr);
    EXPECT_TRUE(CoolFramework::ResMgr::Instance().LoadedResList.empty());
    EXPECT_NE(main->ResLoad("UI_4/Loading/LoadingPanel"), nullptr) << "a fresh loader";
    // The second loader holds references of its own and needs its own release.
    main->ReleaseResLoader();
    main->DestroyGO(go);
    engine::Object::DestroyImmediate(root);
}

} // namespace
