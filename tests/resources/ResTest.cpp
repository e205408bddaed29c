// Resource records: the counter, the loaded event and its notification rules, the
// table and its debug listing.
#include "tests/resources/ResFixture.h"

#include "resources/Res.h"

using namespace CoolFramework;
using namespace kestrel::testing;

namespace {

// A record kind whose loads the test drives by hand.
class HandRes : public Res {
public:
    using Res::Res;
    // Returns false whether or not it finishes, so what a caller can go by is the state.
    bool LoadSync(engine::AssetType) override {
        if (finishSync)
            SetState(ResState::Loaded);
        return false;
    }
    // Stays in Loading until the test calls Finish, which makes the moment of completion a choice
    // of the test.
    void LoadAsync(engine::AssetType) override { SetState(ResState::Loading); }
    void Finish() { SetState(ResState::Loaded); }
    int released = 0;
    bool finishSync = true;

protected:
    // Counts the call and takes the record out of the table; without the removal, Find would still
    // return a record nobody holds.
    void OnReleaseRes() override {
        ++released;
        RemoveFromResMgr();
    }
};

// Counts how often zero is reached, apart from any resource or table.
class CountingRc : public SimpleRc {
public:
    int zero = 0;

protected:
    void OnZeroRef() override { ++zero; }
};

using ResTest = ResTestBase;

TEST_F(ResTest, ReleaseCallsOnZeroRefOnlyWhenTheCountBecomesZero) {
    CountingRc rc;
    rc.Retain();
    // The optional argument makes no difference to the count: two Retain calls, one with it and
    // one without, need two Release calls.
    rc.Retain(&rc);
    rc.Release();
    EXPECT_EQ(rc.RefCount(), 1);
    EXPECT_EQ(rc.zero, 0);
    rc.Release();
    EXPECT_EQ(rc.RefCount(), 0);
    EXPECT_EQ(rc.zero, 1);
    rc.Release(); // below zero: counted, nothing else
    EXPECT_EQ(rc.RefCount(), -1);
    EXPECT_EQ(rc.zero, 1);
}

// A notification works on the callbacks as they were when it began. Changes made by a callback
// take effect from the next one, so B is heard once more and then no longer.
TEST_F(ResTest, LoadedEventRules) {
    auto res = std::make_shared<HandRes>("r");
    std::vector<std::string> calls;
    // Defined before A, whose body captures it.
    Res::LoadedCallback b = Res::MakeLoadedCallback([&](Res*) { calls.push_back("B"); });
    Res::LoadedCallback a = Res::MakeLoadedCallback([&](Res* r) {
        calls.push_back("A");
        r->UnRegisterLoadedEvent(b); // B is still called in this notification
    });
    res->RegisterLoadedEvent(a);
    res->RegisterLoadedEvent(b);
    // Entering Loading is a state change too, but it notifies nobody.
    res->LoadAsync(engine::AssetType::Any);
    EXPECT_TRUE(calls.empty()) << "nothing for Loading";
    res->Finish();
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
    calls.clear();
    res->Finish(); // Loaded again: whatever is registered now
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));

    // The last occurrence goes; an absent callback changes nothing.
    auto twice = std::make_shared<HandRes>("t");
    int n = 0;
    auto c = Res::MakeLoadedCallback([&](Res*) { ++n; });
    twice->RegisterLoadedEvent(c);
    twice->RegisterLoadedEvent(c);
    // Registering twice means two calls; one removal takes away one of them, so n ends at 1.
    twice->UnRegisterLoadedEvent(c);
    // Callbacks are matched by identity, so a newly made one matches none of those registered.
    twice->UnRegisterLoadedEvent(Res::MakeLoadedCallback([](Res*) {}));
    twice->Finish();
    EXPECT_EQ(n, 1);
}

TEST_F(ResTest, CallbacksRegisteredAfterASyncLoadAreNeverCalled) {
    auto res = std::make_shared<HandRes>("s");
    res->LoadSync(engine::AssetType::Any);
    int n = 0;
    // Registering does not replay a load that is already done, so code that registers late has to
    // check the state itself.
    res->RegisterLoadedEvent(Res::MakeLoadedCallback([&](Res*) { ++n; }));
    EXPECT_EQ(n, 0);
}

TEST_F(ResTest, ReleaseToZeroTakesTheRecordOutOfTheTable) {
    auto res = std::make_shared<HandRes>("x");
    // Entered by hand, as no loader is involved. The local pointer keeps the record alive after it
    // leaves the table, so its released counter can still be read.
    ResMgr::Instance().LoadedResList.push_back(res);
    res->Retain();
    res->Retain();
    res->Release();
    EXPECT_EQ(res->released, 0);
    EXPECT_EQ(Find("x"), res);
    res->Release();
    EXPECT_EQ(res->released, 1);
    EXPECT_EQ(Find("x"), nullptr);
}

TEST_F(ResTest, DebugLogListsTheTableInItsFormat) {
    ResMgr::Instance().DebugLog();
    // An empty table still writes the two framing lines.
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{"begin", "end"}));

    ContentSource src(dir / "src");
    src.Bundle("ui/main").Prefab("Panel");
    src.Build(BundleDir());
    ResLoader loader;
    ASSERT_NE(loader.LoadSync<engine::Prefab>("ui/main", "Panel"), nullptr);
    auto hand = std::make_shared<HandRes>("hand");
    // Never retained and never loaded, so it is listed with count 0 and in the state Waiting.
    ResMgr::Instance().LoadedResList.push_back(hand);
    // Removes the messages of the load above, leaving just the listing.
    log->Clear();
    ResMgr::Instance().DebugLog();
    // The lines follow table order. Panel comes before ui/main because the asset's record is
    // entered before it asks for its bundle.
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{
                                "begin",
                                "Name:Panel Type:CoolFramework.AssetRes RefCount:1 State:Loaded",
                                "Name:ui/main Type:CoolFramework.AssetBundleRes RefCount:1 State:Loaded",
                                "Name:hand Type:(anonymous namespace).HandRes RefCount:0 State:Waiting",
                                "end",
                            }));
    loader.ReleaseAll();
}

TEST_F(ResTest, SyncLoadThatDoesNotFinishFailsWithItsMessage) {
    auto hand = std::make_shared<HandRes>("stuck");
    // The load will return with the record still Waiting, which the loader treats as a failure and
    // reports by throwing.
    hand->finishSync = false;
    // Placed in the table under the requested name, so the loader finds this record instead of
    // making one.
    ResMgr::Instance().LoadedResList.push_back(hand);
    ResLoader loader;
    try {
        loader.LoadSync<engine::Prefab>("stuck");
        FAIL() << "no error";
    } catch (const ResLoadException& e) {
        EXPECT_STREQ(e.what(), "资源 stuck 加载失败");
    }
    EXPECT_EQ(hand->RefCount(), 1) << "the reference taken stays with the loader";
}

} // namespace
