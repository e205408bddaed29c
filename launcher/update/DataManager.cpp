/*
 * Holds the build settings and derives the service addresses from them. LoadBuildSettings finds
 * the file and passes its text to ApplyBuildSettings, which checks each member on staged copies
 * and commits them together; secrets from the environment are laid on top on every path, including
 * a missing or refused file. The URL methods read CurConnectType and endpoints() afresh on each
 * call, so a changed setting shows in the next result, but strings built earlier by callers do not
 * follow. The settings are shared statics without a lock.
 */
#include "launcher/update/DataManager.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "launcher/update/JsonSyntax.h"
#include "launcher/update/PatchSignature.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using CT = DataManager::ConnectType;

// Puts the slash between host and path itself, so path segments are stored without a leading one.
std::string Join(const std::string& scheme, const std::string& host, const std::string& path) {
    return scheme + "://" + host + "/" + path;
}

// Returns a reference into the live endpoint table, not a copy, which is why the fallback for a
// value outside the enum has to be a static string.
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
    static const std::string none;
    return none;
}

// Accepts exactly 64 hexadecimal digits in either case. The loop uses unsigned char because
// isxdigit is undefined for negative values.
bool IsSignature(const std::string& s) {
    if (s.size() != 64)
        return false;
    for (unsigned char c : s)
        if (!std::isxdigit(c))
            return false;
    return true;
}

// The environment overrides the file for the secrets; a malformed value is refused
// without echoing it.
void ApplySecretsFromEnvironment() {
    auto take = [](const char* name, std::string& out) {
        const char* v = std::getenv(name);
        // An unset or empty variable leaves the current value alone, so the environment can
        // replace a signature but not clear it.
        if (!v || !*v)
            return;
        if (!IsSignature(v)) {
            engine::Log::Error(fmt::format("{}: not a 64-digit hexadecimal signature; ignored", name));
            return;
        }
        out = v;
    };
    take("KESTREL_LIVE_APP_SIGN_TEST", DataManager::appSign_Test);
    take("KESTREL_LIVE_APP_SIGN_RELEASE", DataManager::appSign_Release);
}

} // namespace

DataManager::Endpoints& DataManager::endpoints() {
    // Built on first use, with the header's defaults. Callers get the object itself, so writing
    // through the reference changes later URLs.
    static Endpoints e;
    return e;
}

std::string DataManager::WebSocketUrl() {
    const auto& e = endpoints();
    switch (CurConnectType) {
    case CT::Develop:
    case CT::Review:
        return Join("ws", e.testHost1, BaseOf(CurConnectType));
    case CT::Release:
    case CT::Product:
        return Join("wss", e.productionHost, BaseOf(CurConnectType));
    case CT::Intranet:
        // Join has no port parameter, so the port is attached to the host. The Intranet feedback
        // and exception addresses use the same host without it.
        return Join("ws", e.testHost2 + ":8080", e.intranetBase);
    }
    return "";
}

// The host for a server set differs by method: Release goes to testHost1 here, but to
// productionHost in WebSocketUrl and ErrCollectUrl. Check each switch separately when changing
// one.
std::string DataManager::FeedbackUrl() {
    const auto& e = endpoints();
    switch (CurConnectType) {
    case CT::Develop:
    case CT::Release:
    case CT::Review:
        return Join("http", e.testHost1, BaseOf(CurConnectType) + "/feedback");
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
        return Join("http", e.testHost1, BaseOf(CurConnectType) + "/exception");
    // Release and Product share the host but not the scheme: http here, https for Product.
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
        return Join("http", e.testHost1, e.channelBase + "/patches");
    case CT::Product:
        return Join("https", e.productionHost, e.channelBase + "/patches");
    // Release, Review and Intranet have no patch address, so callers must expect an empty string.
    default:
        return "";
    }
}

// Develop shares packageA and the production host with Product; Release is the one set that reads
// packageB. Review and Intranet get an empty string.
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

// Mirrors HotPackageUrl with cdnHost in place of productionHost, so the two switches need to stay
// in step.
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

// The suffix marks the server set: with appVersion 1.0.0, Develop gives "v1.0.0D" and Product
// plain "v1.0.0".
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

// Covers the settings only; room, stream, login and cloud values keep their contents.
void DataManager::ResetToDefaults() {
    CurConnectType = CT::Product;
    CurLoginType = LoginType::PublisherSDK;
    UseLocalRes = false;
    IsZegoTest = false;
    appId_Test = appId_Release = 0;
    appSign_Test.clear();
    appSign_Release.clear();
    patchPublicKey.clear();
    endpoints() = Endpoints{};
}

bool DataManager::LoadBuildSettings(const std::string& path) {
    std::string file = path;
    if (file.empty()) {
        const char* env = std::getenv("KESTREL_BUILD_SETTINGS");
        // The path argument wins, then a non-empty environment variable, then the file in the data
        // directory.
        file = env && *env ? env : engine::Paths::DataPath() + "/build_settings.json";
    }
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened counts as "no settings" and is a success, but the environment's
    // secrets still apply.
    if (!in) {
        ApplySecretsFromEnvironment();
        return true;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ApplyBuildSettings(text.str(), file);
}

bool DataManager::ApplyBuildSettings(const std::string& jsonText, const std::string& origin) {
    nlohmann::json j;
    try {
        // The inner try replaces the parser's exception with a neutral message; the outer one logs
        // it, and handles valid JSON that is not an object in the same way.
        try {
            j = nlohmann::json::parse(jsonText);
        } catch (const nlohmann::json::exception&) {
            // A syntax error or a number out of range. Never the parser's own message: it quotes the text,
            // which may hold a secret.
            throw std::runtime_error("not JSON (" + CoolFramework::JsonSyntaxError(jsonText) + ")");
        }
        if (!j.is_object())
            throw std::runtime_error("expected a JSON object");
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("build settings {}: {}; defaults kept", origin, e.what()));
        ApplySecretsFromEnvironment();
        return false;
    }
    // Read everything first so a bad member applies nothing.
    ConnectType connect = CurConnectType;
    // The staged copies start from the current values, so a member absent from the JSON keeps what
    // is set now, which need not be the compiled-in default.
    bool useLocal = UseLocalRes, zegoTest = IsZegoTest;
    uint32_t idTest = appId_Test, idRelease = appId_Release;
    std::string signTest = appSign_Test, signRelease = appSign_Release;
    std::string publicKey = patchPublicKey;
    Endpoints e = endpoints();
    try {
        if (auto it = j.find("connectType"); it != j.end()) {
            // The index is cast straight to ConnectType, so the order must match the enum values.
            // Both "Intranet" and the number 3 select Intranet.
            static const char* names[] = {"Develop", "Release", "Review", "Intranet", "Product"};
            bool found = false;
            for (int i = 0; i < 5; ++i)
                if ((it->is_string() && it->get<std::string>() == names[i]) ||
                    (it->is_number_integer() && it->get<int64_t>() == i)) {
                    connect = static_cast<ConnectType>(i);
                    found = true;
                }
            if (!found)
                throw std::runtime_error("connectType must be Develop, Release, Review, Intranet or Product");
        }
        // For this and the following readers, an absent member leaves the staged value alone,
        // while one of the wrong type makes get throw and so rejects the whole file.
        auto flag = [&](const char* name, bool& out) {
            if (auto it = j.find(name); it != j.end())
                out = it->get<bool>();
        };
        auto text = [&](const char* name, std::string& out) {
            if (auto it = j.find(name); it != j.end())
                out = it->get<std::string>();
        };
        auto id = [&](const char* name, uint32_t& out) {
            if (auto it = j.find(name); it != j.end()) {
                // Read as 64 bits so the range test sees the full number: 4294967296 is refused
                // here, where a direct 32-bit read would wrap to 0. Negative and fractional
                // numbers fail the first test.
                if (!it->is_number_unsigned() || it->get<uint64_t>() > UINT32_MAX)
                    throw std::runtime_error(std::string(name) +
                                             " must be an unsigned number up to 4294967295");
                out = static_cast<uint32_t>(it->get<uint64_t>());
            }
        };
        auto sign = [&](const char* name, std::string& out) {
            if (auto it = j.find(name); it != j.end()) {
                const auto v = it->get<std::string>();
                // An empty string is allowed and clears the signature. The error names the member
                // but not its value, since the message is logged.
                if (!v.empty() && !IsSignature(v))
                    throw std::runtime_error(std::string(name) + " must be 64 hexadecimal digits");
                out = v;
            }
        };
        flag("useLocalRes", useLocal);
        flag("isZegoTest", zegoTest);
        id("appId_Test", idTest);
        id("appId_Release", idRelease);
        sign("appSign_Test", signTest);
        sign("appSign_Release", signRelease);
        if (auto it = j.find("patchPublicKey"); it != j.end()) {
            const auto v = it->get<std::string>();
            // An empty string skips the check and unsets the key. CheckPublicKey answers with the
            // reason for refusal, so an empty answer means accepted.
            if (!v.empty())
                if (const std::string why = CoolFramework::PatchSignature::CheckPublicKey(v); !why.empty())
                    throw std::runtime_error("patchPublicKey is not a patch public key: " + why);
            publicKey = v;
        }
        text("appVersion", e.appVersion);
        text("testHost1", e.testHost1);
        text("testHost2", e.testHost2);
        text("productionHost", e.productionHost);
        text("cdnHost", e.cdnHost);
        text("developBase", e.developBase);
        text("releaseBase", e.releaseBase);
        text("reviewBase", e.reviewBase);
        text("intranetBase", e.intranetBase);
        text("productBase", e.productBase);
        text("channelBase", e.channelBase);
        text("packageRoot", e.packageRoot);
        text("packageA", e.packageA);
        text("packageB", e.packageB);
    } catch (const std::exception& ex) {
        engine::Log::Error(fmt::format("build settings {}: {}; defaults kept", origin, ex.what()));
        ApplySecretsFromEnvironment();
        return false;
    }
    // The commit point: every check has passed, and no setting was touched before this line.
    CurConnectType = connect;
    UseLocalRes = useLocal;
    IsZegoTest = zegoTest;
    appId_Test = idTest;
    appId_Release = idRelease;
    appSign_Test = signTest;
    appSign_Release = signRelease;
    patchPublicKey = publicKey;
    endpoints() = e;
    // Runs after the commit so that the environment wins over the signatures from the file.
    ApplySecretsFromEnvironment();
    return true;
}
