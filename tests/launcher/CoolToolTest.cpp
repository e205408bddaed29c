// File and download utilities, the packaged-resource copy and the start-screen logic.
#include "tests/launcher/LauncherFixture.h"

#include "engine/core/Screen.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "launcher/CoolTool.h"
#include "launcher/MainPopUp.h"
#include "launcher/StartScene.h"

namespace launcher::testing {
namespace {

using CoolFramework::CoolTool;

// Exercises the launcher's helpers on real temporary folders and a local server. Work that spans
// frames is started through StartTask, for which this empty Behaviour can serve as owner, or by
// adding a Main; Pump then steps frames until a flag or list filled by the task changes, and only
// then are results checked. The tests of Main's startup copy replace its static loadHotFixAssembly
// hook before adding Main, and take the call to it as the sign that the copy stage is over.
struct Host : engine::Behaviour {};

TEST_F(LauncherTest, FileReadWriteAndMd5) {
    const fs::path f = root / "f.txt";
    CoolTool::WriteFile("a much longer first text", f.string());
    // Shorter than the first text, so a write that did not truncate the file would leave the tail
    // of the old one behind.
    CoolTool::WriteFile("short", f.string());
    EXPECT_EQ(CoolTool::ReadFile(f.string()), "short");
    CoolTool::WriteFile("", f.string());
    EXPECT_EQ(fs::file_size(f), 0u);
    // This is the MD5 of empty input: an empty file still has a digest, unlike the missing file
    // further down.
    EXPECT_EQ(CoolTool::GetLocalFileMD5(f.string()), "d41d8cd98f00b204e9800998ecf8427e");
    // The three leading bytes are the UTF-8 byte order mark, which must not reach the JSON text.
    WriteAll(root / "bom.txt", "\xEF\xBB\xBF{\"version\":\"1.0.1\"}");
    EXPECT_EQ(CoolTool::ReadFileUTF8((root / "bom.txt").string(), CoolFramework::TextEncoding::UTF8),
              "{\"version\":\"1.0.1\"}");
    EXPECT_THROW(CoolTool::ReadFile((root / "none.txt").string()), CoolFramework::FileNotFoundError);
    // WriteFile does not create missing parent folders; it throws.
    EXPECT_THROW(CoolTool::WriteFile("x", (root / "no-dir" / "f.txt").string()), std::runtime_error);
    // A missing file gives an empty digest and a log line, not an exception, so callers have to
    // check for the empty string.
    EXPECT_EQ(CoolTool::GetLocalFileMD5((root / "none.txt").string()), "");
    EXPECT_TRUE(log->Contains("文件：" + (root / "none.txt").string() + "的md5生成失败"));
}

TEST_F(LauncherTest, CopyAllFileReplacesExistingFiles) {
    WriteAll(root / "src" / "a.txt", "new");
    // The target has no sub folder yet, so the copy has to create it.
    WriteAll(root / "src" / "sub" / "b.txt", "b");
    WriteAll(root / "dst" / "a.txt", "old");
    CoolTool::CopyAllFile((root / "src").string(), (root / "dst").string());
    EXPECT_EQ(ReadAll(root / "dst" / "a.txt"), "new");
    EXPECT_EQ(ReadAll(root / "dst" / "sub" / "b.txt"), "b");
    EXPECT_TRUE(log->Contains("拷贝" + (root / "src" / "a.txt").string()));
}

TEST_F(LauncherTest, DownLoadFileCallsBackOnceAndReplacesOnlyOnSuccess) {
    WriteAll(root / "target.bin", "keep me");
    WriteAll(root / "source.bin", "downloaded");
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    // Gets one entry for each callback, so a second call for the same download would show up as an
    // extra element.
    std::vector<bool> ends;
    // A plain local path is accepted as the source. This one does not exist, so the callback must
    // get true and the target must keep its old content.
    host->StartTask(CoolTool::DownLoadFile((root / "missing.bin").string(), (root / "target.bin").string(),
                                           [&](bool failed) { ends.push_back(failed); }, nullptr));
    ASSERT_TRUE(Pump([&] { return !ends.empty(); }, 10));
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(ReadAll(root / "target.bin"), "keep me");
    host->StartTask(CoolTool::DownLoadFile((root / "source.bin").string(), (root / "target.bin").string(),
                                           [&](bool failed) { ends.push_back(failed); }, nullptr));
    ASSERT_TRUE(Pump([&] { return ends.size() == 2; }, 10));
    EXPECT_EQ(ends[1], false);
    EXPECT_EQ(ReadAll(root / "target.bin"), "downloaded");

    std::vector<uint8_t> body;
    bool failed = false;
    // The server's folder has no such file, so this takes the HTTP failure path: the flag is true
    // and the status line is logged with the address.
    host->StartTask(CoolTool::GetUrlFile(
        fmt::format("http://127.0.0.1:{}/files/none.zip", server->Port()),
        [&](const std::vector<uint8_t>& b, bool f) { body = b, failed = f, ends.push_back(f); }));
    ASSERT_TRUE(Pump([&] { return ends.size() == 3; }, 10));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(log->Contains(fmt::format(
        "HTTP/1.1 404 Not Found ,无法获取的文件路径：http://127.0.0.1:{}/files/none.zip", server->Port())));
    // The overload without a callback returns its result at once and needs neither a host object
    // nor frames. On failure the optional is empty.
    const auto blocking = CoolTool::GetUrlFile((root / "source.bin").string());
    ASSERT_TRUE(blocking.has_value());
    EXPECT_EQ(std::string(blocking->begin(), blocking->end()), "downloaded");
    EXPECT_FALSE(CoolTool::GetUrlFile(fmt::format("http://127.0.0.1:{}/files/none.zip", server->Port())));
}

TEST_F(LauncherTest, DesktopCopySkipsACompletedCopyAndWritesTheMarkerLast) {
    WriteAll(root / "packaged" / "res" / "a.ab", "A");
    WriteAll(root / "packaged" / "res" / "sub" / "b.ab", "B");
    WriteAll(root / "packaged" / "res" / "CopyResEndFile.json", "{}");
    // An old file without the marker does not count as a finished copy, so it has to be
    // overwritten.
    WriteAll(Res() / "a.ab", "old");
    bool loadStarted = false;
    // Stands in for the last step of the startup chain. The co_return makes the lambda a
    // coroutine, and loadStarted is captured by reference, so it must outlive the Main that runs
    // it.
    Main::hooks().loadHotFixAssembly = [&](Main&) -> engine::Task {
        loadStarted = true;
        co_return;
    };
    auto* main = engine::GameObject::Create("Main")->AddComponent<Main>();
    ASSERT_TRUE(Pump([&] { return loadStarted; }, 5));
    EXPECT_EQ(ReadAll(Res() / "a.ab"), "A");
    EXPECT_EQ(ReadAll(Res() / "sub" / "b.ab"), "B");
    EXPECT_TRUE(fs::exists(Res() / "CopyResEndFile.json"));
    EXPECT_TRUE(log->Contains("创建存放临时文件夹：TempPath"));
    EXPECT_TRUE(fs::is_directory(Temp()));

    // Second start: the marker is there, nothing is copied.
    WriteAll(root / "packaged" / "res" / "a.ab", "changed");
    // The first Main goes before the flag is cleared, so only the second start can set it again.
    engine::Object::DestroyImmediate(main->gameObject());
    loadStarted = false;
    engine::GameObject::Create("Main")->AddComponent<Main>();
    ASSERT_TRUE(Pump([&] { return loadStarted; }, 5));
    // The package now says "changed"; the old "A" proves that the second start copied nothing.
    EXPECT_EQ(ReadAll(Res() / "a.ab"), "A");
    EXPECT_TRUE(log->Contains("CopyFile_Editor:终止文件存在"));
}

// The package form: a zip holding assets/res/..., read through "jar:file://".
void MakePackage(const fs::path& apk, const std::string& manifest,
                 std::vector<std::pair<std::string, std::string>> files) {
    // The manifest goes in first and the end marker last. Names given in files must already carry
    // the assets/res/ prefix, as it is not added here.
    files.insert(files.begin(), {"assets/res/manifest.json", manifest});
    files.push_back({"assets/res/CopyResEndFile.json", "{}"});
    MakeZip(apk, std::move(files));
}

TEST_F(LauncherTest, PackageCopyFollowsTheManifestWithProgress) {
    struct Case {
        std::string manifest;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> progress;
    };
    const std::string pad(23, ' ');
    // Percentages are cut, not rounded: with three assets the second step is 200 / 3 = 66.6, shown
    // as 66%. An empty asset list must finish without a progress line.
    const Case cases[] = {
        {R"({"Assets":{"/a.ab":{},"/d/b.ab":{},"/c.ab":{}}})",
         {{"assets/res/a.ab", "A"}, {"assets/res/d/b.ab", "B"}, {"assets/res/c.ab", "C"}},
         {"资源预加载中,过程不消耗流量" + pad + "33%", "资源预加载中,过程不消耗流量" + pad + "66%",
          "资源预加载中,过程不消耗流量" + pad + "100%"}},
        {R"({"Assets":{}})", {}, {}},
    };
    Main::usePackageArchive = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        // The marker from the previous round would make this one skip its copy, and old log lines
        // would be counted as its progress, so both are cleared.
        fs::remove_all(Res());
        log->Clear();
        // The archive is written to the path that the fixture configured as the data path.
        MakePackage(root / "data", c.manifest, c.files);
        bool loadStarted = false;
        // Set again in each round because loadStarted is local to the loop body.
        Main::hooks().loadHotFixAssembly = [&](Main&) -> engine::Task {
            loadStarted = true;
            co_return;
        };
        auto* main = engine::GameObject::Create("Main")->AddComponent<Main>();
        ASSERT_TRUE(Pump([&] { return loadStarted; }, 10));
        std::vector<std::string> progress;
        // Progress is read back from the log, where these lines are written at Error level; other
        // errors are left out by their prefix.
        for (const auto& line : log->Texts(engine::LogLevel::Error))
            if (line.rfind("热更：isShow：True，Msg：", 0) == 0)
                progress.push_back(line.substr(std::string("热更：isShow：True，Msg：").size()));
        EXPECT_EQ(progress, c.progress);
        // Dropping the prefix gives the target path: assets/res/d/b.ab must land in d/b.ab under
        // the resource folder.
        for (const auto& [name, data] : c.files)
            EXPECT_EQ(ReadAll(Res() / name.substr(strlen("assets/res/"))), data);
        EXPECT_TRUE(fs::exists(Res() / "manifest.json"));
        EXPECT_TRUE(fs::exists(Res() / "CopyResEndFile.json"));
        EXPECT_TRUE(log->Contains("CopyFile_Android:复制终止文件结束"));
        // Main is destroyed while the flag captured by its hook still exists.
        engine::Object::DestroyImmediate(main->gameObject());
    }
}

TEST_F(LauncherTest, FailedPackageReadWritesNothingOverTheTarget) {
    // The manifest lists gone.ab but the archive does not hold it, so reading that entry fails in
    // the middle of the copy.
    MakePackage(root / "data", R"({"Assets":{"/a.ab":{},"/gone.ab":{}}})", {{"assets/res/a.ab", "A"}});
    WriteAll(Res() / "gone.ab", "previous");
    Main::usePackageArchive = true;
    bool loadStarted = false;
    Main::hooks().loadHotFixAssembly = [&](Main&) -> engine::Task {
        loadStarted = true;
        co_return;
    };
    engine::GameObject::Create("Main")->AddComponent<Main>();
    // One unreadable file does not stop the startup chain: the hook is still reached, and a.ab is
    // still copied.
    ASSERT_TRUE(Pump([&] { return loadStarted; }, 10));
    EXPECT_EQ(ReadAll(Res() / "gone.ab"), "previous");
    EXPECT_EQ(ReadAll(Res() / "a.ab"), "A");
}

TEST_F(LauncherTest, FirstStartCopyIsGuardedByEndFile) {
    WriteAll(root / "packaged" / "manifest.json", R"({"Assets":{"/x.ab":{}}})");
    WriteAll(root / "packaged" / "x.ab", "X");
    WriteAll(root / "packaged" / "EndFile", "");
    auto* host = engine::GameObject::Create("host")->AddComponent<Main>();
    // This marker belongs to the other copy. CopyFileFirst goes by EndFile, which the target does
    // not have yet, so it still has work to do.
    WriteAll(Res() / "CopyResEndFile.json", "{}");
    bool done = false;
    // The lambda captures nothing on purpose: its closure is a temporary that dies after this
    // statement, while parameters are copied into the coroutine frame and live as long as the
    // task. The flag is passed as a pointer to a local that outlasts the Pump below.
    host->StartTask([](Main* m, std::string src, std::string dst, bool* flag) -> engine::Task {
        co_await m->CopyFileFirst(src, dst);
        *flag = true;
    }(host, (root / "packaged").string(), Res().string() + "/", &done));
    ASSERT_TRUE(Pump([&] { return done; }, 10));
    EXPECT_EQ(ReadAll(Res() / "x.ab"), "X");
    EXPECT_TRUE(fs::exists(Res() / "EndFile"));
    EXPECT_TRUE(log->Contains("sourceFileName:" + (root / "packaged" / "x.ab").string()));
    // The copy also leaves the manifest it read in the static localManifest, here with its single
    // asset.
    EXPECT_EQ(CoolFramework::HotLoadManager::localManifest.Assets.size(), 1u);
}

TEST_F(LauncherTest, StartScreenFitPopupProgressAndPause) {
    struct Fit {
        int w, h;
        float scale;
    };
    // The scale compares the screen's height-to-width ratio with that of 720x1280: 2400 / 1080 =
    // 2.222 against 1.778 gives 1.25. For 1536x2048 the quotient would be 0.75, but the expected
    // scale stays at 1.
    for (const Fit& f : {Fit{1080, 2400, 1.25f}, Fit{1080, 1920, 1.0f}, Fit{1536, 2048, 1.0f}}) {
        engine::Screen::SetSize(f.w, f.h);
        Main* main = BuildStartScene();
        main->FitStartScreen();
        EXPECT_FLOAT_EQ(main->startBack->transform()->LocalScale().x, f.scale) << f.w << "x" << f.h;
        // Visible height in layout units. At scale 1.25 it is 1600, which puts the top panel at
        // 800 - 60 = 740; at scale 1 it is 580.
        const float H = 1280 * f.scale;
        EXPECT_FLOAT_EQ(main->topPanel->transform()->LocalPosition().y, H * 0.5f - 60);
        // Destroys the parent as well, so that the next size starts from a newly built scene.
        engine::Object::DestroyImmediate(main->transform()->Parent()->gameObject());
    }
    engine::Screen::SetSize(720, 1280);

    Main* main = BuildStartScene();
    // Different factors on x and y show that the axes are not mixed up.
    main->transform()->Parent()->SetLocalScale({0.5f, 0.25f, 1});
    EXPECT_FLOAT_EQ(main->GetUIRootScale().x, 0.5f);
    EXPECT_FLOAT_EQ(main->GetUIRootScale().y, 0.25f);
    main->showPopUp("无按钮", false);
    EXPECT_TRUE(main->PopUpGo->ActiveSelf());
    EXPECT_FALSE(main->PopUpBtn->ActiveSelf());
    EXPECT_EQ(main->PopUpLabel->Text(), "无按钮");
    main->showPopUp("有按钮", true);
    EXPECT_TRUE(main->PopUpBtn->ActiveSelf());
    // Closing hides the popup and also empties the label, so the next message does not start with
    // old text.
    main->onClosePopUp(main->PopUpBtn.Get());
    EXPECT_FALSE(main->PopUpGo->ActiveSelf());
    EXPECT_EQ(main->PopUpLabel->Text(), "");

    log->Clear();
    main->ShowProgressBar(true, "x", 0.4f);
    EXPECT_TRUE(main->Progress->ActiveSelf());
    EXPECT_FLOAT_EQ(main->ProgressBar->FillAmount(), 0.4f);
    EXPECT_EQ(main->ProgressText->Text(), "x");
    main->ShowProgressBar(false, "y", 0.9f);
    EXPECT_FALSE(main->Progress->ActiveSelf());
    // Only the call that shows the bar writes a log line; hiding it writes none.
    EXPECT_EQ(log->Texts(), std::vector<std::string>{"热更：isShow：True，Msg：x"});

    main->OnApplicationPause(true); // unset: nothing
    std::vector<bool> seen;
    main->onApplicationPause = [&](bool p) { seen.push_back(p); };
    main->OnApplicationPause(true);
    main->OnApplicationPause(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(LauncherTest, MainPopUpButtonDestroysThePopup) {
    auto* go = engine::GameObject::Create("popup");
    auto* popup = go->AddComponent<CoolFramework::MainPopUp>();
    auto* btn = engine::GameObject::Create("btn", go->transform());
    // The button and label are assigned before InitPopData, which writes to both.
    popup->popUpBtn = btn;
    popup->popUpLabel = engine::GameObject::Create("label", go->transform())->AddComponent<engine::UILabel>();
    popup->InitPopData("提示", false);
    EXPECT_FALSE(btn->ActiveSelf());
    EXPECT_EQ(popup->popUpLabel->Text(), "提示");
    // Lets the popup go through a frame before the click, so that first-frame setup is behind it.
    Frame();
    // The reference turns false once the object is destroyed, which the raw pointer cannot tell.
    engine::Ref<engine::GameObject> alive(go);
    engine::UIEventListener::Get(btn)->onClick(btn);
    // The result is checked after a further frame, so a destroy that is put off to the end of the
    // frame has taken effect.
    Frame();
    EXPECT_FALSE(alive);
}

} // namespace
} // namespace launcher::testing
