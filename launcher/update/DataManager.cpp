/*
 * Builds the client's service URLs from the connect type and the endpoint table, and loads the
 * settings behind them. LoadBuildSettings picks and reads a file, ApplyBuildSettings parses its
 * text over the values held now, and Apply copies the outcome into the static members. Each of
 * these paths ends by letting the environment override the two signatures. URLs are put together
 * anew at each call, so a change of settings shows in the next one, and a connect type without an
 * endpoint gives an empty string.
 */
#include "launcher/update/DataManager.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "launcher/update/BuildSettings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using CT = DataManager::ConnectType;

// Puts exactly one slash between host and path. The host may carry a port, but a path that begins
// with a slash would get two.
std::string Join(const std::string& scheme, const std::string& host, const std::string& path) {
    return scheme + "://" + host + "/" + path;
}

// The result refers into the shared table, so its text changes with the next Apply or
// ResetToDefaults.
const std::string& BaseOf(CT type) {
    const auto& e = DataManager::endpoints();
    switch (type) {
    case CT::Develop:
        return e.developBase;
    case CT::Release:
        return e.releaseBase;
    case CT::Review:
        return e.reviewBase;
    case CT::Intranet:
        return e.intranetBase;
    case CT::Product:
        return e.productBase;
    }
    // Reached only by a number outside the enumeration; the static string gives the returned
    // reference something to refer to.
    static const std::string none;
    return none;
}

// The environment overrides the file for the secrets; a malformed value is refused
// without echoing it.
void ApplySecretsFromEnvironment() {
    auto take = [](const char* name, std::string& out) {
        const char* v = std::getenv(name);
        // Unset and empty mean the same: the signature read from the file stays.
        if (!v || !*v)
            return;
        if (!IsLiveVideoSignature(v)) {
            engine::Log::Error(fmt::format("{}: not a 64-digit hexadecimal signature; ignored", name));
            return;
        }
        out = v;
    };
    take("KESTREL_LIVE_APP_SIGN_TEST", DataManager::appSign_Test);
    take("KESTREL_LIVE_APP_SIGN_RELEASE", DataManager::appSign_Release);
}

// Test host 1 stands in for the game server unless the settings name one.
const std::string& GameHost(const DataManager::Endpoints& e) {
    return e.gameServerHost.empty() ? e.testHost1 : e.gameServerHost;
}

} // namespace

DataManager::Endpoints& DataManager::endpoints() {
    // Built on the first call, so code that runs during static initialisation also finds a
    // complete table.
    static Endpoints e;
    return e;
}

std::string DataManager::WebSocketUrl() {
    const auto& e = endpoints();
    switch (CurConnectType) {
    case CT::Develop:
    case CT::Review:
        return Join("ws", GameHost(e), BaseOf(CurConnectType));
    case CT::Release:
    case CT::Product:
        return Join("wss", e.productionHost, BaseOf(CurConnectType));
    case CT::Intranet:
        // The port is added here, so testHost2 must be a bare host; FeedbackUrl and ErrCollectUrl
        // use it without a port.
        return Join("ws", e.testHost2 + ":8080", e.intranetBase);
    }
    return "";
}

// The connect types are grouped differently here than in WebSocketUrl and ErrCollectUrl: Release
// uses the game host for feedback and the production host for the other two. The switches
// therefore cannot share one choice of host.
std::string DataManager::FeedbackUrl() {
    const auto& e = endpoints();
    switch (CurConnectType) {
    case CT::Develop:
    case CT::Release:
    case CT::Review:
        return Join("http", GameHost(e), BaseOf(CurConnectType) + "/feedback");
    case CT::Intranet:
        return Join("http", e.testHost2, e.intranetBase + "/feedback");
    case CT::Product:
        return Join("https", e.productionHost, e.productBase + "/feedback");
    }
    return "";
}

std::string DataManager::ErrCollectUrl() {
    const auto& e = endpoints();
    switch (CurConnectType) {
    case CT::Develop:
    case CT::Review:
        return Join("http", GameHost(e), BaseOf(CurConnectType) + "/exception");
    case CT::Release:
        return Join("http", e.productionHost, e.releaseBase + "/exception");
    case CT::Intranet:
        return Join("http", e.testHost2, e.intranetBase + "/exception");
    case CT::Product:
        return Join("https", e.productionHost, e.productBase + "/exception");
    }
    return "";
}

std::string DataManager::PatchesUrl() {
    const auto& e = endpoints();
    switch (CurConnectType) {
    case CT::Develop:
        // Takes testHost1 directly, not GameHost: a separate game server does not serve the
        // patches.
        return Join("http", e.testHost1, e.channelBase + "/patches");
    case CT::Product:
        return Join("https", e.productionHost, e.channelBase + "/patches");
    default:
        return "";
    }
}

std::string DataManager::HotPackageUrl() {
    const auto& e = endpoints();
    switch (CurConnectType) {
    case CT::Develop:
    case CT::Product:
        return Join("https", e.productionHost, e.packageRoot + "/" + e.packageA);
    case CT::Release:
        return Join("https", e.productionHost, e.packageRoot + "/" + e.packageB);
    default:
        return "";
    }
}

// Gives the same path as HotPackageUrl on the CDN host; a change to the choice of package belongs
// in both.
std::string DataManager::CdnPackageUrl() {
    const auto& e = endpoints();
    switch (CurConnectType) {
    case CT::Develop:
    case CT::Product:
        return Join("https", e.cdnHost, e.packageRoot + "/" + e.packageA);
    case CT::Release:
        return Join("https", e.cdnHost, e.packageRoot + "/" + e.packageB);
    default:
        return "";
    }
}

// The suffix letter marks the connect type: appVersion 1.0.0 gives v1.0.0S for Review and plain
// v1.0.0 for Product.
std::string DataManager::ApkVersion() {
    const std::string v = "v" + endpoints().appVersion;
    switch (CurConnectType) {
    case CT::Develop:
        return v + "D";
    case CT::Release:
        return v + "R";
    case CT::Review:
        return v + "S";
    case CT::Intranet:
        return v + "I";
    case CT::Product:
        return v;
    }
    return "";
}

void DataManager::ResetLiveData() {
    roomId = "";
    streamId = "";
    PlayerType = 0;
}

// Leaves the login and live-room data alone and does not read the environment. The numbers here
// repeat the initialisers in the header and must stay equal to them.
void DataManager::ResetToDefaults() {
    CurConnectType = CT::Product;
    CurLoginType = LoginType::PublisherSDK;
    UseLocalRes = false;
    IsZegoTest = false;
    appId_Test = appId_Release = 0;
    appSign_Test.clear();
    appSign_Release.clear();
    patchPublicKey.clear();
    updateConnectTimeout = 10;
    updateStallTimeout = 30;
    endpoints() = Endpoints{};
}

bool DataManager::LoadBuildSettings(const std::string& path) {
    std::string file = path;
    // An explicit path wins, then a non-empty environment variable, then the file in the data
    // folder.
    if (file.empty()) {
        const char* env = std::getenv("KESTREL_BUILD_SETTINGS");
        file = env && *env ? env : engine::Paths::DataPath() + "/build_settings.json";
    }
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened is no error: the values held now stay, and only the environment
    // is applied.
    if (!in) {
        ApplySecretsFromEnvironment();
        return true;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ApplyBuildSettings(text.str(), file);
}

bool DataManager::ApplyBuildSettings(const std::string& jsonText, const std::string& origin) {
    std::string error;
    // Parsing over Current() makes files add up: text that holds only useLocalRes changes that one
    // member.
    const std::optional<BuildSettings> settings =
        ParseBuildSettings(jsonText, Current(), ServersGiven::Optional, error);
    if (!settings) {
        engine::Log::Error(fmt::format("build settings {}: {}; defaults kept", origin, error));
        ApplySecretsFromEnvironment();
        return false;
    }
    Apply(*settings);
    return true;
}

// A snapshot by value. A new setting has to be added both here and in Apply; left out here, the
// next partial file would put it back to its default.
BuildSettings DataManager::Current() {
    return {.connectType = CurConnectType,
            .useLocalRes = UseLocalRes,
            .isZegoTest = IsZegoTest,
            .appId_Test = appId_Test,
            .appId_Release = appId_Release,
            .appSign_Test = appSign_Test,
            .appSign_Release = appSign_Release,
            .patchPublicKey = patchPublicKey,
            .updateConnectTimeout = updateConnectTimeout,
            .updateStallTimeout = updateStallTimeout,
            .endpoints = endpoints()};
}

void DataManager::Apply(const BuildSettings& settings) {
    CurConnectType = settings.connectType;
    UseLocalRes = settings.useLocalRes;
    IsZegoTest = settings.isZegoTest;
    appId_Test = settings.appId_Test;
    appId_Release = settings.appId_Release;
    appSign_Test = settings.appSign_Test;
    appSign_Release = settings.appSign_Release;
    patchPublicKey = settings.patchPublicKey;
    updateConnectTimeout = settings.updateConnectTimeout;
    updateStallTimeout = settings.updateStallTimeout;
    endpoints() = settings.endpoints;
    // Comes last, so that a signature from the environment replaces the one just copied from the
    // settings.
    ApplySecretsFromEnvironment();
}
