// The singleton bases: one instance across threads, and the scene-object singleton that
// finds or makes its object.
#include "ui/Singleton.h"
#include "ui/MonoSingleton.h"

#include "tests/engine/core/TestEngine.h"

#include "engine/core/GameObject.h"

#include <thread>
#include <vector>

using namespace engine;
using engine::testing::EngineTest;

namespace {

using SingletonTest = EngineTest;

// The private constructor is open to the base through the friend declaration, so Instance() is the
// only way for other code to get one.
class Counter : public CoolFramework::Singleton<Counter> {
    friend class CoolFramework::Singleton<Counter>;
    Counter() = default;

public:
    int value = 0;
};

// Has a public constructor, which would let anyone make a second instance. Instance() refuses such
// a class at run time by throwing.
class OpenCounter : public CoolFramework::Singleton<OpenCounter> {
public:
    OpenCounter() = default;
};

TEST_F(SingletonTest, SingletonIsOneInstanceAcrossThreads) {
    // One slot per thread, so the writes need no lock. The slots are read only after every thread
    // has been joined.
    Counter* seen[8] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[i] = &Counter::Instance(); });
    for (auto& t : threads)
        t.join();
    for (Counter* c : seen)
        EXPECT_EQ(c, &Counter::Instance());
    try {
        OpenCounter::Instance();
        ADD_FAILURE();
    } catch (const CoolFramework::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "OpenCounter has at least Constructors");
    }
}

class AudioHub : public CoolFramework::MonoSingleton<AudioHub> {};

TEST_F(SingletonTest, MonoSingletonCreatesItsObjectOnceAndFindsExistingOnes) {
    AudioHub* first = AudioHub::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->Name(), "AudioHub");
    EXPECT_EQ(AudioHub::Instance(), first);
    // Both lines come from the first call, which found nothing and made an object named after the
    // class. The second call added no line.
    EXPECT_EQ(log->Texts(),
              (std::vector<std::string>{"Instance Name: AudioHub", "Add New Singleton AudioHub in Game!"}));
    // Destroying the object makes the next Instance() search again, and this time it finds the
    // component placed by hand.
    Object::DestroyImmediate(first->gameObject());
    log->Clear();
    GameObject* placed = GameObject::Create("Placed");
    AudioHub* inScene = placed->AddComponent<AudioHub>();
    EXPECT_EQ(AudioHub::Instance(), inScene);
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{"Already exist: Placed"}));
    Object::DestroyImmediate(placed);
    GameObject::Create("One")->AddComponent<AudioHub>();
    GameObject::Create("Two")->AddComponent<AudioHub>();
    log->Clear();
    // With two in the scene the call only warns. Which of them it returns is left unchecked.
    AudioHub::Instance();
    EXPECT_EQ(log->Entries(), (std::vector<LogCapture::Entry>{{LogLevel::Warning, "More than 1"}}));
}

} // namespace
