// Main on the start scene: the start step, the start-screen fit, the popup and the two
// progress displays, pause and quit, MainPopUp, and the packaged-resource copy (desktop
// tree, zip-packed package through "jar:file://...!/assets/", first-start copy).
#include "tests/launcher/LauncherFixture.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UISprite.h"
#include "launcher/MainPopUp.h"
#include "launcher/StartScene.h"
#include "livevideo/ZegoUtils.h"
#include "ui/CommonObjectPool.h"

namespace launcher::testing {
namespace {

using CoolFramework::HotLoadManager;

// Tests that run the whole chain pump frames until this line is logged. Checks placed right after
// the wait already expect the result of reading the hot-fix assembly, so that result has to be
// logged within the same pump.
const char* kHandOver = "资源加载完成，进入游戏！";

// Takes the place of the hot-fix load: the body counts the call and returns at once, so a start
// that gets this far ends here. The counter is passed by pointer because the coroutine may run
// after the call that created it; the pointed-to int must still exist then.
engine::Task MarkStarted(int* count) {
    ++*count;
    co_return;
}

// Builds the exact progress message of the packaged copy: 23 spaces stand between the text and the
// number, and the percentage is a whole number, so CopyText(33) ends in "33%". A change to the
// spacing in the launcher's message breaks each comparison that uses this.
std::string CopyText(int percent) {
    return fmt::format("热更：isShow：True，Msg：资源预加载中,过程不消耗流量{}{}%", std::string(23, ' '),
                       percent);
}

class MainTest : public LauncherTest {
protected:
    // The base fixture is set up first, then the display is set to 720x1280, so a test that
    // changes the screen size does not decide the layout of the next one.
    void SetUp() override {
        LauncherTest::SetUp();
        engine::Screen::SetSize(720, 1280);
    }
    // Stops the chain where the hot-fix load task would begin.
    Main* StopAtHotFixLoad(Main* main) {
        // The lambda holds a pointer to the fixture, so the Main that carries it must not run it
        // after the test object is gone. It has to be set before the first frame, which is when
        // the start step runs.
        main->hotFixLoadOverride = [this](Main&) { return MarkStarted(&hotFixLoads); };
        return main;
    }
    // Gives a Main with no user interface wired to it; tests that read labels, the popup or the
    // progress bar use BuildStartScene instead.
    Main* NewMain() { return StopAtHotFixLoad(engine::GameObject::Create("Main")->AddComponent<Main>()); }
    std::string Text(const engine::Ref<engine::UILabel>& label) const { return label.Get()->Text(); }
    // Matches at position 0 alone, since rfind is told to look no further, and keeps the log's
    // order. Progress messages are logged at error level, which is why they are searched for
    // there.
    std::vector<std::string> ErrorsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& t : log->Texts(engine::LogLevel::Error))
            if (t.rfind(prefix, 0) == 0)
                out.push_back(t);
        return out;
    }
    // Keeps counting across every Main of one test, so a second start is awaited with the value 2
    // unless the test sets it back to 0.
    int hotFixLoads = 0;
};

// The scale is the display's height-to-width ratio against 16:9, never below 1. For 1080x2400 that
// is (2400/1080) / (1280/720) = 1.25, which makes H = 1280 * 1.25 = 1600 and y = 800 - 60 = 740.
// The 4:3 display keeps scale 1, so H stays 1280 and y is 580.
TEST_F(MainTest, StartScreenFitFollowsTheDisplayShape) {
    struct Case {
        int w, h;
        float scale, topY;
    };
    // The top panel's clipping region is 120 high: y = H / 2 - 60.
    const Case cases[] = {{1080, 2400, 1.25f, 740}, {1080, 1920, 1, 580}, {1536, 2048, 1, 580}};
    Main* main = BuildStartScene();
    // Three distinct starting values show what the fit does to each axis: x must survive, y is
    // replaced and z is set to 0.
    main->topPanel.Get()->transform()->SetLocalPosition({17, 3, 9});
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{}", c.w, c.h));
        // The fit is called directly after the size change, without a frame, so the result comes
        // from this call and not from the start step.
        engine::Screen::SetSize(c.w, c.h);
        main->FitStartScreen();
        const engine::Vector3 s = main->startBack.Get()->transform()->LocalScale();
        EXPECT_FLOAT_EQ(s.x, c.scale);
        EXPECT_FLOAT_EQ(s.y, c.scale);
        EXPECT_FLOAT_EQ(s.z, 1);
        const engine::Vector3 p = main->topPanel.Get()->transform()->LocalPosition();
        EXPECT_FLOAT_EQ(p.x, 17);
        EXPECT_FLOAT_EQ(p.y, c.topY);
        EXPECT_FLOAT_EQ(p.z, 0);
    }
}

// Follows one start from the first frame to the hand-over, with one file that can come only from
// the package and one that can come only from the patch.
TEST_F(MainTest, StartStepPreparesTheScreenAndRunsTheWholeChain) {
    // Indexing the table creates the entry, which plays the leftover of an earlier session.
    CommonObjectPool::PoolDic["left/over"];
    SetLocalVersion("1.0.4");
    AddPatch("p105.zip", "1.0.5", {{"a.txt", "patched"}});
    WriteAll(root / "packaged" / "res" / "CopyResEndFile.json", "{}");
    WriteAll(root / "packaged" / "res" / "b.txt", "packaged");
    // Starts from a different setting, so finding NeverSleep later shows that the start step
    // changed it.
    engine::Screen::SetSleepTimeout(engine::Screen::SystemSetting);
    Main* main = BuildStartScene();
    // Adding the component does not publish the instance; that happens in the first frame.
    EXPECT_EQ(Main::Instance(), nullptr);
    Frame();
    EXPECT_EQ(Main::Instance(), main);
    EXPECT_TRUE(CommonObjectPool::PoolDic.empty()) << "the start empties the pool table";
    EXPECT_FALSE(main->PopUpGo.Get()->ActiveSelf());
    EXPECT_FALSE(main->Progress.Get()->ActiveSelf());
    EXPECT_EQ(engine::Screen::SleepTimeout(), engine::Screen::NeverSleep);
    EXPECT_TRUE(fs::is_directory(Temp()));
    EXPECT_TRUE(log->Contains("创建存放临时文件夹：TempPath"));
    ASSERT_TRUE(PumpUntilLog(kHandOver));

    // b.txt proves that the packaged copy ran and a.txt that the patch was applied after it.
    EXPECT_EQ(ReadAll(Res() / "b.txt"), "packaged");
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "patched");
    // Both labels still name 1.0.4 as the local version although the patch has been applied by
    // now; only the remote figure reads 1.0.5.
    EXPECT_EQ(Text(main->localVerLabel), "Ver 1.0.4");
    EXPECT_EQ(Text(main->banbenLab), "App v1.0.0D Local v1.0.4 Remote v1.0.5");
    EXPECT_EQ(Text(main->inPregressLab), "资源加载中...");
    EXPECT_EQ(Text(main->progressLabel), "(100%)");
    // Just the tail is compared, which leaves the first figure open; the message prints the whole
    // text if this fails.
    EXPECT_TRUE(Text(main->desLabel).ends_with("M/0.00M")) << Text(main->desLabel);
    EXPECT_FALSE(main->loadingUI.Get()->ActiveSelf());
    EXPECT_FALSE(main->videoMask.Get()->ActiveSelf());
    EXPECT_TRUE(main->matGray != nullptr);
    // No assembly was packaged or patched: the hand-over stops at reading it.
    EXPECT_TRUE(
        log->Contains((Res() / "HotFix_Kestrel.dll").string() + ": the hot-fix assembly cannot be read"));
    // The read fails before the runtime is looked for, so the later message must not appear.
    EXPECT_FALSE(LogHas("hot-fix runtime not installed"));
}

TEST_F(MainTest, HandOverPassesTheAssemblyImageToTheRuntime) {
    SetLocalVersion("1.0.4");
    WriteAll(root / "packaged" / "res" / "CopyResEndFile.json", "{}");
    // Written straight into the resource folder. The packaged tree holds no file of that name, so
    // the copy leaves it alone. The eight characters are the "8 bytes" of the expected log line.
    WriteAll(Res() / "HotFix_Kestrel.dll", "MZ-image");
    Main* main = BuildStartScene();
    ASSERT_TRUE(PumpUntilLog(kHandOver));
    EXPECT_EQ(std::string(main->fs.begin(), main->fs.end()), "MZ-image");
    EXPECT_TRUE(main->p.empty());
    // This suite runs without the IL runtime: the image is read and the hand-over stops.
    EXPECT_TRUE(LogHas("hot-fix runtime not installed: HotFix_Kestrel.dll read (8 bytes), hand-over stops"));
}

// Drives the two displays by hand after one frame of start-up; the hot-fix load is replaced so
// that the chain does not go on to the patch server and touch the same widgets.
TEST_F(MainTest, PopupAndProgressDisplays) {
    Main* main = StopAtHotFixLoad(BuildStartScene());
    // The start step has not run yet, so the marker is still in time for the copy.
    WriteAll(root / "packaged" / "res" / "CopyResEndFile.json", "{}");
    Frame();
    engine::GameObject* button = main->PopUpBtn.Get();

    // The flag decides whether the button is shown: without it the player has no way to close the
    // message.
    main->showPopUp("网络异常", false);
    EXPECT_TRUE(main->PopUpGo.Get()->ActiveSelf());
    EXPECT_EQ(Text(main->PopUpLabel), "网络异常");
    EXPECT_FALSE(button->ActiveSelf());

    main->showPopUp("请重试", true);
    EXPECT_TRUE(button->ActiveSelf());
    // Calls the registered handler as a tap would. Closing hides the popup and also clears its
    // text.
    engine::UIEventListener::Get(button)->onClick(button);
    EXPECT_FALSE(main->PopUpGo.Get()->ActiveSelf());
    EXPECT_EQ(Text(main->PopUpLabel), "");

    // Cleared so that the comparison with a one-element list proves that a single message was
    // logged.
    log->Clear();
    main->ShowProgressBar(true, "half", 0.5f);
    EXPECT_EQ(log->Texts(engine::LogLevel::Error), std::vector<std::string>{"热更：isShow：True，Msg：half"});
    EXPECT_TRUE(main->Progress.Get()->ActiveSelf());
    EXPECT_FLOAT_EQ(main->ProgressBar.Get()->FillAmount(), 0.5f);
    EXPECT_EQ(Text(main->ProgressText), "half");

    log->Clear();
    // Hiding returns before the text and the fill are touched: the bar keeps 0.5 and "half", and
    // nothing is logged.
    main->ShowProgressBar(false, "ignored", 0.9f);
    EXPECT_FALSE(main->Progress.Get()->ActiveSelf());
    EXPECT_TRUE(log->Texts().empty());
    EXPECT_FLOAT_EQ(main->ProgressBar.Get()->FillAmount(), 0.5f);
    EXPECT_EQ(Text(main->ProgressText), "half");
}

TEST_F(MainTest, RootScalePauseAndQuit) {
    Main* main = StopAtHotFixLoad(BuildStartScene());
    Frame();
    // The two axes differ, so a result with x and y exchanged would be noticed; both values are
    // exact in binary.
    main->gameObject()->transform()->Parent()->SetLocalScale({0.25f, 0.5f, 1});
    const engine::Vector2 s = main->GetUIRootScale();
    EXPECT_FLOAT_EQ(s.x, 0.25f);
    EXPECT_FLOAT_EQ(s.y, 0.5f);

    main->OnApplicationPause(true); // unset: nothing happens
    std::vector<bool> seen;
    main->onApplicationPause = [&](bool paused) { seen.push_back(paused); };
    main->OnApplicationPause(true);
    main->OnApplicationPause(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    // Quitting destroys the live-video engine (MainLiveVideoTest); without one it is harmless.
    main->OnApplicationQuit();
    EXPECT_EQ(CoolFramework::ZegoUtils::engine, nullptr);
}

// Wires the popup component by hand and checks that its button removes the whole object, not just
// hides it as Main's own popup does.
TEST_F(MainTest, MainPopUpButtonDestroysThePopup) {
    auto* popup = engine::GameObject::Create("MainPopUp");
    auto* label = engine::GameObject::Create("label", popup->transform())->AddComponent<engine::UILabel>();
    auto* button = engine::GameObject::Create("btn", popup->transform());
    auto* component = popup->AddComponent<CoolFramework::MainPopUp>();
    component->popUpLabel = label;
    component->popUpBtn = button;
    component->InitPopData("更新失败", false);
    EXPECT_EQ(label->Text(), "更新失败");
    EXPECT_FALSE(button->ActiveSelf());
    component->InitPopData("更新完成", true);
    EXPECT_TRUE(button->ActiveSelf());
    Frame();
    // The reference turns false once the object is destroyed, so it can be tested afterwards; the
    // raw pointer must not be used by then.
    engine::Ref<engine::GameObject> alive = popup;
    engine::UIEventListener::Get(button)->onClick(button);
    // A frame passes before the check, which allows the destruction to take effect at the end of a
    // frame.
    Frame();
    EXPECT_FALSE(alive);
}

// Covers the plain directory copy: nested folders are created, existing files are replaced, and
// the marker ends the matter for later starts.
TEST_F(MainTest, DesktopCopyTakesTheTreeOnceAndReplacesFiles) {
    WriteAll(root / "packaged" / "res" / "a.txt", "A");
    WriteAll(root / "packaged" / "res" / "sub" / "deep" / "b.txt", "B");
    WriteAll(root / "packaged" / "res" / "CopyResEndFile.json", "{}");
    // Longer than the packaged "A", so a copy that wrote over the start of the file without
    // shortening it would leave a tail and fail the comparison.
    WriteAll(Res() / "a.txt", "an older and longer a");
    auto* go = NewMain()->gameObject();
    ASSERT_TRUE(Pump([&] { return hotFixLoads == 1; }));
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "A");
    EXPECT_EQ(ReadAll(Res() / "sub" / "deep" / "b.txt"), "B");
    EXPECT_TRUE(fs::exists(Res() / "CopyResEndFile.json"));

    // A later start finds the marker and copies nothing.
    WriteAll(root / "packaged" / "res" / "a.txt", "changed");
    // The first Main goes before the second is created, so the log and the counter tell of one
    // start at a time.
    engine::Object::DestroyImmediate(go);
    log->Clear();
    NewMain();
    ASSERT_TRUE(Pump([&] { return hotFixLoads == 2; }));
    EXPECT_EQ(log->Texts(engine::LogLevel::Error), std::vector<std::string>{"CopyFile_Editor:终止文件存在"});
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "A");
}

// There is no marker in either tree, yet the chain must still reach the hot-fix load: this mode
// skips the copy and does not wait for it.
TEST_F(MainTest, DevelopmentModeCopiesNothing) {
    DataManager::UseLocalRes = true;
    WriteAll(root / "packaged" / "res" / "a.txt", "A");
    NewMain();
    ASSERT_TRUE(Pump([&] { return hotFixLoads == 1; }));
    EXPECT_FALSE(fs::exists(Res() / "a.txt"));
}

TEST_F(MainTest, DevelopmentModeNamesTheGameServerAndKeepsThePatchHost) {
    // Copied before the start, so the later comparison would show it if the mode had changed the
    // patch host along with the game server.
    const std::string patchHost = DataManager::endpoints().testHost1;
    DataManager::UseLocalRes = true;
    DataManager::endpoints().gameServerHost = "127.0.0.1:9";
    NewMain();
    ASSERT_TRUE(Pump([&] { return hotFixLoads == 1; }));
    EXPECT_TRUE(log->Contains("game server: ws://127.0.0.1:9/dev"));
    EXPECT_EQ(DataManager::endpoints().testHost1, patchHost);
    EXPECT_EQ(DataManager::PatchesUrl(), "http://" + patchHost + "/ch/1111/patches");
}

// A zip-packed application package like the Android one, its resources under assets/res.
class PackageCopyTest : public MainTest {
protected:
    // The paths are configured a second time because the base set-up knows no archive; the third
    // path names the package file. The switch is static, so it holds for each Main created after
    // this point.
    void SetUp() override {
        MainTest::SetUp();
        apk = root / "app.apk";
        engine::Paths::Configure(
            {(root / "persistent").string(), (root / "packaged").string(), apk.string()});
        Main::usePackageArchive = true;
    }
    // Adds the manifest and the marker to whatever the test passes, all under "assets/res/". A
    // test that needs a package without them has to call MakeZip itself.
    void MakePackage(const std::string& manifest, std::vector<std::pair<std::string, std::string>> files) {
        std::vector<std::pair<std::string, std::string>> entries{{"assets/res/manifest.json", manifest},
                                                                 {"assets/res/CopyResEndFile.json", "{}"}};
        for (auto& [name, data] : files)
            entries.emplace_back("assets/res/" + name, data);
        MakeZip(apk, entries);
    }
    Main* StartPackagedMain() { return StopAtHotFixLoad(BuildStartScene()); }
    fs::path apk;
};

// The manifest's keys are paths with a leading slash, and their values may be empty. With three
// entries the percentages are 33, 66 and 100: 2/3 is cut to 66, not rounded to 67. The manifest
// and the marker are copied too but are not counted.
TEST_F(PackageCopyTest, ManifestEntriesAreCopiedWithProgress) {
    // The 70,000 bytes of c.bin are more than 64 KiB, so a copy through a buffer of that size has
    // to go round more than once.
    MakePackage(R"({"Assets":{"/a.txt":{"Name":"a"},"/sub/b.txt":{},"/c.bin":{}},"Version":"1.0.0"})",
                {{"a.txt", "A"}, {"sub/b.txt", "B"}, {"c.bin", std::string(70000, 'c')}});
    WriteAll(Res() / "a.txt", "older");
    Main* main = StartPackagedMain();
    ASSERT_TRUE(Pump([&] { return hotFixLoads == 1; }));
    EXPECT_EQ(ReadAll(Res() / "a.txt"), "A");
    EXPECT_EQ(ReadAll(Res() / "sub" / "b.txt"), "B");
    EXPECT_EQ(fs::file_size(Res() / "c.bin"), 70000u);
    EXPECT_TRUE(fs::exists(Res() / "manifest.json"));
    EXPECT_TRUE(fs::exists(Res() / "CopyResEndFile.json"));
    EXPECT_EQ(ErrorsStartingWith("热更：isShow"),
              (std::vector<std::string>{CopyText(33), CopyText(66), CopyText(100)}));
    EXPECT_TRUE(main->Progress.Get()->ActiveSelf()); // stays until the patch server answers
    EXPECT_FLOAT_EQ(main->ProgressBar.Get()->FillAmount(), 1.0f);
    EXPECT_TRUE(log->Contains("CopyFile_Android文件数量3"));
    EXPECT_TRUE(log->Contains("CopyFile_Android:复制终止文件结束"));
    EXPECT_TRUE(log->Contains("复制成功:" + (Res() / "sub/b.txt").string()));

    // The next start finds the marker.
    engine::Object::DestroyImmediate(main->gameObject()->transform()->Parent()->gameObject());
    log->Clear();
    StartPackagedMain();
    ASSERT_TRUE(Pump([&] { return hotFixLoads == 2; }));
    EXPECT_TRUE(log->Contains("CopyFile_Android:终止文件存在"));
    EXPECT_FALSE(LogHas("复制成功"));
}

// With no entries there is no percentage to work out, so no progress message is expected, but the
// chain must still go on.
TEST_F(PackageCopyTest, EmptyManifestCopiesOnlyManifestAndMarker) {
    MakePackage(R"({"Assets":{}})", {});
    StartPackagedMain();
    ASSERT_TRUE(Pump([&] { return hotFixLoads == 1; }));
    EXPECT_TRUE(ErrorsStartingWith("热更：isShow").empty());
    EXPECT_TRUE(fs::exists(Res() / "manifest.json"));
    EXPECT_TRUE(fs::exists(Res() / "CopyResEndFile.json"));
}

TEST_F(PackageCopyTest, UnreadableEntryIsSkippedAndNeverOverwritesTheTarget) {
    // The manifest names three files and the archive holds two of them.
    MakePackage(R"({"Assets":{"/a.txt":{},"/missing.txt":{},"/c.txt":{}}})",
                {{"a.txt", "A"}, {"c.txt", "C"}});
    WriteAll(Res() / "missing.txt", "kept");
    StartPackagedMain();
    ASSERT_TRUE(Pump([&] { return hotFixLoads == 1; }));
    EXPECT_EQ(ReadAll(Res() / "missing.txt"), "kept");
    EXPECT_EQ(ReadAll(Res() / "c.txt"), "C");
    // The counter skips the failed entry, so the percentage stops short of 100.
    EXPECT_EQ(ErrorsStartingWith("热更：isShow"), (std::vector<std::string>{CopyText(33), CopyText(66)}));
    EXPECT_TRUE(LogHas("missing.txt"));
    // The marker is written in spite of the skipped entry, so a later start finds it and does not
    // try that file again.
    EXPECT_TRUE(fs::exists(Res() / "CopyResEndFile.json"));
}

TEST_F(PackageCopyTest, MissingOrBrokenManifestStopsTheStart) {
    // The first text is JSON cut short; the empty one stands for a package that has no manifest
    // entry at all.
    for (const std::string& manifest : {std::string("{\"Assets\":[1,2]"), std::string()}) {
        SCOPED_TRACE(manifest);
        // Removes what an earlier round left, since a marker found here would end the copy before
        // the manifest is read.
        fs::remove_all(Res());
        if (manifest.empty())
            MakeZip(apk, {{"assets/res/other.txt", "x"}});
        else
            MakePackage(manifest, {});
        log->Clear();
        hotFixLoads = 0;
        Main* main = StartPackagedMain();
        // The condition never holds, so this simply runs frames up to the limit and gives a
        // wrongly continued start time to show itself.
        Pump([] { return false; }, 0.3);
        EXPECT_EQ(hotFixLoads, 0);
        EXPECT_TRUE(
            log->Contains("CopyFile_Android: the packaged manifest could not be read; start stopped"));
        // Without the marker the next start copies again, which is what lets a failed first start
        // be repeated.
        EXPECT_FALSE(fs::exists(Res() / "CopyResEndFile.json"));
        engine::Object::DestroyImmediate(main->gameObject()->transform()->Parent()->gameObject());
    }
}

// Calls the first-start copy directly. It reads the manifest from the top of the packaged folder
// and uses EndFile as its marker, unlike the copy of the res folder tested above.
TEST_F(MainTest, FirstStartCopyFollowsThePackagedManifestOnce) {
    WriteAll(root / "packaged" / "manifest.json",
             R"({"Assets":{"/x/one.txt":{},"/two.txt":{}},"Version":"1.2.3"})");
    WriteAll(root / "packaged" / "x" / "one.txt", "1");
    WriteAll(root / "packaged" / "two.txt", "2");
    WriteAll(root / "packaged" / "EndFile", "");
    auto* main = NewMain();
    const std::string dest = Res().string() + "/";
    bool done = false;
    // The coroutine reads main, dest and done through the lambda object, so the lambda has to stay
    // a named local that outlives both tasks; a temporary would be gone when the task resumes.
    auto run = [&]() -> engine::Task {
        co_await main->CopyFileFirst((root / "packaged").string(), dest);
        done = true;
    };
    main->StartTask(run(), "first copy");
    ASSERT_TRUE(Pump([&] { return done; }));
    EXPECT_EQ(ReadAll(Res() / "x" / "one.txt"), "1");
    EXPECT_EQ(ReadAll(Res() / "two.txt"), "2");
    EXPECT_TRUE(fs::exists(Res() / "EndFile"));
    // The manifest was also loaded into the shared state: of "1.2.3" the second number is 2.
    EXPECT_EQ(HotLoadManager::localManifest.GetSecondVersion(), 2);
    EXPECT_TRUE(log->Contains("sourceFileName:" + (root / "packaged" / "x/one.txt").string()));

    // Changed in the package after the first run; the second run finds EndFile and must leave the
    // copied "2" in place.
    WriteAll(root / "packaged" / "two.txt", "changed");
    done = false;
    main->StartTask(run(), "first copy again");
    ASSERT_TRUE(Pump([&] { return done; }));
    EXPECT_EQ(ReadAll(Res() / "two.txt"), "2");
}

} // namespace
} // namespace launcher::testing
