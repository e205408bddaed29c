// Main's patch loop: the start of the update (an unpack cut short is completed, version
// lines, first-start copy, first check) and Main's named members of the loop, which the
// update chain runs. The chain is made from the settings and paths of the moment the
// update starts; what it shows goes to the displays (MainPopUp.cpp).
#include "launcher/Main.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/net/RangedDownload.h"
#include "launcher/SceneRefs.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "launcher/update/UpdateChain.h"

using CoolFramework::HotLoadManager;
using CoolFramework::UpdateChain;
using launcher::SetText;

std::shared_ptr<UpdateChain> Main::MakeUpdateChain() {
    HotLoadManager::Init();
    CoolFramework::UpdateEndpoints endpoints{
        .patchesUrl = HotLoadManager::GetReportUrl(),
        .appVersion = DataManager::endpoints().appVersion,
        .patchPublicKey = DataManager::patchPublicKey,
        .timeouts = {.connect = static_cast<int>(DataManager::updateConnectTimeout),
                     .stall = static_cast<int>(DataManager::updateStallTimeout)},
    };
    CoolFramework::UpdatePaths paths{
        .localPath = HotLoadManager::localPath,
        .versionPath = HotLoadManager::versionPath,
        .tempPath = HotLoadManager::TempPath,
        .tempVersionPath = HotLoadManager::TempVersionPath,
    };
    return std::make_shared<UpdateChain>(std::move(endpoints), std::move(paths),
                                         engine::Engine::Current()->GetClock(), *this, UpdateDisplays());
}

UpdateChain& Main::Chain() {
    if (!m_chain)
        m_chain = MakeUpdateChain();
    return *m_chain;
}

bool Main::UpdateChainRunning() const {
    return m_chain && m_chain->Running();
}

bool Main::ReadLocalVersion() {
    return UpdateChain::ReadLocalVersion(HotLoadManager::versionPath);
}

engine::Task Main::LauncherLoadStep() {
    if (UpdateChainRunning()) {
        engine::Log::Error("the update is already running; this start is ignored");
        co_return;
    }
    const auto chain = m_chain = MakeUpdateChain();
    const auto busy = chain->Begin();
    if (!chain->RecoverUnpack() || !ReadLocalVersion())
        co_return;
    chain->SettleRollback();
    if (!ReadLocalVersion())
        co_return;
    SetText(localVerLabel, "Ver " + HotLoadManager::LocalVersion.version);
    SetText(banbenLab, "App " + DataManager::ApkVersion());
    if (DataManager::UseLocalRes) {
        engine::Log::Error("hot-fix runtime not installed: the development load stops here");
        co_return;
    }
    co_await CopyFileFirst(engine::Paths::PackagedPath(), HotLoadManager::localPath);
    StartTask(chain->VersionUpdateRequest(true), "VersionUpdateRequest");
}

engine::Task Main::VersionUpdateRequest(bool isInit) {
    return Chain().VersionUpdateRequest(isInit);
}

engine::Task Main::DownLoadZip(bool isBreakpoint) {
    return Chain().DownLoadZip(isBreakpoint);
}

engine::Task Main::BreakpointResume(std::string loadPath, std::string savePath, bool isTimeout,
                                    bool isBreakpoint) {
    return Chain().BreakpointResume(std::move(loadPath), std::move(savePath), isTimeout, isBreakpoint);
}

engine::Task Main::Report(int64_t downloadTime) {
    return Chain().Report(downloadTime);
}

engine::Task Main::VerifyPatch(std::string loadPath, std::string savePath, std::string version) {
    return Chain().VerifyPatch(std::move(loadPath), std::move(savePath), std::move(version));
}

engine::Task Main::UnZip(std::string zipFile, std::string targetDirectory) {
    return Chain().UnZip(std::move(zipFile), std::move(targetDirectory));
}

void Main::SaveTempVersion() {
    Chain().SaveTempVersion();
}

void Main::DeletePatchFile(const std::string& directory) {
    UpdateChain::DeletePatchFile(directory);
}

float Main::t() const {
    return m_chain ? m_chain->StartTime() : 0;
}

int64_t Main::_downTime() const {
    return m_chain ? m_chain->DownTime() : 0;
}

int32_t Main::_frameIndex() const {
    return m_chain ? m_chain->FrameIndex() : 0;
}

int32_t Main::_waitTime() const {
    return m_chain ? m_chain->WaitTime() : 30;
}

std::shared_ptr<engine::RangedDownload> Main::Request() const {
    return m_chain ? m_chain->Request() : nullptr;
}
