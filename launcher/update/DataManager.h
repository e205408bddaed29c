// DataManager: the build settings (server set, development mode, endpoint hosts and
// path segments, live-video ids) and the login and live-room data the account bridge
// and hot-fix code fill in. Every endpoint is a pure function of CurConnectType.
//
// Settings come from the build-settings file (BuildSettings.h, read once by the client's
// root and applied here) over compiled-in defaults; this is the copy hot-fix code sees.
// The live-video signatures are secrets: they come only from that file or from the
// environment (KESTREL_LIVE_APP_SIGN_TEST, KESTREL_LIVE_APP_SIGN_RELEASE) and are never
// logged.
#pragma once

#include <cstdint>
#include <string>

struct BuildSettings;

class DataManager {
public:
    enum class ConnectType : int32_t { Develop = 0, Release = 1, Review = 2, Intranet = 3, Product = 4 };
    enum class LoginType : int32_t { Normal = 0, SecondPublisherSDK = 1, PublisherSDK = 2 };

    static inline ConnectType CurConnectType = ConnectType::Product;
    static inline LoginType CurLoginType = LoginType::PublisherSDK;
    static inline bool UseLocalRes = false;
    static inline bool IsZegoTest = false;
    static inline uint32_t appId_Test = 0;
    static inline uint32_t appId_Release = 0;
    static inline std::string appSign_Test;
    static inline std::string appSign_Release;
    // Base64 of the publisher's Ed25519 public key. When set, every patch archive must
    // carry the publisher's signature ("<archive url>.sig") before it is unpacked.
    static inline std::string patchPublicKey;
    // Seconds an update request may take to connect, and to go without any progress.
    static inline uint32_t updateConnectTimeout = 10;
    static inline uint32_t updateStallTimeout = 30;
    static inline std::string roomId, streamId;
    static inline std::string cloudUserId, cloudUserName, cloudToken, cloudPhone;
    static inline std::string cId = "1111";
    static inline int32_t PlayerType = 0;
    static inline std::string WRENUserId, WRENUserName, WRENState, WRENPhone;

    // Hosts and path segments of the endpoint table, and the installed application's
    // version string.
    struct Endpoints {
        std::string testHost1 = "dev1.kestrel.example";
        std::string testHost2 = "dev2.kestrel.example";
        std::string productionHost = "api.kestrel.example";
        std::string cdnHost = "cdn.kestrel.example";
        // The game server's host (connection, feedback and exception report) when it is
        // not test host 1, which then serves only the patches: locally they are two
        // processes. Empty: test host 1 serves both.
        std::string gameServerHost;
        std::string developBase = "dev";
        std::string releaseBase = "release";
        std::string reviewBase = "review";
        std::string intranetBase = "intranet";
        std::string productBase = "product";
        std::string channelBase = "channel/1111";
        std::string packageRoot = "package";
        std::string packageA = "kestrel_a";
        std::string packageB = "kestrel_b";
        std::string appVersion = "1.0.0";
    };
    static Endpoints& endpoints();

    static std::string WebSocketUrl();
    static std::string FeedbackUrl();
    static std::string ErrCollectUrl();
    static std::string PatchesUrl();
    static std::string HotPackageUrl();
    static std::string CdnPackageUrl();
    static std::string ApkVersion();

    static void ResetLiveData();

    // The build settings held now, and the whole set replaced by settings read once
    // (then the environment's secrets).
    static BuildSettings Current();
    static void Apply(const BuildSettings& settings);
    // Applies a build-settings file over the current values, then the environment's
    // secrets. A missing file keeps the defaults; a malformed one is logged, applies
    // nothing and returns false. The default path is $KESTREL_BUILD_SETTINGS, else
    // the application data path + "/build_settings.json".
    static bool LoadBuildSettings(const std::string& path = {});
    // Same, from JSON text.
    static bool ApplyBuildSettings(const std::string& jsonText, const std::string& origin);
    // Back to the compiled-in defaults (tests).
    static void ResetToDefaults();
};
