// Main's hand-over: the hot-fix assembly of the resource root is read, checked, and
// handed to the IL runtime. With the publisher's key the check is against what the key
// vouches for: the assembly packaged with the application (read from the package itself,
// which the application's installer protects), or the newest publisher-signed file list
// the applied patches left. Without a key it is against the local record of the packaged
// copy and the applied patches.
#include "launcher/Main.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/mono/Runtime.h"
#include "launcher/SceneRefs.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "launcher/update/PatchFileList.h"
#include "launcher/update/PatchSignature.h"
#include "launcher/update/UpdateChain.h"
#include "launcher/update/VersionRollback.h"

#include <filesystem>
#include <fstream>

namespace stdfs = std::filesystem;
using CoolFramework::HotLoadManager;
using launcher::SetActive;
namespace PatchSignature = CoolFramework::PatchSignature;

namespace {

// The digest of the assembly inside the application's package, or "" when it has none.
std::string PackagedAssemblyDigest() {
    const std::string name = HotLoadManager::dllName;
    try {
        if (Main::usePackageArchive)
            return PatchSignature::ArchiveEntryDigest(engine::Paths::DataPath(), "assets/res/" + name);
        const std::string path = engine::Paths::PackagedPath() + "/res/" + name;
        std::error_code ec;
        return stdfs::is_regular_file(path, ec) ? PatchSignature::ArchiveDigest(path) : std::string();
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("the packaged {} cannot be read: {}", name, e.what()));
        return {};
    }
}

bool SignedByThePublisher(const std::string& digest) {
    if (digest == PackagedAssemblyDigest()) {
        engine::Log::Info(HotLoadManager::dllName + ": the assembly packaged with the application");
        return true;
    }
    std::vector<std::string> problems;
    const auto listed = CoolFramework::PatchFileList::SignedDigest(
        HotLoadManager::localPath, DataManager::patchPublicKey, HotLoadManager::dllName, &problems);
    for (const auto& problem : problems)
        engine::Log::Error(problem + "; passed over");
    if (listed && *listed == digest) {
        engine::Log::Info(HotLoadManager::dllName + ": as the newest publisher-signed file list names it");
        return true;
    }
    return false;
}

} // namespace

bool Main::AssemblyIsTrusted() {
    const std::string digest = PatchSignature::Digest(fs.data(), fs.size());
    if (!DataManager::patchPublicKey.empty())
        return SignedByThePublisher(digest);
    static bool told = false;
    if (!std::exchange(told, true))
        engine::Log::Info("the hot-fix assembly is checked against the local record only: the build setting "
                          "patchPublicKey is not set");
    const std::string& root = HotLoadManager::localPath;
    if (PatchSignature::IsTrustedAssembly(root, HotLoadManager::dllName, digest))
        return true;
    // A root from before the record was kept: without a publisher's key its assembly is
    // taken as it is, once.
    std::error_code ec;
    if (DataManager::patchPublicKey.empty() &&
        !stdfs::exists(PatchSignature::TrustRecordPath(root, HotLoadManager::dllName), ec)) {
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
        stdfs::remove(HotLoadManager::localPath + "CopyResEndFile.json", ec);
        stdfs::remove(HotLoadManager::localPath + "EndFile", ec);
        CoolFramework::VersionRollback::Forget(HotLoadManager::localPath);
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
    Chain().HandingOver();
    const std::string failure = EnterAssembly();
    if (Chain().HandedOver(failure))
        StartTask(LoadAgain(), "LoadHotFixAssembly"); // the previous version, in a new domain
}

engine::Task Main::LoadAgain() {
    // After the chain that handed over has ended.
    co_await engine::NextFrame();
    StartHotFixLoad();
}
