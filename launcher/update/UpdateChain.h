// UpdateChain: the patch loop of the launcher. It asks the patch server for the patches
// newer than the local version, downloads the first one in ranged requests (a failed
// HEAD is tried again after a growing delay; a stalled transfer is restarted by the
// watchdog), checks the publisher's signature when a key is set, unpacks the archive over
// the resource root, reports the download and asks again, until the list is empty.
//
// It is made from plain values: the endpoints and paths as they are when the update
// starts, the clock its watchdog and timings read, and the component its frame-stepped
// tasks run under (they stop with it). It knows nothing of the screen: what the player
// sees goes out through UpdateObserver, whose members may be left empty. Records and
// counters shared with the rest of the client stay in HotLoadManager.
//
//   auto chain = std::make_shared<UpdateChain>(endpoints, paths, clock, owner, observer);
//   auto busy = chain->Begin(); // held across the steps before the first check
//   owner.StartTask(chain->VersionUpdateRequest(true), "VersionUpdateRequest");
//   ... every frame: chain->Watchdog();
#pragma once

#include "engine/core/Task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Clock;
class Component;
class RangedDownload;
class WebRequest;
} // namespace engine

namespace CoolFramework {

class PatchFile;
struct PatchData;

// Every request of the chain gives up when its connection takes longer than `connect`
// seconds (counted by the network layer), or when it goes `stall` seconds of the chain's
// clock without receiving anything; the download's own watchdog keeps its limits.
struct RequestTimeouts {
    int connect = 10;
    int stall = 30;
};

struct UpdateEndpoints {
    std::string patchesUrl;     // the patch list; the download report goes there too
    std::string appVersion;     // "apkver" of the list query
    std::string patchPublicKey; // Base64 of the publisher's key; empty: patches are not verified
    RequestTimeouts timeouts;
};

// The update paths as HotLoadManager builds them.
struct UpdatePaths {
    std::string localPath; // resource root, ends with "/"
    std::string versionPath;
    std::string tempPath; // download directory, ends with "/"
    std::string tempVersionPath;
};

// What one frame of a running download shows.
struct DownloadProgress {
    float megabytes = 0;      // of all listed patches, downloaded so far
    float totalMegabytes = 0; // of all listed patches
    float fraction = 0;       // of this archive, 0..1
    float percent = 0;        // of this archive, as the label shows it
    float speed = 0;          // MB/s since the download began
};

struct UpdateObserver {
    // The patch server answered with an error; the update stops there.
    std::function<void(const std::string& desc)> refused;
    // A good answer arrived (the copy progress display is done with).
    std::function<void()> answered;
    // No patch is left: the assembly may be handed over.
    std::function<void()> upToDate;
    // A list with patches arrived (HotLoadManager holds it): the download display starts at 0.
    std::function<void()> listed;
    // The download screen comes up; one second later the start mask goes.
    std::function<void()> downloadShown;
    std::function<void()> maskDone;
    // A request of the running download is made (its HEAD answered): patch index of count.
    std::function<void(int32_t index, int32_t count)> requesting;
    std::function<void(const DownloadProgress&)> progress;
    // The archive is whole on storage.
    std::function<void()> downloaded;
    // The patch could not be applied (its signature cannot be had or is wrong, or its
    // unpack failed), or the list could not be had after the back-off's tries: what the
    // player is told. Patching stops until the next start.
    std::function<void(const std::string& what)> failed;
};

class UpdateChain : public std::enable_shared_from_this<UpdateChain> {
public:
    UpdateChain(UpdateEndpoints endpoints, UpdatePaths paths, const engine::Clock& clock,
                engine::Component& owner, UpdateObserver observer);
    ~UpdateChain();
    UpdateChain(const UpdateChain&) = delete;
    UpdateChain& operator=(const UpdateChain&) = delete;

    // Held by every task of the chain while it runs, and by the caller across the steps
    // before the first check: one chain at a time.
    std::shared_ptr<void> Begin();
    bool Running() const { return !m_busy.expired() || m_downTime > 0; }

    // Reads the version record into HotLoadManager::LocalVersion when it exists; false
    // (logged) when it cannot be read.
    static bool ReadLocalVersion(const std::string& versionPath);
    // Completes an unpack an earlier run left cut short; false (logged) when it cannot.
    bool RecoverUnpack() const;

    // Rollback of a version that cannot start (VersionRollback). At the start: finishes a
    // rollback cut short, or rolls back a version whose hand-over died before the end of
    // its init on kStartsBeforeRollback starts in a row.
    void SettleRollback();
    // The hand-over of the local version begins (counted when it is the new one of a kept
    // copy), and how it ended: entered, or what failed (the version is rolled back).
    void HandingOver();
    // True when a version was rolled back: the hand-over should start again.
    bool HandedOver(const std::string& failure);

    // Patch check: the list, newer-only, then the download of the first patch or, with an
    // empty list, upToDate.
    engine::Task VersionUpdateRequest(bool isInit);
    engine::Task DownLoadZip(bool isBreakpoint);
    // One attempt: the HEAD and ranged GET of each request, and the requests after each
    // cut, are chained by the network thread; the attempt logs and shows each request as
    // it sees it, at most one frame later.
    engine::Task BreakpointResume(std::string loadPath, std::string savePath, bool isTimeout,
                                  bool isBreakpoint);
    engine::Task Report(int64_t downloadTime);
    // Posts {"rollback": version, "to": previous, "why": why} to the report address.
    engine::Task ReportRollback(std::string version, std::string previous, std::string why);
    // Fetches "<loadPath>.sig" and checks the publisher's signature of the archive at that
    // version, then unpacks; a missing or wrong signature discards the archive and its
    // resume record and stops patching.
    engine::Task VerifyPatch(std::string loadPath, std::string savePath, std::string version);
    engine::Task UnZip(std::string zipFile, std::string targetDirectory);
    // Applies the delta archive that stands for the first listed patch; when it cannot be
    // applied (a file changed on the device, a bad delta) the full patch is fetched instead.
    engine::Task ApplyDelta(std::string zipFile, std::string targetDirectory);
    void SaveTempVersion() const;
    static void DeletePatchFile(const std::string& directory);

    // Once a frame: restarts a download that made no progress for too long.
    void Watchdog();

    // The download's watch, as the launcher's fields show it.
    int64_t DownTime() const { return m_downTime; }
    int32_t WaitTime() const { return m_waitTime; }
    int32_t FrameIndex() const { return m_frameIndex; }
    float StartTime() const { return m_startTime; }
    const std::shared_ptr<engine::RangedDownload>& Request() const { return m_request; }

private:
    struct Attempt; // what one attempt saw
    struct Watched; // what a watched request received, and when
    enum class AfterStop { End, RetryHead, Complete };

    engine::TaskHandle Start(engine::Task task, const char* name);
    bool AcceptList(PatchFile& reply, std::string& why) const;
    void SkipRolledBack(PatchFile& reply) const;
    bool RollBack(const std::string& why);
    // Puts the first patch's delta in its place when it applies to the local version.
    void ChooseDelta(PatchFile& reply);
    void FetchFullPatch();
    void ReadTempVersion() const;
    // Whether the archive on storage is resumed; nothing when the resume record cannot be written.
    std::optional<bool> PrepareDownload(const PatchFile& reply, bool isInit);
    void StartAttempt(std::string loadPath, std::string savePath, bool isTimeout, bool isBreakpoint);
    void ShowNewRequests(Attempt& attempt);
    void ShowProgress(Attempt& attempt);
    AfterStop Stopped(const Attempt& attempt);
    void Completed(const Attempt& attempt);
    void Unpack(const std::string& archive);
    void ArmWatch();
    // Sends the request with the connect limit; the wait ends when it is done or, aborted,
    // once it has received nothing for the stall limit.
    engine::WaitUntil SendWatched(const std::shared_ptr<engine::WebRequest>& request, Watched& watched);
    // "" or why the watched request timed out.
    std::string TimeoutOf(const engine::WebRequest& request, const Watched& watched) const;
    // The next delay of the backoff shared by the chain's retries: 1 s, doubling to 30 s.
    int NextRetryDelay();
    int64_t UnixNow() const;
    float Realtime() const;

    const UpdateEndpoints m_endpoints;
    const UpdatePaths m_paths;
    const engine::Clock& m_clock;
    engine::Component& m_owner;
    const UpdateObserver m_observer;

    std::weak_ptr<void> m_busy;
    engine::TaskHandle m_attempt;
    // The patch the watchdog restarts: the running attempt's address and archive.
    std::string m_watchedUrl, m_watchedArchive;
    std::shared_ptr<engine::RangedDownload> m_request;
    // While the first listed patch stands for its delta: the full patch behind it.
    std::unique_ptr<PatchData> m_fullPatch;
    std::vector<std::string> m_deltaDeclined; // versions whose delta failed in this run
    int m_retryDelay = 0;   // seconds before the next try after a failed or timed-out request
    int m_listFailures = 0; // list requests in a row that failed otherwise than by time-out
    float m_startTime = 0;  // clock seconds when the download began
    int64_t m_downTime = 0; // Unix seconds of the last progress; 0: not watched
    int32_t m_frameIndex = 0;
    int32_t m_waitTime = 30;
};

} // namespace CoolFramework
