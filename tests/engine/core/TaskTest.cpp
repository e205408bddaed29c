/*
 * Checks the coroutine tasks that behaviours start, along with timed invokes and work posted to
 * the main thread. StartTask runs a task up to its first wait, and later Frame() calls resume it
 * when a frame, a time span, a condition or an operation is due. Simulated frame lengths make long
 * waits instant. The coroutines record progress in locals of the test, which they hold by
 * reference, so those locals must outlive the tasks.
 */
#include "TestEngine.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::EngineTest;

namespace {

// Adds nothing to Behaviour; tasks and invokes just need an owner.
class Host : public Behaviour {};

using TaskTest = EngineTest;

// Passes through three kinds of wait and records a word after each, so the list shows how far the
// task has come.
Task Steps(std::vector<std::string>& out) {
    out.push_back("begin");
    co_await NextFrame{};
    out.push_back("frame");
    co_await WaitSeconds(30);
    out.push_back("30s");
    co_await WaitEndOfFrame{};
    out.push_back("end");
}

TEST_F(TaskTest, RunsToTheFirstWaitThenResumesFrameByFrame) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    std::vector<std::string> out;
    TaskHandle h = host->StartTask(Steps(out), "steps");
    EXPECT_EQ(out, (std::vector<std::string>{"begin"}));
    Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"begin", "frame"}));
    // The 30-second wait began in the previous frame, so 29.9 s is just too short; 0.2 s more
    // makes 30.1.
    Frame(29.9);
    EXPECT_EQ(out.size(), 2u);
    Frame(0.2); // the 30-second wait ends without any real waiting; then the end of that frame
    EXPECT_EQ(out, (std::vector<std::string>{"begin", "frame", "30s", "end"}));
    EXPECT_TRUE(h.IsDone());
}

TEST_F(TaskTest, GameSecondsFollowTheTimeScaleAndRealSecondsDoNot) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    bool game = false, real = false;
    // The state comes in as a parameter and not as a capture. The lambda object is a temporary
    // that is gone before the coroutine resumes, so captures would dangle, while parameters live
    // on in the coroutine's frame.
    host->StartTask([](bool& f) -> Task {
        co_await WaitSeconds(1);
        f = true;
    }(game));
    host->StartTask([](bool& f) -> Task {
        co_await WaitRealSeconds(1);
        f = true;
    }(real));
    Time::SetTimeScale(0.5f);
    // At half speed 1.1 real seconds are 0.55 game seconds, so only the real wait ends. One more
    // second brings game time to 1.05.
    Frame(1.1);
    EXPECT_TRUE(real);
    EXPECT_FALSE(game);
    Frame(1.0);
    EXPECT_TRUE(game);
}

TEST_F(TaskTest, WaitUntilAndWaitForOperations) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    int value = 0;
    auto op = std::make_shared<AsyncOperation>();
    std::vector<std::string> out;
    host->StartTask([](int& v, std::shared_ptr<AsyncOperation> o, std::vector<std::string>& out) -> Task {
        // This inner lambda may capture by reference, because v belongs to the suspended
        // coroutine's own frame.
        co_await WaitUntil([&] { return v == 3; });
        out.push_back("v3");
        co_await WaitFor(o);
        out.push_back("op");
    }(value, op, out));
    Frame();
    value = 3;
    Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"v3"}));
    op->Complete();
    Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"v3", "op"}));
}

// Needs two frames between its two entries.
Task Child(std::vector<std::string>& out) {
    out.push_back("child start");
    co_await NextFrame{};
    co_await NextFrame{};
    out.push_back("child end");
}

TEST_F(TaskTest, AwaitingATaskWaitsForItsEnd) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    std::vector<std::string> out;
    host->StartTask([](std::vector<std::string>& out) -> Task {
        co_await Child(out);
        out.push_back("parent after child");
    }(out));
    EXPECT_EQ(out, (std::vector<std::string>{"child start"}));
    Frame();
    Frame();
    // The child is done after two frames. The third leaves room for the parent to resume, and the
    // test does not pin which frame that happens in.
    Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"child start", "child end", "parent after child"}));
}

TEST_F(TaskTest, StopsWhenTheOwnerIsDeactivatedOrDestroyed) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    int ticksA = 0, ticksB = 0;
    auto counter = [](int& n) -> Task {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    TaskHandle ha = a->AddComponent<Host>()->StartTask(counter(ticksA));
    TaskHandle hb = b->AddComponent<Host>()->StartTask(counter(ticksB));
    Frame();
    // Deactivation stops A's task at 2 ticks: one at the start and one in the first frame.
    // Activating A again must not revive it.
    a->SetActive(false);
    // Destruction waits for the end of the frame, so B's task gets a third tick first.
    Object::Destroy(b);
    Frame();
    Frame();
    a->SetActive(true);
    Frame();
    EXPECT_EQ(ticksA, 2);
    EXPECT_EQ(ticksB, 3) << "b's task ran in the frame its object was destroyed at the end of";
    EXPECT_TRUE(ha.IsDone());
    EXPECT_TRUE(hb.IsDone());
}

TEST_F(TaskTest, AThrowingTaskEndsWithItsNameLogged) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    TaskHandle h = host->StartTask(
        []() -> Task {
            co_await NextFrame{};
            // The exception must end this task alone and show up in the log under the name given
            // to StartTask.
            throw std::runtime_error("下载失败");
        }(),
        "DownLoadZip");
    Frame();
    Frame();
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(log->Texts(LogLevel::Error), (std::vector<std::string>{"Task DownLoadZip failed: 下载失败"}));
}

TEST_F(TaskTest, TenThousandWaitingTasksResumeInOneFrame) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    int resumed = 0;
    for (int i = 0; i < 10000; ++i)
        host->StartTask([](int& n) -> Task {
            co_await NextFrame{};
            ++n;
        }(resumed));
    Frame();
    EXPECT_EQ(resumed, 10000);
    // Finished tasks leave the scheduler in the same frame in which they complete.
    EXPECT_EQ(engine->Tasks().Count(), 0u);
}

TEST_F(TaskTest, InvokeOnceAndRepeatingUntilCancelled) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    int once = 0, repeat = 0;
    host->Invoke(
        "once", [&] { ++once; }, 1.0f);
    host->InvokeRepeating(
        "tick", [&] { ++repeat; }, 0.5f, 1.0f);
    EXPECT_TRUE(host->IsInvoking("tick"));
    for (int i = 0; i < 10; ++i)
        Frame(0.3); // 3.0 s: ticks at 0.5, 1.5, 2.5
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeat, 3);
    host->CancelInvoke("tick");
    // Time runs from 3.0 to 5.0 s, which would bring ticks at 3.5 and 4.5 had the invoke not been
    // cancelled.
    Frame(2.0);
    EXPECT_EQ(repeat, 3);
    EXPECT_FALSE(host->IsInvoking("tick"));
}

TEST_F(TaskTest, PostedWorkReachesTheMainThreadAtTheNextFrame) {
    int ran = 0;
    std::thread worker([&] { engine->Post([&] { ++ran; }); });
    // Joining first proves the work was already queued, so the 0 below means that it waits for a
    // frame.
    worker.join();
    EXPECT_EQ(ran, 0);
    Frame();
    EXPECT_EQ(ran, 1);
}

// Work posted by posted work waits for the frame after; one that throws does not stop
// the rest of its batch.
TEST_F(TaskTest, PostedWorkPostedFromPostedWorkRunsAFrameLater) {
    std::vector<std::string> ran;
    engine->Post([&] {
        ran.push_back("first");
        // Queued while the current batch is running, so it belongs to the next one.
        engine->Post([&] { ran.push_back("posted by first"); });
    });
    engine->Post([] { throw std::runtime_error("posted work broke"); });
    engine->Post([&] { ran.push_back("after the throw"); });
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "after the throw"}));
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "after the throw", "posted by first"}));
    // A further frame adds nothing, so posted work runs once and is then dropped.
    Frame();
    EXPECT_EQ(ran.size(), 3u);
}

} // namespace
