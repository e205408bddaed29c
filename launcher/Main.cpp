#include "launcher/Main.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/mono/Runtime.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UISprite.h"
#include "hotfix/HotFixHost.h"
#include "launcher/update/CoolTool.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "launcher/update/PatchArchive.h"
#include "launcher/update/PatchSignature.h"
#include "livevideo/ZegoUtils.h"
#include "ui/AnimationEventUI.h"
#include "ui/CommonObjectPool.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

namespace fs = std::filesystem;
using CoolFramework::CoolTool;
using CoolFramework::HotLoadManager;
namespace PatchSignature = CoolFramework::PatchSignature;

namespace {

bool IsWebAddress(const std::string& url) {
    auto startsWith = [&url](const char* prefix) {
        const size_t n = std::strlen(prefix);
        if (url.size() <= n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// Once the packaged copy is in place: its hot-fix assembly is one the client may load.
// false (logged) when the record cannot be written; the copy then counts as unfinished.
bool TrustPackagedAssembly(const std::string& root) {
    std::string folder = root;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string assembly = folder + HotLoadManager::dllName;
    std::error_code ec;
    if (!fs::is_regular_file(assembly, ec))
        return true;
    try {
        PatchSignature::TrustAssembly(folder, HotLoadManager::dllName,
                                      PatchSignature::ArchiveDigest(assembly));
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return false;
    }
}

// A single ranged request is cut after this many bytes and continued with a new range.
constexpr uint64_t kRequestCut = 10240000;
// The next request's HEAD goes out this many bytes before the cut, so its answer is
// usually in when the cut comes and the next GET starts right there.
constexpr uint64_t kHeadLead = 2048000;
// Bytes a request may take past the cut while that HEAD is still on the wire; past them
// it waits for the answer.
constexpr uint64_t kCutSlack = 2048000;

void SetText(const engine::Ref<engine::UILabel>& label, const std::string& text) {
    if (auto* l = label.Get())
        l->SetText(text);
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (auto* g = go.Get())
        g->SetActive(active);
}

int64_t UnixNow() {
    return engine::Time::UnixTimeMs() / 1000;
}

float Realtime() {
    return static_cast<float>(engine::Time::RealtimeSinceStartup());
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// The archive name from the server must stay inside the download directory.
bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// A manifest key: "/" followed by a relative path of plain components.
bool ManifestKeyPath(const std::string& key, std::string& relative) {
    if (key.size() < 2 || key[0] != '/')
        return false;
    relative = key.substr(1);
    if (relative[0] == '/' || relative.find('\\') != std::string::npos)
        return false;
    for (const auto& part : fs::path(relative))
        if (part == "..")
            return false;
    return true;
}

// Writes beside the target and renames, so a failed write never leaves a cut file.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const fs::path target(path);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path());
    const std::string temp = path + ".copy-tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp);
            throw std::runtime_error("cannot write " + path);
        }
    }
    fs::rename(temp, target);
}

} // namespace

Main::~Main() {
    // A destroyed start scene must not leave a dangling instance or handler behind.
    if (m_bound)
        UnbindFromSubsystems();
    if (instance == this)
        instance = nullptr;
}

// Popup and progress ------------------------------------------------------------

void Main::showPopUp(const std::string& msg, bool needBtn) {
    SetActive(PopUpGo, true);
    SetText(PopUpLabel, msg);
    SetActive(PopUpBtn, needBtn);
}

void Main::onClosePopUp(engine::GameObject*) {
    SetActive(PopUpGo, false);
    SetText(PopUpLabel, "");
}

void Main::ShowProgressBar(bool isShow, const std::string& showString, float value) {
    if (!isShow) {
        SetActive(Progress, false);
        return;
    }
    engine::Log::Error(fmt::format("热更：isShow：{0}，Msg：{1}", "True", showString));
    SetActive(Progress, true);
    if (auto* bar = ProgressBar.Get())
        bar->SetFillAmount(value);
    SetText(ProgressText, showString);
}

engine::Vector2 Main::GetUIRootScale() const {
    engine::Transform* parent = gameObject() ? gameObject()->transform()->Parent() : nullptr;
    if (!parent)
        return {1, 1};
    const engine::Vector3 s = parent->LocalScale();
    return {s.x, s.y};
}

void Main::waitStart() {
    StartHotFixLoad();
}

void Main::FitStartScreen() {
    const float r =
        static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
    const float H = r < 0.5625f ? 720.0f / r : 1280.0f;
    if (auto* back = startBack.Get())
        back->transform()->SetLocalScale({H / 1280.0f, H / 1280.0f, 1});
    if (auto* top = topPanel.Get()) {
        auto* panel = top->GetComponent<engine::UIPanel>();
        const float h = panel ? panel->BaseClipRegion().w : 0.0f;
        const engine::Vector3 pos = top->transform()->LocalPosition();
        top->transform()->SetLocalPosition({pos.x, H * 0.5f - h * 0.5f, 0});
    }
}

// Lifecycle ---------------------------------------------------------------------

void Main::Start() {
    SetActive(PopUpGo, false);
    if (auto* btn = PopUpBtn.Get())
        engine::UIEventListener::Get(btn)->onClick = [this](engine::GameObject* go) { onClosePopUp(go); };
    CommonObjectPool::PoolDic.clear();
    auto shader = engine::Shader::Find("Custom/MaskGray2");
    if (!shader)
        shader = engine::Shader::Find("Hidden/Error");
    if (shader)
        matGray = std::make_shared<engine::Material>(shader, "matGray");
    SetActive(Progress, false);
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
    instance = this;
    BindToSubsystems();
    if (DataManager::UseLocalRes)
        LogGameServer();
    FitStartScreen();
    HotLoadManager::Init();
    std::error_code ec;
    if (!fs::exists(HotLoadManager::TempPath, ec)) {
        fs::create_directories(HotLoadManager::TempPath, ec);
        engine::Log::Info("创建存放临时文件夹：TempPath");
    }
    StartTask(CopyFile("res"), "CopyFile");
}

void Main::Update() {
    Watchdog();
}

void Main::OnApplicationPause(bool paused) {
    if (onApplicationPause)
        onApplicationPause(paused);
}

void Main::OnApplicationQuit() {
    CoolFramework::ZegoUtils::DestroyEngine();
}

void Main::Awake() {
    RegisterAccountCallbacks();
}

void Main::BindToSubsystems() {
    m_bound = true;
    HandDownSettings();
    // The pool creates, parks and releases through this Main's loader and pool node.
    CommonObjectPool::SetHost({
        .CreateGO = [this](const std::string& address, engine::Transform* parent,
                           engine::Vector3 at) { return CreateGO(address, parent, at.x, at.y, at.z); },
        .ObjectPool = [this] { return ObjectPool.Get(); },
        .ReleaseResLoader = [this] { ReleaseResLoader(); },
    });
    CoolFramework::AnimationEventUI::SetRootHandler(
        [this](const std::string& text) { onAnimationEventHandler(text); });
    HotFixHost::SetMain(this);
}

void Main::UnbindFromSubsystems() {
    m_bound = false;
    CommonObjectPool::SetHost({});
    CoolFramework::AnimationEventUI::SetRootHandler(nullptr);
    if (HotFixHost::Root() == this)
        HotFixHost::SetMain(nullptr);
}

void Main::LogGameServer() {
    if (DataManager::endpoints().gameServerHost.empty())
        return;
    engine::Log::Info("game server: " + DataManager::WebSocketUrl());
}

bool Main::ReadLocalVersion() {
    std::error_code ec;
    if (!fs::exists(HotLoadManager::versionPath, ec))
        return true;
    try {
        HotLoadManager::LocalVersion = CoolFramework::VersionConfig::FromJson(
            CoolTool::ReadFile(HotLoadManager::versionPath, CoolFramework::TextEncoding::UTF8));
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("{}: {}", HotLoadManager::versionPath, e.what()));
        return false;
    }
    return true;
}

void Main::StartHotFixLoad() {
    if (hotFixLoadOverride) {
        StartTask(hotFixLoadOverride(*this), "LoadHotFixAssembly");
        return;
    }
    if (engine::mono::Runtime::IsInitialized()) {
        StartTask(LoadHotFixAssembly(), "LoadHotFixAssembly");
        return;
    }
    StartTask(LauncherLoadStep(), "LoadHotFixAssembly");
}

engine::Task Main::LauncherLoadStep() {
    if (UpdateChainRunning()) {
        engine::Log::Error("the update is already running; this start is ignored");
        co_return;
    }
    const auto chain = std::make_shared<char>();
    m_updateChain = chain;
    HotLoadManager::Init();
    bool completed = false;
    if (const std::string error = CoolFramework::PatchArchive::Recover(HotLoadManager::localPath, &completed);
        !error.empty()) {
        engine::Log::Error("Zip--解压失败：an earlier unpack cannot be completed: " + error);
        co_return;
    }
    if (completed)
        engine::Log::Info("Zip--an unpack cut short by an earlier run was completed");
    if (!ReadLocalVersion())
        co_return;
    SetText(localVerLabel, "Ver " + HotLoadManager::LocalVersion.version);
    SetText(banbenLab, "App " + DataManager::ApkVersion());
    if (DataManager::UseLocalRes) {
        engine::Log::Error("hot-fix runtime not installed: the development load stops here");
        co_return;
    }
    co_await CopyFileFirst(engine::Paths::PackagedPath(), HotLoadManager::localPath);
    StartTask(VersionUpdateRequest(true), "VersionUpdateRequest");
}

// Packaged-resource copy --------------------------------------------------------

engine::Task Main::CopyFile(std::string folder) {
    if (DataManager::UseLocalRes) {
        StartHotFixLoad();
        co_return;
    }
    if (usePackageArchive) {
        m_copyTotal = -1;
        co_await CopyFile_Android("jar:file://" + engine::Paths::DataPath() + "!/assets/" + folder,
                                  HotLoadManager::localPath);
        if (m_copyTotal < 0) {
            engine::Log::Error("CopyFile_Android: the packaged manifest could not be read; start stopped");
            co_return;
        }
    } else if (!CopyAllFile(engine::Paths::PackagedPath() + "/" + folder, HotLoadManager::localPath)) {
        co_return;
    }
    StartHotFixLoad();
}

engine::Task Main::CopyFile_Android(std::string sources, std::string dest) {
    std::error_code ec;
    if (fs::exists(Join(dest, "CopyResEndFile.json"), ec)) {
        engine::Log::Error("CopyFile_Android:终止文件存在");
        m_copyTotal = 0;
        co_return;
    }
    fs::create_directories(dest, ec);
    const std::string manifestTarget = Join(dest, "manifest.json");
    co_await CopyFileWww(Join(sources, "manifest.json"), manifestTarget, nullptr);
    engine::Log::Info("CopyFile_Android清单目标路径:" + manifestTarget);
    CoolFramework::Manifest manifest;
    std::string text;
    try {
        text = CoolTool::ReadFile(manifestTarget, CoolFramework::TextEncoding::UTF8);
        manifest = CoolFramework::Manifest::FromJson(text);
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("{}: {}", manifestTarget, e.what()));
        co_return;
    }
    engine::Log::Info("CopyFile_Android清单文件:" + text);
    m_copied = 0;
    m_copyTotal = static_cast<int>(manifest.Assets.size());
    for (const auto& [key, data] : manifest.Assets) {
        std::string relative;
        if (!ManifestKeyPath(key, relative)) {
            engine::Log::Error(
                fmt::format("manifest.json: entry \"{}\" is not a path below the folder; skipped", key));
            continue;
        }
        co_await CopyFileWww(Join(sources, relative), Join(dest, relative), [this] { OnCopyProgress(); });
    }
    engine::Log::Info(fmt::format("CopyFile_Android文件数量{}", m_copyTotal));
    if (!TrustPackagedAssembly(dest))
        co_return;
    engine::Log::Info("CopyFile_Android复制终止文件" + Join(sources, "CopyResEndFile.json"));
    co_await CopyFileWww(Join(sources, "CopyResEndFile.json"), Join(dest, "CopyResEndFile.json"), nullptr);
    engine::Log::Info("CopyFile_Android:复制终止文件结束");
}

void Main::OnCopyProgress() {
    ++m_copied;
    const float fraction = static_cast<float>(m_copied) / static_cast<float>(m_copyTotal);
    const int percent = static_cast<int>(fraction * 100);
    ShowProgressBar(true, fmt::format("资源预加载中,过程不消耗流量{}{}%", std::string(23, ' '), percent),
                    fraction);
}

bool Main::CopyAllFile(const std::string& sources, const std::string& dest) {
    std::error_code ec;
    if (fs::exists(Join(dest, "CopyResEndFile.json"), ec)) {
        engine::Log::Error("CopyFile_Editor:终止文件存在");
        return true;
    }
    try {
        fs::create_directories(dest);
        std::optional<fs::path> marker;
        for (const auto& entry : fs::directory_iterator(sources)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory()) {
                if (!CopyAllFile(entry.path().string(), Join(dest, name)))
                    return false;
            } else if (name == "CopyResEndFile.json") {
                marker = entry.path(); // last, so an interrupted copy is not taken as complete
            } else {
                fs::copy_file(entry.path(), Join(dest, name), fs::copy_options::overwrite_existing);
            }
        }
        if (marker) {
            if (!TrustPackagedAssembly(dest))
                return false;
            fs::copy_file(*marker, Join(dest, "CopyResEndFile.json"), fs::copy_options::overwrite_existing);
        }
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return false;
    }
}

engine::Task Main::CopyFileFirst(std::string sources, std::string dest) {
    std::error_code ec;
    if (fs::exists(dest + "EndFile", ec))
        co_return;
    fs::create_directories(dest, ec);
    const std::string manifestSource = Join(sources, HotLoadManager::manifestName);
    if (!fs::is_regular_file(manifestSource, ec))
        co_return;
    const std::string manifestTarget = Join(dest, HotLoadManager::manifestName);
    co_await CopyFileWww(manifestSource, manifestTarget, nullptr);
    try {
        HotLoadManager::localManifest = CoolFramework::Manifest::FromJson(
            CoolTool::ReadFile(manifestTarget, CoolFramework::TextEncoding::UTF8));
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("{}: {}", manifestTarget, e.what()));
        co_return;
    }
    int copied = 0;
    // The loop waits between files: walk a copy, not the shared record.
    const auto assets = HotLoadManager::localManifest.Assets;
    for (const auto& [key, data] : assets) {
        std::string relative;
        if (!ManifestKeyPath(key, relative)) {
            engine::Log::Error(
                fmt::format("manifest.json: entry \"{}\" is not a path below the folder; skipped", key));
            continue;
        }
        const std::string source = Join(sources, relative);
        engine::Log::Info("sourceFileName:" + source);
        co_await CopyFileWww(source, Join(dest, relative), [&copied] { ++copied; });
    }
    co_await CopyFileWww(Join(sources, "EndFile"), dest + "EndFile", nullptr);
}

engine::Task Main::CopyFileWww(std::string filePath, std::string destPath, std::function<void()> endAction) {
    auto request = engine::WebRequest::Get(filePath)->Send();
    co_await engine::WaitFor(request);
    try {
        // A failed read must not put an empty or error body over the target.
        if (request->Result() != engine::WebRequestResult::Success)
            throw std::runtime_error(fmt::format("{}: {}", filePath, request->Error()));
        WriteBytes(destPath, request->Data());
        engine::Log::Info("复制成功:" + destPath);
        if (endAction)
            endAction();
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
    }
    request.reset();
}

// Patch check and download --------------------------------------------------------

engine::Task Main::VersionUpdateRequest(bool isInit) {
    const auto chain = m_updateChain.lock();
    if (!ReadLocalVersion())
        co_return;
    const std::string address = HotLoadManager::GetPatchesUrl(HotLoadManager::LocalVersion.version);
    engine::Log::Info("热更请求地址：" + address);
    auto request = engine::WebRequest::Get(address)->Send();
    co_await engine::WaitFor(request);
    const std::string text = request->Text();
    if (request->Result() != engine::WebRequestResult::Success) {
        engine::Log::Error(fmt::format("热更请求失败：{} ({})", request->Error(), address));
        co_return;
    }
    CoolFramework::PatchFile reply;
    try {
        reply = CoolFramework::PatchFile::FromJson(text);
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("热更应答无效：{}", e.what()));
        co_return;
    }
    if (reply.code == 0) {
        // Addresses from the server are web addresses; local and packaged forms are only
        // for addresses the client builds itself.
        for (const auto& d : reply.data)
            if (!IsWebAddress(d.url)) {
                engine::Log::Error(fmt::format(
                    "热更应答无效：patch {}: url \"{}\" is not an http or https address", d.version, d.url));
                co_return;
            }
        // Only patches newer than the local version apply; an older or equal one would
        // be fetched again and again, or go over a newer version.
        std::vector<CoolFramework::PatchData> newer;
        for (const auto& d : reply.data) {
            bool isNewer = false;
            try {
                isNewer = HotLoadManager::IsLoadHot(d.version, HotLoadManager::LocalVersion.version);
            } catch (const std::exception& e) {
                engine::Log::Error(fmt::format("热更应答无效：{}", e.what()));
                co_return;
            }
            if (isNewer)
                newer.push_back(d);
            else
                engine::Log::Error(fmt::format("patch {} is not newer than the local version {}; skipped",
                                               d.version, HotLoadManager::LocalVersion.version));
        }
        reply.data = std::move(newer);
    }
    HotLoadManager::urlPatchFile = reply;
    if (reply.code != 0) {
        engine::Log::Error("热更错误应答：" + reply.desc);
        showPopUp(reply.desc, false);
        co_return;
    }
    engine::Log::Info("热更应答：" + text);
    ShowProgressBar(false, "", 0);
    if (reply.data.empty()) {
        // What is left in tempPath belongs to an applied or an unlisted version.
        DeletePatchFile(HotLoadManager::TempPath);
        HandOver();
        co_return;
    }
    std::error_code ec;
    if (fs::exists(HotLoadManager::TempVersionPath, ec)) {
        try {
            HotLoadManager::TempVersion = CoolFramework::VersionConfig::FromJson(
                CoolTool::ReadFile(HotLoadManager::TempVersionPath, CoolFramework::TextEncoding::UTF8));
        } catch (const std::exception& e) {
            // An unreadable record cannot vouch for the archive beside it.
            engine::Log::Error(fmt::format("{}: {}; starting the download afresh",
                                           HotLoadManager::TempVersionPath, e.what()));
            HotLoadManager::TempVersion = CoolFramework::VersionConfig();
        }
    }
    setVer();
    if (auto* bar = progressBar.Get())
        bar->SetValue(0);
    SetText(progressLabel, fmt::format("({}%)", 0));
    HotLoadManager::CurIdex += 1;

    const auto& first = reply.data[0];
    // Only a record of this very version can be resumed: one of an older (applied) or
    // another (no longer listed) version starts afresh. The versions were checked above.
    const bool fresh = HotLoadManager::TempVersion.version != first.version;
    if (fresh) {
        DeletePatchFile(HotLoadManager::TempPath);
        HotLoadManager::TempVersion.version = first.version;
        try {
            SaveTempVersion();
        } catch (const std::exception& e) {
            engine::Log::Error(e.what());
            co_return;
        }
        if (isInit) {
            for (const auto& d : reply.data)
                HotLoadManager::Size += d.size;
            HotLoadManager::Count = static_cast<int32_t>(reply.data.size());
        }
    }
    StartTask(DownLoadZip(!fresh), "DownLoadZip");
}

void Main::setVer() {
    std::string line = "App " + DataManager::ApkVersion();
    if (!DataManager::UseLocalRes && !HotLoadManager::urlPatchFile.data.empty())
        line += " Local v" + HotLoadManager::LocalVersion.version + " Remote v" +
                HotLoadManager::urlPatchFile.data[0].version;
    SetText(banbenLab, line);
}

void Main::SaveTempVersion() {
    CoolTool::WriteFile(HotLoadManager::TempVersion.ToJson(), HotLoadManager::TempVersionPath);
}

void Main::DeletePatchFile(const std::string& directory) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory, ec))
        fs::remove_all(entry.path(), ec);
}

engine::Task Main::DownLoadZip(bool isBreakpoint) {
    const auto chain = m_updateChain.lock();
    const auto& data = HotLoadManager::urlPatchFile.data;
    if (data.empty())
        co_return;
    SetActive(loadingUI, true);
    const std::string source = data[0].url;
    const std::string file = data[0].file;
    if (!PlainFileName(file)) {
        engine::Log::Error(fmt::format("补丁文件名无效：\"{}\" is not a plain file name", file));
        co_return;
    }
    const std::string archive = HotLoadManager::TempPath + file;
    t = Realtime();
    if (isBreakpoint) {
        HotLoadManager::Size = 0;
        for (const auto& d : data)
            HotLoadManager::Size += d.size;
        HotLoadManager::Count = static_cast<int32_t>(data.size());
    }
    try {
        StartAttempt(source, archive, false, isBreakpoint);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("*****:") + e.what());
    }
    co_await engine::WaitSeconds(1);
    SetActive(videoMask, false);
}

void Main::StartAttempt(std::string loadPath, std::string savePath, bool isTimeout, bool isBreakpoint) {
    m_attempt.Stop();
    m_attempt = StartTask(BreakpointResume(std::move(loadPath), std::move(savePath), isTimeout, isBreakpoint),
                          "BreakpointResume");
}

engine::Task Main::BreakpointResume(std::string loadPath, std::string savePath, bool isTimeout,
                                    bool isBreakpoint) {
    const auto chain = m_updateChain.lock();
    // The network thread sends each request's HEAD and ranged GET, cuts a partial answer
    // after kRequestCut bytes and goes on with the next request at once; this task logs
    // and shows each request as it sees it, every frame.
    auto download = engine::RangedDownload::Start(
        loadPath, savePath, {.cut = kRequestCut, .slack = kCutSlack, .lead = kHeadLead});
    Request = download;
    size_t shown = 0; // requests already logged
    uint64_t lastBytes = 0;
    const auto showNewRequests = [&] {
        for (const size_t count = download->Observe().requests; shown < count; ++shown) {
            const auto request = download->RequestAt(shown);
            m_headRetryDelay = 0;
            engine::Log::Info(fmt::format("Zip--BreakpointResume:获取大小{}", request.total));
            if (shown == 0 && isBreakpoint)
                HotLoadManager::StartDownSize = request.have;
            engine::Log::Info(
                fmt::format("正在下载补丁{}/{}", HotLoadManager::CurIdex, HotLoadManager::Count));
            SetText(inPregressLab,
                    fmt::format("正在下载({}/{})", HotLoadManager::CurIdex, HotLoadManager::Count));
            if (request.sent) {
                _waitTime = 30;
                _downTime = UnixNow();
            }
        }
    };
    while (!download->IsDone()) {
        showNewRequests();
        const auto seen = download->Observe();
        if (seen.requests > 0 && seen.latest.sent) {
            const uint64_t got = seen.bytes;
            const uint64_t have = seen.latest.have;
            const uint64_t total = seen.latest.total;
            const double done = static_cast<double>(got + have);
            SetText(desLabel,
                    fmt::format("{:.2f}M/{:.2f}M",
                                static_cast<float>((HotLoadManager::CurSize + got + have) / 1048576.0),
                                static_cast<float>(HotLoadManager::Size / 1048576.0)));
            if (auto* bar = progressBar.Get())
                bar->SetValue(static_cast<float>(done / static_cast<double>(total)));
            SetText(progressLabel, fmt::format("({:.2f}%)", static_cast<float>(done / total * 100 + 0.01)));
            const double elapsed = Realtime() - t;
            SetText(speed, fmt::format("{:.2f}MB/S",
                                       static_cast<float>(elapsed > 0 ? done / elapsed / 1024 / 1024 : 0.0)));
        }
        // The watchdog measures time since the last byte arrived.
        if (seen.allBytes != lastBytes) {
            _downTime = UnixNow();
            lastBytes = seen.allBytes;
        }
        co_await engine::NextFrame();
    }
    showNewRequests();
    if (Request == download)
        Request.reset();

    using Stop = engine::RangedDownload::StopReason;
    switch (download->Stop()) {
    case Stop::HeadFailed: {
        // Tried again after a delay that doubles from 1 s to 30 s, one line per try.
        m_headRetryDelay = m_headRetryDelay <= 0 ? 1 : std::min(m_headRetryDelay * 2, 30);
        engine::Log::Error(fmt::format("Zip--BreakpointResume:获取不到资源文件:{}; next try in {} s",
                                       download->Error(), m_headRetryDelay));
        // A HEAD after a cut belongs to an attempt the cut started, never the watchdog.
        if (!isTimeout || shown > 0) {
            co_await engine::WaitSeconds(static_cast<float>(m_headRetryDelay));
            StartAttempt(loadPath, savePath, false, false);
        }
        co_return;
    }
    case Stop::NoLength:
        // Without a size the archive cannot be checked; the watchdog tries again later.
        engine::Log::Error(
            "Zip--BreakpointResume:获取大小失败: the HEAD answer has no usable Content-Length: " + loadPath);
        if (_downTime <= 0)
            _downTime = UnixNow();
        co_return;
    case Stop::FileError:
        engine::Log::Error("Zip--BreakpointResume:下载失败" + download->Error());
        if (_downTime <= 0)
            _downTime = UnixNow();
        co_return;
    case Stop::GetEnded:
        if (download->Result() == engine::WebRequestResult::ProtocolError)
            engine::Log::Error(download->Error() + "result:" +
                               engine::WebRequestResultName(download->Result()) + "---- ,无法下载远程文件");
        else if (download->Result() != engine::WebRequestResult::Success)
            engine::Log::Error("Zip--BreakpointResume:下载失败" + download->Error());
        if (download->Result() != engine::WebRequestResult::Success)
            co_return;
        break;
    case Stop::Complete:
        break;
    case Stop::Running:
    case Stop::Aborted:
        co_return;
    }

    const uint64_t total = download->RequestAt(shown - 1).total;
    SetText(inPregressLab, "资源加载中...");
    SetText(progressLabel, fmt::format("({}%)", 100));
    HotLoadManager::CurSize += total;
    _downTime = 0;
    engine::Log::Info("Zip--BreakpointResume:下载成功" + savePath);
    const float elapsed = Realtime() - t;
    engine::Log::Info(fmt::format("Zip--BreakpointResume:下载耗时{}", elapsed));
    StartTask(Report(static_cast<int64_t>(elapsed + 0.5f)), "Report");
    HotLoadManager::StartDownSize = 0;
    if (DataManager::patchPublicKey.empty()) {
        static bool told = false;
        if (!std::exchange(told, true))
            engine::Log::Info("patches are not verified: the build setting patchPublicKey is not set");
        StartTask(UnZip(savePath, HotLoadManager::localPath), "UnZip");
    } else {
        const auto& data = HotLoadManager::urlPatchFile.data;
        StartTask(VerifyPatch(loadPath, savePath, data.empty() ? std::string() : data[0].version),
                  "VerifyPatch");
    }
}

void Main::Watchdog() {
    if (_downTime <= 0)
        return;
    if (++_frameIndex < 10)
        return;
    _frameIndex = 0;
    const int64_t now = UnixNow();
    if (now - _downTime <= _waitTime)
        return;
    _waitTime = 10;
    _downTime = now;
    engine::Log::Error("下载超时！！！！！！");
    if (Request) {
        Request->Abort();
        Request.reset();
    }
    m_attempt.Stop();
    const auto& data = HotLoadManager::urlPatchFile.data;
    const std::string url = data.empty() ? std::string() : data[0].url;
    const std::string file = data.empty() ? std::string() : data[0].file;
    if (!PlainFileName(file)) {
        engine::Log::Error(fmt::format("补丁文件名无效：\"{}\" is not a plain file name", file));
        _downTime = 0;
        return;
    }
    StartAttempt(url, HotLoadManager::TempPath + file, true, false);
}

// Report, unpack and hand-over ------------------------------------------------------

engine::Task Main::Report(int64_t downloadTime) {
    const auto& data = HotLoadManager::urlPatchFile.data;
    if (data.empty())
        co_return;
    // Built now: the download resets StartDownSize right after starting this task.
    const uint64_t size =
        data[0].size >= HotLoadManager::StartDownSize ? data[0].size - HotLoadManager::StartDownSize : 0;
    nlohmann::ordered_json record;
    record["url"] = data[0].url;
    record["size"] = static_cast<double>(size);
    record["cost"] = downloadTime;
    const std::string json = record.dump();
    const std::string address = HotLoadManager::GetReportUrl();
    auto request = engine::WebRequest::Post(address, json, "application/json")->Send();
    co_await engine::WaitFor(request);
    if (request->Result() != engine::WebRequestResult::Success)
        engine::Log::Info(request->Error());
    request.reset();
    engine::Log::Error("上传热更结果--url:" + address + ",json:" + json);
}

engine::Task Main::VerifyPatch(std::string loadPath, std::string savePath, std::string version) {
    const auto chain = m_updateChain.lock();
    const std::string signatureUrl = loadPath + ".sig";
    auto request = engine::WebRequest::Get(signatureUrl);
    const auto body = std::make_shared<engine::DownloadHandlerBuffer>(PatchSignature::kMaxSignatureFile);
    request->SetDownloadHandler(body);
    request->Send();
    co_await engine::WaitFor(request);
    if (request->Result() != engine::WebRequestResult::Success && request->ResponseCode() == 0 &&
        !body->Overflowed()) {
        // No answer at all says nothing about the archive: it stays for the next start.
        engine::Log::Error(fmt::format("patch {}: the signature {} cannot be fetched ({}); patching stops, "
                                       "the next start tries again",
                                       version, signatureUrl, request->Error()));
        co_return;
    }
    std::string problem;
    if (request->Result() != engine::WebRequestResult::Success) {
        problem = request->ResponseCode() >= 400 ? fmt::format("missing (HTTP {})", request->ResponseCode())
                                                 : request->Error();
    } else {
        // One digest pass over the archive: beside the frame loop, as the unpack is.
        auto check = std::async(std::launch::async, [key = DataManager::patchPublicKey, version, savePath,
                                                     text = request->Text()] {
            try {
                PatchSignature::Verify(key, version, savePath, text);
                return std::string();
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
        });
        co_await engine::WaitUntil(
            [&check] { return check.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        problem = check.get();
    }
    request.reset();
    if (!problem.empty()) {
        engine::Log::Error(
            fmt::format("patch {} refused: {}: {}; the archive and its resume record are discarded", version,
                        signatureUrl, problem));
        DeletePatchFile(HotLoadManager::TempPath);
        co_return;
    }
    engine::Log::Info(fmt::format("patch {}: the publisher's signature is good", version));
    StartTask(UnZip(savePath, HotLoadManager::localPath), "UnZip");
}

engine::Task Main::UnZip(std::string zipFile, std::string targetDirectory) {
    const auto chain = m_updateChain.lock();
    co_await engine::WaitSeconds(3);
    const auto started = std::chrono::steady_clock::now();
    // Extraction runs beside the frame loop; the task resumes when it is over.
    // The patch's assembly, if it carries one, becomes the one the client may load
    // (with patchPublicKey set only checked archives come this far).
    auto result = std::async(std::launch::async, [zipFile, targetDirectory] {
        std::string error = CoolFramework::PatchArchive::Extract(zipFile, targetDirectory);
        if (!error.empty())
            return error;
        try {
            const std::string digest = PatchSignature::ArchiveEntryDigest(zipFile, HotLoadManager::dllName);
            if (!digest.empty())
                PatchSignature::TrustAssembly(targetDirectory, HotLoadManager::dllName, digest);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    });
    co_await engine::WaitUntil(
        [&result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    const std::string error = result.get();
    if (!error.empty()) {
        // Resuming onto a refused archive could never give a good one: the next try
        // downloads afresh.
        engine::Log::Error("Zip--解压失败：" + error + "; the archive and its resume record are discarded");
        DeletePatchFile(HotLoadManager::TempPath);
        co_return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    engine::Log::Info(fmt::format("Zip--解压耗时：{}", seconds));
    DeletePatchFile(HotLoadManager::TempPath);
    engine::Log::Info("再次请求！！！");
    StartTask(VersionUpdateRequest(false), "VersionUpdateRequest");
}

bool Main::AssemblyIsTrusted() {
    const std::string digest = PatchSignature::Digest(fs.data(), fs.size());
    const std::string& root = HotLoadManager::localPath;
    if (PatchSignature::IsTrustedAssembly(root, HotLoadManager::dllName, digest))
        return true;
    // A root from before the record was kept: without a publisher's key its assembly is
    // taken as it is, once.
    std::error_code ec;
    if (DataManager::patchPublicKey.empty() &&
        !fs::exists(PatchSignature::TrustRecordPath(root, HotLoadManager::dllName), ec)) {
        try {
            PatchSignature::TrustAssembly(root, HotLoadManager::dllName, digest);
        } catch (const std::exception& e) {
            engine::Log::Error(e.what());
        }
        return true;
    }
    return false;
}

engine::Task Main::CopyAgain() {
    // After the chain that found the assembly has ended.
    co_await engine::NextFrame();
    StartTask(CopyFile("res"), "CopyFile");
}

void Main::HandOver() {
    SetActive(loadingUI, false);
    engine::Log::Info("资源加载完成，进入游戏！");
    const std::string path = HotLoadManager::localPath + HotLoadManager::dllName;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error(fmt::format("{}: the hot-fix assembly cannot be read", path));
        return;
    }
    fs.assign(std::istreambuf_iterator<char>(in), {});
    p.clear();
    if (!AssemblyIsTrusted()) {
        // Damaged, or put there by neither the packaged copy nor a patch (a verified one,
        // with patchPublicKey set): the packaged resources are copied again and patched
        // from there, once a run.
        std::error_code ec;
        fs::remove(HotLoadManager::localPath + "CopyResEndFile.json", ec);
        fs::remove(HotLoadManager::localPath + "EndFile", ec);
        fs.clear();
        const bool again = !std::exchange(m_recopied, true);
        engine::Log::Error(fmt::format("{}: not the packaged assembly nor one of a {}patch; not loaded, {}",
                                       path, DataManager::patchPublicKey.empty() ? "" : "verified ",
                                       again ? "the packaged resources are copied again"
                                             : "the next start copies the packaged resources again"));
        if (again)
            StartTask(CopyAgain(), "CopyFile");
        return;
    }
    if (!engine::mono::Runtime::IsInitialized()) {
        engine::Log::Error(fmt::format("hot-fix runtime not installed: {} read ({} bytes), hand-over stops",
                                       HotLoadManager::dllName, fs.size()));
        return;
    }
    LogGameServer();
    LoadAssemblyImage();
}
