/*
 * Runs the window manager over a small tree with one layer each for views, pops and toasts. A
 * window is an inactive object named after its class, and opening it means activating it and
 * passing it data, so the tests look at which objects are active and at the list that InitData
 * writes to. The manager's root stays inactive until its windows and layers are set, since it must
 * wake with all of them in place. Later tests cover the view size, the toast's life, delayed calls
 * and texture downloads, the last of which also need real time to pass.
 */
#include "ui/UIManager.h"
#include "ui/Toast.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UIRoot.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace engine;
using namespace Map;

namespace {

// One entry per InitData call, in order, so a reopening that does not initialise the window again
// shows as a missing entry.
std::vector<std::string> g_inits;

class V1 : public UIBase {
public:
    void InitData(const std::any&) override { g_inits.push_back("V1"); }
};
class V2 : public UIBase {
public:
    void InitData(const std::any& d) override {
        // Opening with 7 records "V2:7", opening without data "V2:-". The cast throws if the data
        // is anything but an int.
        g_inits.push_back("V2:" + (d.has_value() ? std::to_string(std::any_cast<int>(d)) : std::string("-")));
    }
};
class P : public UIBase {
public:
    // Set in the constructor, so the layer is known while the window is still inactive and has not
    // woken.
    P() { SetUILayer(UILayer::Pop); }
    void InitData(const std::any&) override { g_inits.push_back("P"); }
};
// Has no object in the tree, so looking it up by type has to fail.
class Unlisted : public UIBase {};

class UIManagerTest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override {
        CaptureLog();
        StartEngine();
        g_inits.clear();
        GameObject* root = GameObject::Create("UIRoot");
        root->SetActive(false); // the manager wakes once every window is in place
        GameObject* views = GameObject::Create("Views", root->transform());
        GameObject* pops = GameObject::Create("Pops", root->transform());
        GameObject* toasts = GameObject::Create("Toasts", root->transform());
        Window<V1>(views);
        Window<V2>(views);
        Window<P>(pops);
        GameObject* toastGo = GameObject::Create("Toast", toasts->transform());
        // Inactive like the other windows, so neither the toast nor its tweens run before it is
        // opened.
        toastGo->SetActive(false);
        toast = toastGo->AddComponent<Toast>();
        toast->mTextToast = toastGo->AddComponent<UILabel>();
        toast->mTweenPosition = toastGo->AddComponent<TweenPosition>();
        toast->mTweenPosition->from = {0, 0, 0};
        toast->mTweenPosition->to = {0, 100, 0};
        // The toast test counts on this length: half a second is the middle of the movement, and
        // 1.1 s is past its end.
        toast->mTweenPosition->duration = 1;
        toast->mTweenAlpha = toastGo->AddComponent<TweenAlpha>();
        toast->mTweenAlpha->duration = 1;
        manager = root->AddComponent<UIManager>();
        manager->mViewTrans = views->transform();
        manager->mPopTrans = pops->transform();
        manager->mToastTrans = toasts->transform();
        root->SetActive(true);
    }
    template <class T> T* Window(GameObject* layer) {
        // The object takes the name of the type because the manager looks a window up by that
        // name. It is switched off before the component is added, so the window starts closed and
        // has not woken.
        GameObject* go = GameObject::Create(SimpleTypeName<T>(), layer->transform());
        go->SetActive(false);
        return go->AddComponent<T>();
    }
    // GameObject::Find passes over inactive objects, so a window that exists but is closed counts
    // as not open.
    bool Open(const char* name) { return GameObject::Find(std::string("UIRoot/") + name) != nullptr; }

    UIManager* manager = nullptr;
    Toast* toast = nullptr;
};

TEST_F(UIManagerTest, OpeningAViewClosesOtherViewsAndPopsButAPopClosesNothing) {
    EXPECT_EQ(UIManager::Instance(), manager);
    manager->OpenUI<V1>();
    manager->OpenUI<P>();
    EXPECT_TRUE(Open("Views/V1"));
    EXPECT_TRUE(Open("Pops/P"));
    // A view closes the other view and the pop, whereas opening the pop above left the first view
    // alone.
    V2* v2 = manager->OpenUI<V2>(7);
    ASSERT_NE(v2, nullptr);
    EXPECT_FALSE(Open("Views/V1"));
    EXPECT_FALSE(Open("Pops/P"));
    EXPECT_TRUE(Open("Views/V2"));
    EXPECT_EQ(g_inits, (std::vector<std::string>{"V1", "P", "V2:7"}));
}

TEST_F(UIManagerTest, ReopeningAnOpenViewClosesOthersWithoutReinitialising) {
    manager->OpenUI<V2>(1);
    manager->OpenUI<P>();
    // The window is already open, so the 2 never reaches InitData and no "V2:2" is recorded. The
    // pop on top of it is closed all the same.
    manager->OpenUI<V2>(2);
    EXPECT_FALSE(Open("Pops/P"));
    EXPECT_EQ(g_inits, (std::vector<std::string>{"V2:1", "P"}));
    EXPECT_EQ(manager->GetPanel<V2>(), GameObject::Find("UIRoot/Views/V2")->GetComponent<V2>());
}

TEST_F(UIManagerTest, CloseAllViewKeepsTheNamedOne) {
    // Activated by hand, because opening the second view through the manager would already close
    // the first. The children are in creation order: V1, then V2.
    GameObject::Find("UIRoot/Views")->transform()->GetChild(0)->gameObject()->SetActive(true);
    GameObject::Find("UIRoot/Views")->transform()->GetChild(1)->gameObject()->SetActive(true);
    manager->CloseAllView("V2");
    EXPECT_FALSE(Open("Views/V1"));
    EXPECT_TRUE(Open("Views/V2"));
}

TEST_F(UIManagerTest, UnknownWindowsWarnAndChangeNothing) {
    manager->CloseUI("Nope");
    EXPECT_EQ(manager->OpenUI<Unlisted>(), nullptr);
    EXPECT_EQ(manager->GetPanel<Unlisted>(), nullptr);
    // Three calls but two warnings: the unknown type is reported once, although it was asked for
    // twice.
    EXPECT_EQ(log->Entries(), (std::vector<LogCapture::Entry>{{LogLevel::Warning, "NO UI Nope"},
                                                              {LogLevel::Warning, "NO UI Unlisted"}}));
}

TEST_F(UIManagerTest, ViewSizeIsTheScreenInUiUnits) {
    // Width × active height / screen height: 2560 × 720 / 1440 = 1280.
    EXPECT_EQ(UIManager::ViewSizeFor(720, 2560, 1440), (std::pair<int, int>{1280, 720}));
    // 1080 × 1280 / 1921 is 719.6, so the expected 720 shows that the result is not cut down to
    // 719.
    EXPECT_EQ(UIManager::ViewSizeFor(1280, 1080, 1921), (std::pair<int, int>{720, 1280}));
}

TEST_F(UIManagerTest, GetViewSizeScalesTheScreenByTheRootsActiveHeight) {
    // The screen size is global, so it is kept here and put back at the end for the tests that
    // follow.
    const int width = Screen::Width(), height = Screen::Height();
    Screen::SetSize(2560, 1440);
    auto* root = GameObject::Create("Root")->AddComponent<UIRoot>();
    root->manualWidth = 1280;
    root->manualHeight = 720;
    manager->mUIRoot = root;
    // The result below depends on this height: at 1440 pixels for 720 units, one unit is two
    // pixels.
    ASSERT_EQ(root->ActiveHeight(), 720);
    EXPECT_EQ(manager->GetViewSize(), (std::pair<int, int>{1280, 720}));
    // Without a root, one UI unit is one pixel.
    manager->mUIRoot = nullptr;
    EXPECT_EQ(manager->GetViewSize(), (std::pair<int, int>{2560, 1440}));
    Screen::SetSize(width, height);
}

TEST_F(UIManagerTest, ToastShowsMovesAndClosesItselfAndASecondToastChangesNothing) {
    manager->OpenUI<Toast>(std::string("保存成功"));
    EXPECT_EQ(toast->mTextToast->Text(), "保存成功");
    Frame(0.5);
    // Kept to show that the second message does not restart the movement: both the text and the
    // progress must stay as they are.
    const float factor = toast->mTweenPosition->TweenFactor();
    manager->OpenUI<Toast>(std::string("第二条"));
    EXPECT_EQ(toast->mTextToast->Text(), "保存成功");
    EXPECT_FLOAT_EQ(toast->mTweenPosition->TweenFactor(), factor);
    // 0.5 s and 0.6 s pass the tween's one second, and one more short frame follows before the
    // toast is expected to be closed.
    Frame(0.6);
    Frame(0.1);
    EXPECT_FALSE(Open("Toasts/Toast"));
    // Reopening adds the completion handler only once.
    manager->OpenUI<Toast>(std::string("again"));
    EXPECT_EQ(toast->mTweenPosition->onFinished.Size(), 1u);
}

TEST_F(UIManagerTest, AManagerThatWokeFirstIsKeptAcrossSceneChanges) {
    // Awake made it Instance before anyone asked for it.
    SceneManager::RegisterBuilder("Elsewhere", [](Scene&) {});
    // The new scene is built empty, so the manager can only be there afterwards if it was carried
    // over. Opening a window shows that its tree came along too.
    SceneManager::LoadScene("Elsewhere");
    EXPECT_EQ(UIManager::Instance(), manager);
    EXPECT_TRUE(manager->OpenUI<V1>() != nullptr);
}

TEST_F(UIManagerTest, WaitCallsBackAfterTheDelay) {
    int called = 0;
    manager->Wait(2.0f, [&] { ++called; });
    // One second is short of the delay; the next frame brings the total to 2.1 s, past it.
    Frame(1.0);
    EXPECT_EQ(called, 0);
    Frame(1.1);
    EXPECT_EQ(called, 1);
}

TEST_F(UIManagerTest, AFailedTextureDownloadGivesNoCallback) {
    bool called = false;
    manager->DownloadTexture("http://127.0.0.1:1/none.png",
                             [&](std::shared_ptr<Texture2D>) { called = true; });
    // No callback is expected, so the loop runs its full 200 rounds. The sleeps give the request
    // at least a second of real time to fail, as Frame moves only the game's clock.
    for (int i = 0; i < 200 && !called; ++i) {
        Frame(0.02);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(called);
}

TEST_F(UIManagerTest, ADownloadedTextureReachesTheCallback) {
    // A 3 x 2 picture as a file address: the same request and texture handler as a web one.
    std::vector<uint8_t> rgba(3 * 2 * 4, 0);
    rgba[0] = 255; // top-left red
    const kestrel::test::TempDir dir("ui-manager");
    const std::string path = (dir / "picture.png").string();
    const auto png = image::EncodePng(3, 2, rgba.data());
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the download starts.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    std::shared_ptr<Texture2D> got;
    manager->DownloadTexture("file://" + path, [&](std::shared_ptr<Texture2D> t) { got = std::move(t); });
    // Ends as soon as the texture arrives; the 200 rounds only keep a failed download from hanging
    // the test.
    for (int i = 0; i < 200 && !got; ++i) {
        Frame(0.02);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Width(), 3);
    EXPECT_EQ(got->Height(), 2);
    // The download keeps the bottom row first, as textures do.
    EXPECT_EQ(got->GetPixel(0, 1), Color(1, 0, 0, 0));
    // The bottom-left pixel, still all zero. If the rows had kept the picture's order, the red one
    // would be here. Its alpha was never set, hence the 0 in the line above.
    EXPECT_EQ(got->GetPixel(0, 0), Color(0, 0, 0, 0));
}

TEST_F(UIManagerTest, ADownloadedPictureOverTheBudgetIsLoggedAndGivesNoTexture) {
    std::vector<uint8_t> rgba(3 * 2 * 4, 0);
    const kestrel::test::TempDir dir("ui-manager");
    const std::string path = (dir / "picture.png").string();
    const auto png = image::EncodePng(3, 2, rgba.data());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    // One less than the picture's 3 × 2 = 6 pixels, so it is refused by the smallest possible
    // margin.
    manager->PixelBudget = 5;
    bool called = false;
    std::shared_ptr<Texture2D> got;
    manager->DownloadTexture("file://" + path, [&](std::shared_ptr<Texture2D> t) {
        // A separate flag, because the texture is null here and could not end the loop. A picture
        // over the budget does call back, unlike a download that fails.
        called = true;
        got = std::move(t);
    });
    for (int i = 0; i < 200 && !called; ++i) {
        Frame(0.02);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(called);
    EXPECT_FALSE(got);
    EXPECT_EQ(log->Entries(),
              (std::vector<LogCapture::Entry>{
                  {LogLevel::Error,
                   "texture file://" + path + ": PNG: 3 × 2 pixels is more than the budget of 5 pixels"}}));
}

} // namespace
