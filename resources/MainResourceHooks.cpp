// The resource side of the root component's start-up: the object pool and the loader's
// development setting, wired to Main (see MainResources::InstallMainHooks).
#include "launcher/DataManager.h"
#include "launcher/Main.h"
#include "resources/MainResources.h"
#include "ui/CommonObjectPool.h"

void MainResources::InstallMainHooks() {
    // Main is looked up at each use: the hooks outlive any one start scene, and Main
    // becomes the instance only after it has cleared the pool table.
    CommonObjectPool::SetHost({
        .CreateGO = [](const std::string& address, engine::Transform* parent,
                       engine::Vector3 p) -> engine::GameObject* {
            Main* main = Main::Instance();
            return main ? main->CreateGO(address, parent, p.x, p.y, p.z) : nullptr;
        },
        .ObjectPool = []() -> engine::Transform* {
            Main* main = Main::Instance();
            return main ? main->ObjectPool.Get() : nullptr;
        },
        .ReleaseResLoader =
            [] {
                if (Main* main = Main::Instance())
                    main->ReleaseResLoader();
            },
    });
    Main::hooks().clearObjectPool = [] { CommonObjectPool::PoolDic.clear(); };
    CoolFramework::ResLoader::SetUseLocalResSource([] { return DataManager::UseLocalRes; });
}
