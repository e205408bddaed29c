// Fixture of the resource tests: the content fixture plus an empty ResMgr table at the
// start and end of each test, with every load in flight finished before tear-down.
#pragma once

#include "resources/AssetBundleRes.h"
#include "resources/ResLoader.h"
#include "resources/ResMgr.h"
#include "tests/engine/content/ContentFixture.h"

#include <algorithm>

namespace kestrel::testing {

class ResTestBase : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        CoolFramework::ResMgr::Instance().LoadedResList.clear();
    }
    void BeforeTearDown() override {
        StepUntil([] {
            const auto& list = CoolFramework::ResMgr::Instance().LoadedResList;
            return std::none_of(list.begin(), list.end(),
                                [](const auto& r) { return r->State() == CoolFramework::ResState::Loading; });
        });
        CoolFramework::ResMgr::Instance().LoadedResList.clear();
        CoolFramework::ResLoader::settings = {};
    }

    static std::shared_ptr<CoolFramework::Res> Find(const std::string& name) {
        for (const auto& r : CoolFramework::ResMgr::Instance().LoadedResList)
            if (r->Name() == name)
                return r;
        return nullptr;
    }
    static bool IsOpen(const fs::path& bundleFile) {
        for (auto* b : engine::AssetBundle::GetAllLoadedAssetBundles())
            if (b->Path() == bundleFile.string())
                return true;
        return false;
    }
};

} // namespace kestrel::testing
