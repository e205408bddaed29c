/*
 * Exercises a message bus that keeps handlers per message name and calls them with typed arguments
 * on Send. The handlers append to one shared list, so a test can compare who ran, in what order
 * and with which value. They come as component methods, methods of a plain struct, free functions
 * and callables given with a text key, because the bus checks the state of an owner only where
 * there is a component. The bus is a singleton that outlives a test, so the fixture empties it
 * before and after each one.
 */
#include "ui/MsgManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using Map::MsgManager;
using Map::MsgName;

namespace {

// Entries read "tag:value" or "tag:word". Global because the free function has no object in which
// to record its call.
std::vector<std::string> g_calls;

// A handler owner with a game object behind it, so the bus can find it inactive or destroyed.
class Panel : public Behaviour {
public:
    std::string tag;
    void OnLand(int v) { g_calls.push_back(tag + ":" + std::to_string(v)); }
    void OnClean() { g_calls.push_back(tag + ":clean"); }
    void OnCleanAndLeave() {
        // Recorded before leaving, so the list shows that the call took place even though the
        // handler removes itself in the middle of a delivery.
        g_calls.push_back(tag + ":leave");
        MsgManager::Instance().UnRegister(MsgName::CleanAllLand, this, &Panel::OnCleanAndLeave);
    }
};

// A handler owner that is no component: it has no game object whose state could be looked at.
struct Plain {
    std::string tag;
    void OnLand(int v) { g_calls.push_back(tag + ":" + std::to_string(v)); }
};

void FreeClean() {
    g_calls.push_back("free:clean");
}

class MsgManagerTest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override {
        Open();
        MsgManager::Instance().RegisteredMsgs.clear();
        g_calls.clear();
    }
    void TearDown() override {
        // The handlers point at panels and locals of the finished test, so they are dropped before
        // the base teardown.
        MsgManager::Instance().RegisteredMsgs.clear();
        EngineFixture::TearDown();
    }
    Panel* MakePanel(const std::string& tag) {
        auto* p = GameObject::Create(tag)->AddComponent<Panel>();
        p->tag = tag;
        return p;
    }
};

TEST_F(MsgManagerTest, HandlersRunInOrderAndUnregisterRemovesOne) {
    auto& bus = MsgManager::Instance();
    Panel* a = MakePanel("A");
    Panel* b = MakePanel("B");
    bus.Register<int>(MsgName::LandChange, a, &Panel::OnLand);
    bus.Register<int>(MsgName::LandChange, b, &Panel::OnLand);
    bus.Send<int>(MsgName::LandChange, 3);
    // Both panels registered the same method, so the removal has to match the object as well: only
    // A goes, and 4 reaches B alone.
    bus.UnRegister<int>(MsgName::LandChange, a, &Panel::OnLand);
    bus.Send<int>(MsgName::LandChange, 4);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:3", "B:3", "B:4"}));
}

TEST_F(MsgManagerTest, TheSameHandlerTwiceIsCalledTwiceAndRemovedFromTheEnd) {
    auto& bus = MsgManager::Instance();
    Plain p{"P"};
    Panel* a = MakePanel("A");
    bus.Register<int>(MsgName::AreaChange, &p, &Plain::OnLand);
    bus.Register<int>(MsgName::AreaChange, a, &Panel::OnLand);
    bus.Register<int>(MsgName::AreaChange, &p, &Plain::OnLand);
    // The list is P, A, P. Removing the last match leaves P, A; removing the first would leave A,
    // P and reverse the expected calls.
    bus.UnRegister<int>(MsgName::AreaChange, &p, &Plain::OnLand);
    bus.Send<int>(MsgName::AreaChange, 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"P:1", "A:1"}));
}

TEST_F(MsgManagerTest, HandlersOnInactiveObjectsAreSkippedWithTheErrorLine) {
    auto& bus = MsgManager::Instance();
    Panel* hidden = MakePanel("LandPanel");
    Panel* shown = MakePanel("View");
    bus.Register(MsgName::CleanAllLand, hidden, &Panel::OnClean);
    bus.Register(MsgName::CleanAllLand, shown, &Panel::OnClean);
    bus.Register(MsgName::CleanAllLand, &FreeClean);
    hidden->gameObject()->SetActive(false);
    bus.Send(MsgName::CleanAllLand);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"View:clean", "free:clean"}));
    // The error line is made of the object's name and the message name. The inactive handler is
    // skipped without stopping the two after it.
    EXPECT_EQ(log->Entries(),
              (std::vector<LogCapture::Entry>{{LogLevel::Error, "LandPanel is On disable inCleanAllLand"}}));
}

// Unlike an inactive owner, a destroyed one is passed over without a log line.
TEST_F(MsgManagerTest, DestroyedComponentsAreNotCalled) {
    auto& bus = MsgManager::Instance();
    Panel* gone = MakePanel("Gone");
    bus.Register(MsgName::CleanAllArea, gone, &Panel::OnClean);
    Object::DestroyImmediate(gone->gameObject());
    bus.Send(MsgName::CleanAllArea);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(MsgManagerTest, UnregisteringANameDropsItsHandlers) {
    auto& bus = MsgManager::Instance();
    bus.Register(MsgName::CreatePopEnd, &FreeClean);
    bus.UnRegister(MsgName::CreatePopEnd);
    bus.Send(MsgName::CreatePopEnd);
    EXPECT_TRUE(g_calls.empty());
    // The name was used with a handler without arguments before and now takes one with an int.
    // That works only because the whole entry was dropped; a leftover handler would make the
    // signatures clash.
    bus.Register<int>(MsgName::CreatePopEnd, nullptr, "k",
                      std::function<void(int)>([](int v) { g_calls.push_back("new:" + std::to_string(v)); }));
    bus.Send<int>(MsgName::CreatePopEnd, 5);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"new:5"}));
}

// A leaves the list while it is being delivered. B, next in line, must still get the first
// message, which a walk over the live list could skip as entries move up. The second message finds
// only B.
TEST_F(MsgManagerTest, AHandlerRemovingItselfStillRunsOnce) {
    auto& bus = MsgManager::Instance();
    Panel* a = MakePanel("A");
    Panel* b = MakePanel("B");
    bus.Register(MsgName::CleanAllLand, a, &Panel::OnCleanAndLeave);
    bus.Register(MsgName::CleanAllLand, b, &Panel::OnClean);
    bus.Send(MsgName::CleanAllLand);
    bus.Send(MsgName::CleanAllLand);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:leave", "B:clean", "B:clean"}));
}

TEST_F(MsgManagerTest, SignatureMismatchesFail) {
    auto& bus = MsgManager::Instance();
    Panel* a = MakePanel("A");
    bus.Register<int>(MsgName::LandChange, a, &Panel::OnLand);
    // The first handler fixes the signature for its name. A later Register with another one
    // throws, and so does a Send whose arguments do not fit.
    EXPECT_THROW(bus.Register(MsgName::LandChange, a, &Panel::OnClean), Map::DelegateSignatureException);
    EXPECT_THROW(bus.Send<std::string>(MsgName::LandChange, "x"), Map::InvalidCastException);
    EXPECT_THROW(bus.Send(MsgName::LandChange), Map::InvalidCastException);
    // With no handler under the name there is no signature to compare with, so any argument type
    // passes.
    bus.Send<std::string>(MsgName::FixedPointClear, "nobody listens");
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MsgManagerTest, AThrowingHandlerStopsDeliveryAndReachesTheSender) {
    auto& bus = MsgManager::Instance();
    bus.Register(MsgName::CleanAllTreasure, nullptr, "boom",
                 [] { throw std::runtime_error("handler failed"); });
    bus.Register(MsgName::CleanAllTreasure, &FreeClean);
    EXPECT_THROW(bus.Send(MsgName::CleanAllTreasure), std::runtime_error);
    // The free function was registered second, so the exception left Send before its turn came.
    EXPECT_TRUE(g_calls.empty());
}

} // namespace
