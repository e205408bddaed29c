// The object pool: idle copies parked inactive under the pool node, reused first in
// first out, replaced when destroyed while idle, trimmed above 60, cleared with the
// root component's loader released.
#include "ui/CommonObjectPool.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using engine::GameObject;
using engine::Vector3;

namespace {

// Drives the static pool through a fake host, so a test can count how many objects were asked for
// and how often the loader was released. The pool's dictionary and host are static and outlive a
// test, which is why both are reset on the way in and on the way out.
class CommonObjectPoolTest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override {
        CaptureLog();
        engine::RegisterCoreComponents();
        StartEngine();
        poolNode = GameObject::Create("ObjectPool");
        parent = GameObject::Create("Parent");
        // Off the origin on purpose: under this parent a world position and a local position with
        // the same numbers are different places, so the tests can tell which one the pool has set.
        parent->transform()->SetPosition({10, 0, 0});
        templates["Effect/Fire"] = engine::Prefab::FromText(
            "Fire", R"({"objects": [{"id": 1, "name": "Fire", "children": [{"id": 2, "name": "Glow"}]}]})",
            "test");
        // Static, so queues filled by an earlier test would otherwise distort the counts here.
        CommonObjectPool::PoolDic.clear();
        CommonObjectPool::SetHost({
            .CreateGO = [this](const std::string& address, engine::Transform* under,
                               Vector3 p) -> GameObject* {
                // Counted before the lookup, so a request for an unknown address is counted as
                // well, although it returns null.
                ++created;
                auto it = templates.find(address);
                if (it == templates.end())
                    return nullptr;
                GameObject* go = it->second->Instantiate(nullptr);
                // Placed while it has no parent, then attached with its world position kept. With
                // the parent at x 10, a request for x 1 still reads 1 from Position(), and the
                // local x becomes -9.
                go->transform()->SetPosition(p);
                go->transform()->SetParent(under, true);
                return go;
            },
            .ObjectPool = [this] { return poolNode->transform(); },
            .ReleaseResLoader = [this] { ++released; },
        });
    }
    void TearDown() override {
        // The host's lambdas capture this fixture, so they have to be dropped before it is
        // destroyed.
        CommonObjectPool::SetHost({});
        CommonObjectPool::PoolDic.clear();
        EngineFixture::TearDown();
    }
    size_t Idle(const std::string& key) { return CommonObjectPool::PoolDic[key].size(); }

    std::map<std::string, std::shared_ptr<engine::Prefab>> templates;
    GameObject* poolNode = nullptr;
    GameObject* parent = nullptr;
    int created = 0;
    int released = 0;
};

TEST_F(CommonObjectPoolTest, GetWithoutQueueCreatesAndRemoveThenGetReusesTheSameObject) {
    GameObject* first = CommonObjectPool::Get("Effect/Fire", parent->transform(), 1, 2, 3, true);
    ASSERT_NE(first, nullptr);
    // The digit in the log line shows the path taken: 2 when there was no queue to take from, 1
    // when the object came by way of a queue.
    EXPECT_EQ(log->Texts(), std::vector<std::string>{"对象池取2：Effect/Fire"});
    EXPECT_EQ(first->transform()->Parent(), parent->transform());
    EXPECT_EQ(first->transform()->Position(), Vector3(1, 2, 3)) << "a new object goes to the world position";
    EXPECT_TRUE(first->ActiveSelf());

    CommonObjectPool::Remove("Effect/Fire", first);
    EXPECT_EQ(first->transform()->Parent(), poolNode->transform());
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(Idle("Effect/Fire"), 1u);

    log->Clear();
    // The position and the active flag are applied to a reused object too: it was parked inactive,
    // and stays so because false is passed here.
    GameObject* again = CommonObjectPool::Get("Effect/Fire", parent->transform(), 4, 5, 6, false);
    EXPECT_EQ(again, first);
    EXPECT_EQ(log->Texts(), std::vector<std::string>{"对象池取1：Effect/Fire"});
    EXPECT_EQ(again->transform()->Parent(), parent->transform());
    EXPECT_EQ(again->transform()->LocalPosition(), Vector3(4, 5, 6))
        << "a reused object goes to the local position";
    EXPECT_FALSE(again->ActiveSelf());
    // Still 1 after two Gets: the second was served from the queue and did not reach CreateGO.
    EXPECT_EQ(created, 1);
}

TEST_F(CommonObjectPoolTest, CreatePoolParksInactiveCopiesUnderThePoolNode) {
    CommonObjectPool::CreatePool("Effect/Fire", parent->transform(), 0, 1, 0, 3);
    ASSERT_EQ(Idle("Effect/Fire"), 3u);
    for (const auto& idle : CommonObjectPool::PoolDic["Effect/Fire"]) {
        ASSERT_TRUE(idle);
        EXPECT_FALSE(idle->ActiveSelf());
        EXPECT_EQ(idle->transform()->Parent(), poolNode->transform()) << "the parent argument is not used";
    }
    // First in, first out.
    GameObject* oldest = CommonObjectPool::PoolDic["Effect/Fire"].front().Get();
    EXPECT_EQ(CommonObjectPool::Get("Effect/Fire", parent->transform(), 0, 0, 0, true), oldest);
}

TEST_F(CommonObjectPoolTest, ObjectDestroyedWhileIdleIsReplaced) {
    CommonObjectPool::CreatePool("Effect/Fire", nullptr, 0, 0, 0, 1);
    // Destroys the object but leaves its entry in the queue, so the next Get meets a reference to
    // something that no longer exists.
    engine::Object::DestroyImmediate(CommonObjectPool::PoolDic["Effect/Fire"].front().Get());
    log->Clear();
    GameObject* go = CommonObjectPool::Get("Effect/Fire", parent->transform(), 7, 0, 0, true);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(log->Entries(), (std::vector<engine::LogCapture::Entry>{
                                  {engine::LogLevel::Error, "对象池错误"},
                                  {engine::LogLevel::Info, "对象池取1：Effect/Fire"},
                              }));
    // The replacement is newly made, so 7 is a world position as for any new object. A reused one
    // would take it as local and stand at world x 17, with the parent at 10.
    EXPECT_EQ(go->transform()->Position(), Vector3(7, 0, 0));
    EXPECT_EQ(go->transform()->Parent(), parent->transform());
    EXPECT_TRUE(go->ActiveSelf());
}

// One call removes at most one object, and only while more than 60 are idle: 62 becomes 61, then
// 60, and the third call changes nothing and logs nothing. The number in the log line is the count
// left after the removal.
TEST_F(CommonObjectPoolTest, TimeClearPoolTrimsOneAboveSixty) {
    CommonObjectPool::CreatePool("Effect/Fire", nullptr, 0, 0, 0, 62);
    log->Clear();
    CommonObjectPool::TimeClearPool("Effect/Fire");
    EXPECT_EQ(Idle("Effect/Fire"), 61u);
    CommonObjectPool::TimeClearPool("Effect/Fire");
    EXPECT_EQ(Idle("Effect/Fire"), 60u);
    CommonObjectPool::TimeClearPool("Effect/Fire");
    EXPECT_EQ(Idle("Effect/Fire"), 60u);
    EXPECT_EQ(log->Entries(), (std::vector<engine::LogCapture::Entry>{
                                  {engine::LogLevel::Error, "对象池里删一个、还剩61"},
                                  {engine::LogLevel::Error, "对象池里删一个、还剩60"},
                              }));
    // The log was already compared above, so this checks only that an unknown address does no
    // harm.
    CommonObjectPool::TimeClearPool("Nobody"); // no queue: nothing
}

TEST_F(CommonObjectPoolTest, ClearPoolAndClearAllPoolDestroyIdleObjects) {
    // The same prefab under a second address: queues are kept per address, so clearing one must
    // leave the other alone.
    templates["Unit"] = templates["Effect/Fire"];
    CommonObjectPool::CreatePool("Effect/Fire", nullptr, 0, 0, 0, 2);
    CommonObjectPool::CreatePool("Unit", nullptr, 0, 0, 0, 2);
    // These references do not keep the objects alive. They turn false once the object is
    // destroyed, which is how the checks below see it.
    engine::Ref<GameObject> fire = CommonObjectPool::PoolDic["Effect/Fire"].front();
    engine::Ref<GameObject> unit = CommonObjectPool::PoolDic["Unit"].front();
    CommonObjectPool::ClearPool("Effect/Fire");
    EXPECT_EQ(Idle("Effect/Fire"), 0u);
    Frame(); // destroys are deferred to the end of the frame
    EXPECT_FALSE(fire);
    EXPECT_TRUE(unit);

    CommonObjectPool::ClearAllPool();
    Frame();
    EXPECT_FALSE(unit);
    EXPECT_EQ(CommonObjectPool::PoolDic.size(), 2u) << "the addresses stay known";
    EXPECT_EQ(Idle("Unit"), 0u);
    // The total over both calls, ClearPool and ClearAllPool: together they release the loader
    // once.
    EXPECT_EQ(released, 1) << "the root component's loader is released";
}

// A null object must never enter a queue, or a later Get would find an entry with nothing behind
// it. Neither two failed creations nor the removal of a null object adds one.
TEST_F(CommonObjectPoolTest, MissingTemplateGivesNothing) {
    EXPECT_EQ(CommonObjectPool::Get("Nope", parent->transform(), 0, 0, 0, true), nullptr);
    CommonObjectPool::CreatePool("Nope", nullptr, 0, 0, 0, 2);
    EXPECT_EQ(Idle("Nope"), 0u);
    CommonObjectPool::Remove("Nope", nullptr);
    EXPECT_EQ(Idle("Nope"), 0u);
}

} // namespace
