#include "launcher/update/UpdateChain.h"

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/net/RangedDownload.h"
#include "engine/net/WebRequest.h"
#include "launcher/update/CoolTool.h"
#include "launcher/update/DeltaPatch.h"
#include "launcher/update/HotLoadManager.h"
#include "launcher/update/PatchArchive.h"
#include "launcher/update/PatchSignature.h"
#include "launcher/update/VersionRollback.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>

namespace CoolFramework {

namespace {

namespace stdfs = std::filesystem;

// A single ranged request is cut after this many bytes and continued with a new range.
constexpr uint64_t kRequestCut = 10240000;
// The next request's HEAD goes out this many bytes before the cut, so its answer is
// usually in when the cut comes and the next GET starts right there.
constexpr uint64_t kHeadLead = 2048000;
// Bytes a request may take past the cut while that HEAD is still on the wire; past them
// it waits for the answer.
constexpr uint64_t kCutSlack = 2048000;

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

// The archive name from the server must stay inside the download directory.
bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

template <typename Fn, typename... Args> void Notify(const Fn& fn, Args&&... args) {
    if (fn)
        fn(std::forward<Args>(args)...);
}

// Waits without holding the frame loop for work running beside it.
engine::WaitUntil Ready(std::future<std::string>& work) {
    return engine::WaitUntil(
        [&work] { return work.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
}

// The publisher's signature check of the archive, beside the frame loop: "" or what is wrong.
std::future<std::string> CheckSignature(std::string key, std::string version, std::string archive,
                                        std::string signature) {
    return std::async(std::launch::async, [key = std::move(key), version = std::move(version),
                                           archive = std::move(archive), signature = std::move(signature)] {
        try {
            PatchSignature::Verify(key, version, archive, signature);
            return std::string();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    });
}

// Extraction beside the frame loop: "" or what went wrong. The patch's assembly, if it
// carries one, becomes the one the client may load, in the same step as the moves (with
// a publisher's key only checked archives come this far, and their signed file lists
// are kept with the files).
std::future<std::string> ExtractAndTrust(std::string zipFile, std::string targetDirectory,
                                         std::string publicKey) {
    return std::async(std::launch::async, [zipFile = std::move(zipFile),
                                           targetDirectory = std::move(targetDirectory),
                                           publicKey = std::move(publicKey)] {
        return PatchArchive::Extract(zipFile, targetDirectory, HotLoadManager::dllName, publicKey);
    });
}

// A list request that failed otherwise than by time-out is tried this many times in all
// (after the shared back-off's delays) before the player is told.
constexpr int kListTries = 5;

// The patch list of the answer, or nothing with the line that says why.
std::optional<PatchFile> ReadList(const engine::WebRequest& request, const std::string& address,
                                  std::string& why) {
    if (request.Result() != engine::WebRequestResult::Success) {
        why = fmt::format("热更请求失败：{} ({})", request.Error(), address);
        return std::nullopt;
    }
    try {
        return PatchFile::FromJson(request.Text());
    } catch (const std::exception& e) {
        why = fmt::format("热更应答无效：{}", e.what());
        return std::nullopt;
    }
}

} // namespace

struct UpdateChain::Watched {
    double since = 0;   // clock seconds of the last progress
    uint64_t bytes = 0; // received so far
    bool stalled = false;
};

engine::WaitUntil UpdateChain::SendWatched(const std::shared_ptr<engine::WebRequest>& request,
                                           Watched& watched) {
    request->SetConnectTimeout(m_endpoints.timeouts.connect);
    request->Send();
    watched.since = m_clock.Now();
    return engine::WaitUntil([this, request, &watched] {
        if (request->IsDone())
            return true;
        if (request->DownloadedBytes() != watched.bytes) {
            watched.bytes = request->DownloadedBytes();
            watched.since = m_clock.Now();
        }
        if (m_clock.Now() - watched.since <= m_endpoints.timeouts.stall)
            return false;
        watched.stalled = true;
        request->Abort();
        return true;
    });
}

std::string UpdateChain::TimeoutOf(const engine::WebRequest& request, const Watched& watched) const {
    if (watched.stalled)
        return fmt::format("nothing received for {} s", m_endpoints.timeouts.stall);
    return request.TimedOut() ? request.Error() : std::string();
}

int UpdateChain::NextRetryDelay() {
    m_retryDelay = m_retryDelay <= 0 ? 1 : std::min(m_retryDelay * 2, 30);
    return m_retryDelay;
}

struct UpdateChain::Attempt {
    std::string loadPath, savePath;
    bool isTimeout = false, isBreakpoint = false;
    std::shared_ptr<engine::RangedDownload> download;
    size_t shown = 0; // requests already logged
    uint64_t lastBytes = 0;
};

UpdateChain::UpdateChain(UpdateEndpoints endpoints, UpdatePaths paths, const engine::Clock& clock,
                         engine::Component& owner, UpdateObserver observer)
    : m_endpoints(std::move(endpoints)), m_paths(std::move(paths)), m_clock(clock), m_owner(owner),
      m_observer(std::move(observer)) {}

UpdateChain::~UpdateChain() = default;

std::shared_ptr<void> UpdateChain::Begin() {
    std::shared_ptr<void> busy = m_busy.lock();
    if (!busy) {
        busy = std::make_shared<char>();
        m_busy = busy;
    }
    return busy;
}

engine::TaskHandle UpdateChain::Start(engine::Task task, const char* name) {
    return m_owner.StartTask(std::move(task), name);
}

int64_t UpdateChain::UnixNow() const {
    return m_clock.UnixTimeMs() / 1000;
}

float UpdateChain::Realtime() const {
    return static_cast<float>(m_clock.Now());
}

bool UpdateChain::ReadLocalVersion(const std::string& versionPath) {
    std::error_code ec;
    if (!stdfs::exists(versionPath, ec))
        return true;
    try {
        HotLoadManager::LocalVersion =
            VersionConfig::FromJson(CoolTool::ReadFile(versionPath, TextEncoding::UTF8));
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("{}: {}", versionPath, e.what()));
        return false;
    }
    return true;
}

bool UpdateChain::RecoverUnpack() const {
    PatchArchive::Recovered recovered;
    if (const std::string error = PatchArchive::Recover(m_paths.localPath, &recovered); !error.empty()) {
        engine::Log::Error("Zip--解压失败：an earlier unpack can be neither completed nor undone: " + error);
        return false;
    }
    if (recovered.completed)
        engine::Log::Info("Zip--an unpack cut short by an earlier run was completed");
    if (recovered.undone) {
        // Its archive could only fail the same way again.
        engine::Log::Error("Zip--解压失败：an unpack cut short by an earlier run cannot be completed (" +
                           recovered.why + "); it was undone and its archive discarded");
        DeletePatchFile(m_paths.tempPath);
    }
    return true;
}

// Patch check ---------------------------------------------------------------------

engine::Task UpdateChain::VersionUpdateRequest(bool isInit) {
    const auto self = shared_from_this();
    const auto busy = m_busy.lock();
    if (!ReadLocalVersion(m_paths.versionPath))
        co_return;
    const std::string address = HotLoadManager::PatchesUrlFor(
        m_endpoints.patchesUrl, HotLoadManager::LocalVersion.version, m_endpoints.appVersion);
    engine::Log::Info("热更请求地址：" + address);
    auto request = engine::WebRequest::Get(address);
    Watched watched;
    co_await SendWatched(request, watched);
    if (const std::string why = TimeoutOf(*request, watched); !why.empty()) {
        const int delay = NextRetryDelay();
        engine::Log::Error(fmt::format("热更请求超时：{} ({}); next try in {} s", address, why, delay));
        co_await engine::WaitSeconds(static_cast<float>(delay));
        Start(VersionUpdateRequest(isInit), "VersionUpdateRequest");
        co_return;
    }
    std::string why;
    auto list = ReadList(*request, address, why);
    if (!list || (list->code == 0 && !AcceptList(*list, why))) {
        // Refused, a server in trouble, or an answer that is no list: tried again after
        // the back-off, then the player is told instead of waiting on the loading screen.
        if (++m_listFailures < kListTries) {
            const int delay = NextRetryDelay();
            engine::Log::Error(fmt::format("{}; next try in {} s", why, delay));
            co_await engine::WaitSeconds(static_cast<float>(delay));
            Start(VersionUpdateRequest(isInit), "VersionUpdateRequest");
            co_return;
        }
        engine::Log::Error(fmt::format("{}; {} tries failed, patching stops, the next start tries again", why,
                                       m_listFailures));
        m_listFailures = 0;
        m_retryDelay = 0;
        Notify(m_observer.failed, std::string("无法获取更新信息，请检查网络后重新启动游戏"));
        co_return;
    }
    m_retryDelay = 0;
    m_listFailures = 0;
    PatchFile& reply = *list;
    const std::string text = request->Text();
    HotLoadManager::urlPatchFile = reply;
    if (reply.code != 0) {
        engine::Log::Error("热更错误应答：" + reply.desc);
        Notify(m_observer.refused, reply.desc);
        co_return;
    }
    engine::Log::Info("热更应答：" + text);
    Notify(m_observer.answered);
    ChooseDelta(HotLoadManager::urlPatchFile);
    if (reply.data.empty()) {
        // What is left in tempPath belongs to an applied or an unlisted version.
        DeletePatchFile(m_paths.tempPath);
        Notify(m_observer.upToDate);
        co_return;
    }
    if (const auto resume = PrepareDownload(HotLoadManager::urlPatchFile, isInit))
        Start(DownLoadZip(*resume), "DownLoadZip");
}

// Keeps the patches newer than the local version; false (why says why) for a list that
// cannot be used at all.
bool UpdateChain::AcceptList(PatchFile& reply, std::string& why) const {
    // Addresses from the server are web addresses; local and packaged forms are only
    // for addresses the client builds itself.
    for (const auto& d : reply.data)
        if (!IsWebAddress(d.url)) {
            why = fmt::format("热更应答无效：patch {}: url \"{}\" is not an http or https address", d.version,
                              d.url);
            return false;
        }
    // Only patches newer than the local version apply; an older or equal one would
    // be fetched again and again, or go over a newer version.
    const std::string& local = HotLoadManager::LocalVersion.version;
    std::vector<PatchData> newer;
    for (const auto& d : reply.data) {
        bool isNewer = false;
        try {
            isNewer = HotLoadManager::IsLoadHot(d.version, local);
        } catch (const std::exception& e) {
            why = fmt::format("热更应答无效：{}", e.what());
            return false;
        }
        if (isNewer)
            newer.push_back(d);
        else
            engine::Log::Error(
                fmt::format("patch {} is not newer than the local version {}; skipped", d.version, local));
    }
    reply.data = std::move(newer);
    SkipRolledBack(reply);
    return true;
}

void UpdateChain::ChooseDelta(PatchFile& reply) {
    m_fullPatch.reset();
    if (reply.code != 0 || reply.data.empty() || !reply.data[0].delta)
        return;
    PatchData& first = reply.data[0];
    const PatchDelta& delta = *first.delta;
    const std::string& local = HotLoadManager::LocalVersion.version;
    const auto notUsed = [&](const std::string& why) {
        engine::Log::Error(fmt::format("patch {}: delta {} not used: {}; fetching the full patch",
                                       first.version, delta.file, why));
    };
    if (!delta.problem.empty())
        return notUsed(delta.problem);
    if (delta.from != local)
        return notUsed(
            fmt::format("it applies to version {}, the installed version is {}", delta.from, local));
    if (!IsWebAddress(delta.url))
        return notUsed(fmt::format("url \"{}\" is not an http or https address", delta.url));
    if (!PlainFileName(delta.file) || delta.file == first.file)
        return notUsed(fmt::format("\"{}\" is not a plain file name of its own", delta.file));
    // Told once already: it failed in this run.
    if (std::find(m_deltaDeclined.begin(), m_deltaDeclined.end(), first.version) != m_deltaDeclined.end())
        return;
    // A full archive already under way (its delta failed in an earlier run) is finished.
    ReadTempVersion();
    std::error_code ec;
    if (HotLoadManager::TempVersion.version == first.version &&
        stdfs::exists(m_paths.tempPath + first.file, ec))
        return;
    m_fullPatch = std::make_unique<PatchData>(first);
    engine::Log::Info(fmt::format("patch {}: fetching the delta {} from version {} ({} bytes) instead of the "
                                  "full patch ({} bytes)",
                                  first.version, delta.file, delta.from, delta.size, first.size));
    first.url = delta.url;
    first.file = delta.file;
    first.size = delta.size;
}

// Back to the full patch of the first listed version, downloaded afresh.
void UpdateChain::FetchFullPatch() {
    auto& data = HotLoadManager::urlPatchFile.data;
    const PatchData full = *m_fullPatch;
    m_fullPatch.reset();
    m_deltaDeclined.push_back(full.version);
    DeletePatchFile(m_paths.tempPath);
    if (!data.empty()) {
        HotLoadManager::Size += full.size - std::min(full.size, data[0].size);
        data[0] = full;
    }
    try {
        SaveTempVersion();
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return;
    }
    Start(DownLoadZip(false), "DownLoadZip");
}

// A version that was rolled back is not fetched again until the server lists a newer one.
void UpdateChain::SkipRolledBack(PatchFile& reply) const {
    const std::string skipped = VersionRollback::Skipped(m_paths.localPath);
    if (skipped.empty())
        return;
    for (const auto& d : reply.data) {
        bool newer = false;
        try {
            newer = HotLoadManager::IsLoadHot(d.version, skipped);
        } catch (const std::exception&) {
        }
        if (newer) {
            engine::Log::Info(fmt::format("patch {} is listed: the rolled-back version {} is skipped no more",
                                          d.version, skipped));
            VersionRollback::Unskip(m_paths.localPath);
            return;
        }
    }
    const auto before = reply.data.size();
    std::erase_if(reply.data, [&](const PatchData& d) { return d.version == skipped; });
    if (reply.data.size() != before)
        engine::Log::Error(fmt::format(
            "patch {} skipped: it was rolled back; it is fetched again once the server lists a newer version",
            skipped));
}

// Rollback --------------------------------------------------------------------------

bool UpdateChain::RollBack(const std::string& why) {
    const auto pending = VersionRollback::Find(m_paths.localPath);
    if (!pending) {
        engine::Log::Error(
            fmt::format("热更版本无法启动：{}; no previous version is kept to go back to", why));
        return false;
    }
    if (const std::string error = VersionRollback::RollBack(m_paths.localPath, why); !error.empty()) {
        engine::Log::Error(
            fmt::format("热更回滚失败：version {} could not be rolled back to {} ({}): {}; the next "
                        "start tries again",
                        pending->version, pending->previous, why, error));
        return false;
    }
    engine::Log::Error(fmt::format("热更回滚：version {} was rolled back to {}: {}", pending->version,
                                   pending->previous, why));
    Start(ReportRollback(pending->version, pending->previous, why), "ReportRollback");
    return true;
}

void UpdateChain::SettleRollback() {
    const auto pending = VersionRollback::Find(m_paths.localPath);
    if (!pending)
        return;
    if (!pending->rolling.empty())
        RollBack(pending->rolling);
    else if (pending->starts >= VersionRollback::kStartsBeforeRollback)
        RollBack(
            fmt::format("the process ended during the hot-fix init on {} starts in a row", pending->starts));
}

void UpdateChain::HandingOver() {
    const auto pending = VersionRollback::Find(m_paths.localPath);
    if (!pending || pending->version != HotLoadManager::LocalVersion.version)
        return;
    if (const std::string error = VersionRollback::BeginStart(m_paths.localPath); !error.empty())
        engine::Log::Error(error);
}

bool UpdateChain::HandedOver(const std::string& failure) {
    if (failure.empty()) {
        // The new version has started once: the previous one is no longer needed.
        VersionRollback::Confirm(m_paths.localPath);
        return false;
    }
    return RollBack(failure);
}

void UpdateChain::ReadTempVersion() const {
    std::error_code ec;
    if (!stdfs::exists(m_paths.tempVersionPath, ec))
        return;
    try {
        HotLoadManager::TempVersion =
            VersionConfig::FromJson(CoolTool::ReadFile(m_paths.tempVersionPath, TextEncoding::UTF8));
    } catch (const std::exception& e) {
        // An unreadable record cannot vouch for the archive beside it.
        engine::Log::Error(
            fmt::format("{}: {}; starting the download afresh", m_paths.tempVersionPath, e.what()));
        HotLoadManager::TempVersion = VersionConfig();
    }
}

std::optional<bool> UpdateChain::PrepareDownload(const PatchFile& reply, bool isInit) {
    ReadTempVersion();
    Notify(m_observer.listed);
    HotLoadManager::CurIdex += 1;
    const auto& first = reply.data[0];
    // Only a record of this very version can be resumed: one of an older (applied) or
    // another (no longer listed) version starts afresh. The versions were checked before.
    if (HotLoadManager::TempVersion.version == first.version)
        return true;
    DeletePatchFile(m_paths.tempPath);
    HotLoadManager::TempVersion.version = first.version;
    try {
        SaveTempVersion();
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return std::nullopt;
    }
    if (isInit) {
        for (const auto& d : reply.data)
            HotLoadManager::Size += d.size;
        HotLoadManager::Count = static_cast<int32_t>(reply.data.size());
    }
    return false;
}

void UpdateChain::SaveTempVersion() const {
    CoolTool::WriteFile(HotLoadManager::TempVersion.ToJson(), m_paths.tempVersionPath);
}

void UpdateChain::DeletePatchFile(const std::string& directory) {
    std::error_code ec;
    for (const auto& entry : stdfs::directory_iterator(directory, ec))
        stdfs::remove_all(entry.path(), ec);
}

// Download ------------------------------------------------------------------------

engine::Task UpdateChain::DownLoadZip(bool isBreakpoint) {
    const auto self = shared_from_this();
    const auto busy = m_busy.lock();
    const auto& data = HotLoadManager::urlPatchFile.data;
    if (data.empty())
        co_return;
    Notify(m_observer.downloadShown);
    const std::string source = data[0].url;
    const std::string file = data[0].file;
    if (!PlainFileName(file)) {
        engine::Log::Error(fmt::format("补丁文件名无效：\"{}\" is not a plain file name", file));
        co_return;
    }
    m_startTime = Realtime();
    if (isBreakpoint) {
        HotLoadManager::Size = 0;
        for (const auto& d : data)
            HotLoadManager::Size += d.size;
        HotLoadManager::Count = static_cast<int32_t>(data.size());
    }
    try {
        StartAttempt(source, m_paths.tempPath + file, false, isBreakpoint);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("*****:") + e.what());
    }
    co_await engine::WaitSeconds(1);
    Notify(m_observer.maskDone);
}

void UpdateChain::StartAttempt(std::string loadPath, std::string savePath, bool isTimeout,
                               bool isBreakpoint) {
    m_attempt.Stop();
    m_attempt = Start(BreakpointResume(std::move(loadPath), std::move(savePath), isTimeout, isBreakpoint),
                      "BreakpointResume");
}

engine::Task UpdateChain::BreakpointResume(std::string loadPath, std::string savePath, bool isTimeout,
                                           bool isBreakpoint) {
    const auto self = shared_from_this();
    const auto busy = m_busy.lock();
    m_watchedUrl = loadPath;
    m_watchedArchive = savePath;
    // The network thread sends each request's HEAD and ranged GET, cuts a partial answer
    // after kRequestCut bytes and goes on with the next request at once; this task logs
    // and shows each request as it sees it, every frame.
    Attempt attempt{.loadPath = std::move(loadPath),
                    .savePath = std::move(savePath),
                    .isTimeout = isTimeout,
                    .isBreakpoint = isBreakpoint};
    attempt.download = engine::RangedDownload::Start(attempt.loadPath, attempt.savePath,
                                                     {.cut = kRequestCut,
                                                      .slack = kCutSlack,
                                                      .lead = kHeadLead,
                                                      .connectTimeout = m_endpoints.timeouts.connect});
    m_request = attempt.download;
    // Until the first HEAD answers the watchdog may not be armed: the stall limit holds.
    const double began = m_clock.Now();
    bool headStalled = false;
    while (!attempt.download->IsDone()) {
        ShowNewRequests(attempt);
        ShowProgress(attempt);
        if (attempt.shown == 0 && m_clock.Now() - began > m_endpoints.timeouts.stall) {
            headStalled = true;
            attempt.download->Abort();
            break;
        }
        co_await engine::NextFrame();
    }
    ShowNewRequests(attempt);
    if (m_request == attempt.download)
        m_request.reset();
    if (headStalled) {
        const int delay = NextRetryDelay();
        engine::Log::Error(fmt::format("Zip--BreakpointResume:获取不到资源文件:HEAD {} timed out (nothing "
                                       "received for {} s); next try in {} s",
                                       attempt.loadPath, m_endpoints.timeouts.stall, delay));
        if (attempt.isTimeout)
            co_return; // the armed watchdog starts the next attempt
        co_await engine::WaitSeconds(static_cast<float>(delay));
        StartAttempt(attempt.loadPath, attempt.savePath, false, false);
        co_return;
    }
    switch (Stopped(attempt)) {
    case AfterStop::End:
        co_return;
    case AfterStop::RetryHead:
        co_await engine::WaitSeconds(static_cast<float>(m_retryDelay));
        StartAttempt(attempt.loadPath, attempt.savePath, false, false);
        co_return;
    case AfterStop::Complete:
        Completed(attempt);
        co_return;
    }
}

void UpdateChain::ShowNewRequests(Attempt& attempt) {
    for (const size_t count = attempt.download->Observe().requests; attempt.shown < count; ++attempt.shown) {
        const auto request = attempt.download->RequestAt(attempt.shown);
        m_retryDelay = 0;
        engine::Log::Info(fmt::format("Zip--BreakpointResume:获取大小{}", request.total));
        if (attempt.shown == 0 && attempt.isBreakpoint)
            HotLoadManager::StartDownSize = request.have;
        engine::Log::Info(fmt::format("正在下载补丁{}/{}", HotLoadManager::CurIdex, HotLoadManager::Count));
        Notify(m_observer.requesting, HotLoadManager::CurIdex, HotLoadManager::Count);
        if (request.sent) {
            m_waitTime = 30;
            m_downTime = UnixNow();
        }
    }
}

void UpdateChain::ShowProgress(Attempt& attempt) {
    const auto seen = attempt.download->Observe();
    if (seen.requests > 0 && seen.latest.sent && m_observer.progress) {
        const uint64_t got = seen.bytes;
        const uint64_t have = seen.latest.have;
        const uint64_t total = seen.latest.total;
        const double done = static_cast<double>(got + have);
        const double elapsed = Realtime() - m_startTime;
        m_observer.progress({
            .megabytes = static_cast<float>((HotLoadManager::CurSize + got + have) / 1048576.0),
            .totalMegabytes = static_cast<float>(HotLoadManager::Size / 1048576.0),
            .fraction = static_cast<float>(done / static_cast<double>(total)),
            .percent = static_cast<float>(done / total * 100 + 0.01),
            .speed = static_cast<float>(elapsed > 0 ? done / elapsed / 1024 / 1024 : 0.0),
        });
    }
    // The watchdog measures time since the last byte arrived.
    if (seen.allBytes != attempt.lastBytes) {
        m_downTime = UnixNow();
        attempt.lastBytes = seen.allBytes;
    }
}

UpdateChain::AfterStop UpdateChain::Stopped(const Attempt& attempt) {
    const auto& download = *attempt.download;
    using Stop = engine::RangedDownload::StopReason;
    switch (download.Stop()) {
    case Stop::HeadFailed:
        // Tried again after a delay that doubles from 1 s to 30 s, one line per try.
        NextRetryDelay();
        engine::Log::Error(fmt::format("Zip--BreakpointResume:获取不到资源文件:{}; next try in {} s",
                                       download.Error(), m_retryDelay));
        // A HEAD after a cut belongs to an attempt the cut started, never the watchdog.
        return !attempt.isTimeout || attempt.shown > 0 ? AfterStop::RetryHead : AfterStop::End;
    case Stop::NoLength:
        // Without a size the archive cannot be checked; the watchdog tries again later.
        engine::Log::Error(
            "Zip--BreakpointResume:获取大小失败: the HEAD answer has no usable Content-Length: " +
            attempt.loadPath);
        ArmWatch();
        return AfterStop::End;
    case Stop::FileError:
        engine::Log::Error("Zip--BreakpointResume:下载失败" + download.Error());
        ArmWatch();
        return AfterStop::End;
    case Stop::GetEnded:
        if (download.Result() == engine::WebRequestResult::ProtocolError)
            engine::Log::Error(download.Error() + "result:" +
                               engine::WebRequestResultName(download.Result()) + "---- ,无法下载远程文件");
        else if (download.Result() != engine::WebRequestResult::Success)
            engine::Log::Error("Zip--BreakpointResume:下载失败" + download.Error());
        return download.Result() == engine::WebRequestResult::Success ? AfterStop::Complete : AfterStop::End;
    case Stop::Complete:
        return AfterStop::Complete;
    case Stop::Running:
    case Stop::Aborted:
        return AfterStop::End;
    }
    return AfterStop::End;
}

void UpdateChain::ArmWatch() {
    if (m_downTime <= 0)
        m_downTime = UnixNow();
}

void UpdateChain::Completed(const Attempt& attempt) {
    const uint64_t total = attempt.download->RequestAt(attempt.shown - 1).total;
    Notify(m_observer.downloaded);
    HotLoadManager::CurSize += total;
    m_downTime = 0;
    engine::Log::Info("Zip--BreakpointResume:下载成功" + attempt.savePath);
    const float elapsed = Realtime() - m_startTime;
    engine::Log::Info(fmt::format("Zip--BreakpointResume:下载耗时{}", elapsed));
    Start(Report(static_cast<int64_t>(elapsed + 0.5f)), "Report");
    HotLoadManager::StartDownSize = 0;
    if (m_endpoints.patchPublicKey.empty()) {
        static bool told = false;
        if (!std::exchange(told, true))
            engine::Log::Info("patches are not verified: the build setting patchPublicKey is not set");
        Start(UnZip(attempt.savePath, m_paths.localPath), "UnZip");
        return;
    }
    const auto& data = HotLoadManager::urlPatchFile.data;
    Start(VerifyPatch(attempt.loadPath, attempt.savePath, data.empty() ? std::string() : data[0].version),
          "VerifyPatch");
}

void UpdateChain::Watchdog() {
    if (m_downTime <= 0)
        return;
    if (++m_frameIndex < 10)
        return;
    m_frameIndex = 0;
    const int64_t now = UnixNow();
    if (now - m_downTime <= m_waitTime)
        return;
    m_waitTime = 10;
    m_downTime = now;
    engine::Log::Error("下载超时！！！！！！");
    if (m_request) {
        m_request->Abort();
        m_request.reset();
    }
    m_attempt.Stop();
    StartAttempt(m_watchedUrl, m_watchedArchive, true, false);
}

// Report, verify and unpack ----------------------------------------------------------

engine::Task UpdateChain::Report(int64_t downloadTime) {
    const auto self = shared_from_this();
    const auto& data = HotLoadManager::urlPatchFile.data;
    if (data.empty())
        co_return;
    // Built now: the download resets StartDownSize right after starting this task.
    const uint64_t size =
        data[0].size >= HotLoadManager::StartDownSize ? data[0].size - HotLoadManager::StartDownSize : 0;
    const std::string json = PatchReport{.url = data[0].url, .size = size, .cost = downloadTime}.ToJson();
    const std::string& address = m_endpoints.patchesUrl;
    auto request = engine::WebRequest::Post(address, json, "application/json");
    Watched watched;
    co_await SendWatched(request, watched);
    // The outcome changes nothing: a report that timed out is not sent again.
    if (const std::string why = TimeoutOf(*request, watched); !why.empty())
        engine::Log::Error(fmt::format("上传热更结果超时：{} ({})", address, why));
    else if (request->Result() != engine::WebRequestResult::Success)
        engine::Log::Info(request->Error());
    request.reset();
    engine::Log::Error("上传热更结果--url:" + address + ",json:" + json);
}

engine::Task UpdateChain::ReportRollback(std::string version, std::string previous, std::string why) {
    const auto self = shared_from_this();
    const std::string json = nlohmann::json{{"rollback", version}, {"to", previous}, {"why", why}}.dump();
    const std::string& address = m_endpoints.patchesUrl;
    auto request = engine::WebRequest::Post(address, json, "application/json");
    Watched watched;
    co_await SendWatched(request, watched);
    if (const std::string timeout = TimeoutOf(*request, watched); !timeout.empty())
        engine::Log::Error(fmt::format("上传回滚结果超时：{} ({})", address, timeout));
    else if (request->Result() != engine::WebRequestResult::Success)
        engine::Log::Info(request->Error());
    request.reset();
    engine::Log::Error("上传回滚结果--url:" + address + ",json:" + json);
}

engine::Task UpdateChain::VerifyPatch(std::string loadPath, std::string savePath, std::string version) {
    const auto self = shared_from_this();
    const auto busy = m_busy.lock();
    const std::string signatureUrl = loadPath + ".sig";
    auto request = engine::WebRequest::Get(signatureUrl);
    const auto body = std::make_shared<engine::DownloadHandlerBuffer>(PatchSignature::kMaxSignatureFile);
    request->SetDownloadHandler(body);
    Watched watched;
    co_await SendWatched(request, watched);
    if (const std::string why = TimeoutOf(*request, watched); !why.empty()) {
        const int delay = NextRetryDelay();
        engine::Log::Error(fmt::format("patch {}: the signature {} timed out ({}); next try in {} s", version,
                                       signatureUrl, why, delay));
        co_await engine::WaitSeconds(static_cast<float>(delay));
        Start(VerifyPatch(std::move(loadPath), std::move(savePath), std::move(version)), "VerifyPatch");
        co_return;
    }
    m_retryDelay = 0;
    const long status = request->ResponseCode();
    if (request->Result() != engine::WebRequestResult::Success && (status == 0 || status >= 500) &&
        !body->Overflowed()) {
        // No answer, or a server in trouble, says nothing about the archive: it stays for
        // the next start.
        engine::Log::Error(fmt::format("patch {}: the signature {} cannot be fetched ({}); patching stops, "
                                       "the next start tries again",
                                       version, signatureUrl, request->Error()));
        Notify(m_observer.failed, fmt::format("补丁 {} 暂时无法校验，请稍后重新启动游戏", version));
        co_return;
    }
    std::string problem;
    if (request->Result() != engine::WebRequestResult::Success) {
        problem = request->ResponseCode() >= 400 ? fmt::format("missing (HTTP {})", request->ResponseCode())
                                                 : request->Error();
    } else {
        // One digest pass over the archive: beside the frame loop, as the unpack is.
        auto check = CheckSignature(m_endpoints.patchPublicKey, version, savePath, request->Text());
        co_await Ready(check);
        problem = check.get();
    }
    request.reset();
    if (!problem.empty()) {
        engine::Log::Error(
            fmt::format("patch {} refused: {}: {}; the archive and its resume record are discarded", version,
                        signatureUrl, problem));
        DeletePatchFile(m_paths.tempPath);
        Notify(m_observer.failed, fmt::format("补丁 {} 校验失败，请稍后重新启动游戏", version));
        co_return;
    }
    engine::Log::Info(fmt::format("patch {}: the publisher's signature is good", version));
    Start(UnZip(savePath, m_paths.localPath), "UnZip");
}

engine::Task UpdateChain::UnZip(std::string zipFile, std::string targetDirectory) {
    const auto self = shared_from_this();
    const auto busy = m_busy.lock();
    co_await engine::WaitSeconds(3);
    if (m_fullPatch) {
        Start(ApplyDelta(std::move(zipFile), std::move(targetDirectory)), "ApplyDelta");
        co_return;
    }
    const auto started = std::chrono::steady_clock::now();
    // The task resumes when the extraction beside the frame loop is over.
    auto result = ExtractAndTrust(zipFile, targetDirectory, m_endpoints.patchPublicKey);
    co_await Ready(result);
    const std::string error = result.get();
    if (!error.empty()) {
        // Resuming onto a refused archive could never give a good one: the next try
        // downloads afresh.
        engine::Log::Error("Zip--解压失败：" + error + "; the archive and its resume record are discarded");
        DeletePatchFile(m_paths.tempPath);
        const auto& data = HotLoadManager::urlPatchFile.data;
        Notify(m_observer.failed,
               fmt::format("补丁 {} 安装失败，请稍后重新启动游戏", data.empty() ? "" : data[0].version));
        co_return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    engine::Log::Info(fmt::format("Zip--解压耗时：{}", seconds));
    DeletePatchFile(m_paths.tempPath);
    engine::Log::Info("再次请求！！！");
    Start(VersionUpdateRequest(false), "VersionUpdateRequest");
}

engine::Task UpdateChain::ApplyDelta(std::string zipFile, std::string targetDirectory) {
    const auto self = shared_from_this();
    const auto busy = m_busy.lock();
    const auto started = std::chrono::steady_clock::now();
    const PatchData full = *m_fullPatch;
    const std::string file =
        HotLoadManager::urlPatchFile.data.empty() ? zipFile : HotLoadManager::urlPatchFile.data[0].file;
    // With a key, the delta's signed file list is checked and kept as a full patch's is.
    auto work = std::async(std::launch::async, [zipFile, targetDirectory, from = full.delta->from,
                                                to = full.version, key = m_endpoints.patchPublicKey] {
        return DeltaPatch::Apply(zipFile, targetDirectory, from, to, HotLoadManager::dllName, key);
    });
    co_await engine::WaitUntil(
        [&work] { return work.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    const DeltaPatch::Result result = work.get();
    if (result.outcome != DeltaPatch::Outcome::Applied) {
        // One line names the patch, the delta and the file; the root is as it was.
        const std::string where = result.file.empty() ? file : file + ": " + result.file;
        if (result.outcome == DeltaPatch::Outcome::BaseChanged)
            engine::Log::Error(
                fmt::format("patch {}: {} changed on this device ({}); fetching the full patch", full.version,
                            where, result.why));
        else
            engine::Log::Error(fmt::format("patch {}: delta refused: {}: {}; fetching the full patch",
                                           full.version, where, result.why));
        FetchFullPatch();
        co_return;
    }
    m_fullPatch.reset();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    engine::Log::Info(fmt::format("Zip--解压耗时：{}", seconds));
    DeletePatchFile(m_paths.tempPath);
    engine::Log::Info("再次请求！！！");
    Start(VersionUpdateRequest(false), "VersionUpdateRequest");
}

} // namespace CoolFramework
