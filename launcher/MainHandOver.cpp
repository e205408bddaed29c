// Main's hand-over: the hot-fix assembly of the resource root is read, checked against
// the record of assemblies the client may load, and handed to the IL runtime.
#include "launcher/Main.h"

#include "engine/core/Log.h"
#include "engine/mono/Runtime.h"
#include "launcher/SceneRefs.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "launcher/update/PatchSignature.h"

#include <filesystem>
#include <fstream>

namespace stdfs = std::filesystem;
using CoolFramework::HotLoadManager;
using launcher::SetActive;
namespace PatchSignature = CoolFramework::PatchSignature;

bool Main::AssemblyIsTrusted() {
    const std::string digest = PatchSignature::Digest(fs.data(), fs.size());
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
