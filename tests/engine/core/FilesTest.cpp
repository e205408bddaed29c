#include "TestEngine.h"

#include "engine/core/Clipboard.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "tests/support/TempDir.h"

#include "ui/MonoSingleton.h"
#include "ui/Singleton.h"

#include <filesystem>
#include <fstream>
#include <thread>

using namespace engine;
using engine::testing::EngineTest;

namespace {

class FilesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Paths::Configure({dir.path().string(), (dir / "packaged").string(), (dir / "data").string()});
        Prefs::SetFile("");
    }
    void TearDown() override {
        Paths::Configure({});
        EngineTest::TearDown();
    }
    kestrel::test::TempDir dir{"kestrel-files"};
};

TEST_F(FilesTest, PathsFollowTheirSettings) {
    EXPECT_EQ(Paths::PersistentDataPath(), dir.path().string());
    EXPECT_EQ(Paths::PackagedPath(), (dir / "packaged").string());
    EXPECT_EQ(Paths::DataPath(), (dir / "data").string());
}

TEST_F(FilesTest, PrefsPersistTypedValues) {
    Prefs::SetString("work_url", "/home/策划/表");
    Prefs::SetInt("count", 7);
    Prefs::SetFloat("volume", 0.5f);
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("work_url"), "/home/策划/表");
    EXPECT_EQ(Prefs::GetInt("count"), 7);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.5f);
    EXPECT_EQ(Prefs::GetInt("work_url", -1), -1) << "a text is not an integer";
    EXPECT_TRUE(Prefs::HasKey("count"));
    Prefs::DeleteKey("count");
    Prefs::Reload();
    EXPECT_FALSE(Prefs::HasKey("count"));
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json"));
}

TEST_F(FilesTest, CorruptPrefsFileStartsEmptyWithAnError) {
    std::ofstream(dir / "prefs.json") << "{not json";
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("work_url", "none"), "none");
    ASSERT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log->Texts(LogLevel::Error)[0].find("prefs.json"), std::string::npos);
}

TEST_F(FilesTest, ClipboardCarriesText) {
    Clipboard::SetText("复制的文字");
    EXPECT_EQ(Clipboard::GetText(), "复制的文字");
}

class Counter : public CoolFramework::Singleton<Counter> {
    friend class CoolFramework::Singleton<Counter>;
    Counter() = default;

public:
    int value = 0;
};

class OpenCounter : public CoolFramework::Singleton<OpenCounter> {
public:
    OpenCounter() = default;
};

TEST_F(FilesTest, SingletonIsOneInstanceAcrossThreads) {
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

TEST_F(FilesTest, MonoSingletonCreatesItsObjectOnceAndFindsExistingOnes) {
    AudioHub* first = AudioHub::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->Name(), "AudioHub");
    EXPECT_EQ(AudioHub::Instance(), first);
    EXPECT_EQ(log->Texts(),
              (std::vector<std::string>{"Instance Name: AudioHub", "Add New Singleton AudioHub in Game!"}));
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
    AudioHub::Instance();
    EXPECT_EQ(log->Entries(), (std::vector<LogCapture::Entry>{{LogLevel::Warning, "More than 1"}}));
}

} // namespace
