#include "launcher/update/HotLoadManager.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/net/WebRequest.h"
#include "launcher/update/DataManager.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace CoolFramework {

void HotLoadManager::Init() {
    if (s_initialized)
        return;
    s_initialized = true;
    // Assigned first because versionPath and TempPath extend it, and TempVersionPath extends
    // TempPath.
    localPath = engine::Paths::PersistentDataPath() + "/" + abResourcestName + "/";
    rootConfigPath = DataManager::HotPackageUrl() + "/rootConfig.json";
    versionPath = localPath + "version.json";
    TempPath = localPath + "tempPath/";
    TempVersionPath = TempPath + "breakpointVersion.json";
}

void HotLoadManager::Reset() {
    // Cleared first, or the Init call at the end would return without rebuilding the paths.
    s_initialized = false;
    localManifest = Manifest();
    urlManifest = Manifest();
    config.reset();
    LocalVersion = VersionConfig();
    TempVersion = VersionConfig();
    Size = CurSize = StartDownSize = 0;
    Count = CurIdex = 0;
    urlPatchFile = PatchFile();
    Init();
}

std::string HotLoadManager::GetPatchesUrl(const std::string& localVersion) {
    return PatchesUrlFor(DataManager::PatchesUrl(), localVersion, DataManager::endpoints().appVersion);
}

std::string HotLoadManager::PatchesUrlFor(const std::string& patchesUrl, const std::string& localVersion,
                                          const std::string& appVersion) {
    return patchesUrl + "?version=" + localVersion + "&apkver=" + appVersion;
}

std::string HotLoadManager::GetReportUrl() {
    return DataManager::PatchesUrl();
}

namespace {

std::array<int32_t, 3> Fields(const std::string& version) {
    std::array<int32_t, 3> out{};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        if (start > version.size())
            throw std::invalid_argument("version \"" + version + "\" needs three dot-separated numbers");
        const size_t dot = version.find('.', start);
        const size_t end = dot == std::string::npos ? version.size() : dot;
        const auto [ptr, ec] = std::from_chars(version.data() + start, version.data() + end, out[i]);
        // The ptr test refuses trailing characters, as in "2a".
        if (ec != std::errc() || ptr != version.data() + end || end == start)
            throw std::invalid_argument("version \"" + version + "\" needs three dot-separated numbers");
        // One past the size means no field is left: "1.2" sets start to 4, and the next round
        // throws.
        start = dot == std::string::npos ? version.size() + 1 : dot + 1;
    }
    return out;
}

} // namespace

// Compares numbers, not text, so 1.10.0 is newer than 1.9.5. Equal versions give false.
bool HotLoadManager::IsLoadHot(const std::string& urlVer, const std::string& localVer) {
    const auto remote = Fields(urlVer);
    const auto local = Fields(localVer);
    if (remote[0] != local[0])
        return remote[0] > local[0];
    if (remote[1] != local[1])
        return remote[1] > local[1];
    return remote[2] > local[2];
}

engine::Task HotLoadManager::SetConfig() {
    auto request = engine::WebRequest::Get(rootConfigPath)->Send();
    co_await engine::WaitFor(request);
    if (request->Result() != engine::WebRequestResult::Success) {
        engine::Log::Error(request->Error() + " ,无法获取的文件路径：" + rootConfigPath);
        co_return;
    }
    try {
        // A parse failure throws before the assignment, so config keeps its earlier state.
        config = Config::FromJson(request->Text());
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("{} ({})", e.what(), rootConfigPath));
    }
}

} // namespace CoolFramework
