// HotLoadManager: the update paths under the persistent-data directory, the version
// records and the download counters of the patch loop.
//
// The paths are built by Init() from the values Paths and DataManager hold at that
// moment (Main's start calls it; tests call Reset() after rooting Paths).
#pragma once

#include "engine/core/Task.h"
#include "launcher/update/Config.h"
#include "launcher/update/Manifest.h"
#include "launcher/update/PatchFile.h"
#include "launcher/update/VersionConfig.h"

#include <cstdint>
#include <optional>
#include <string>

namespace CoolFramework {

class HotLoadManager {
public:
    static inline std::string localPath;
    static inline std::string rootConfigPath;
    static inline std::string versionPath;
    static inline const std::string abResourcestName = "ABResources";
    static inline const std::string manifestName = "manifest.json";
    static inline const std::string loadingUIPath = "ui_4/loading";
    static inline const std::string startBackPath = "ui_4/other";
    static inline const std::string dllName = "HotFix_Kestrel.dll";
    static inline const std::string pdbName = "HotFix_Kestrel.pdb";
    static inline Manifest localManifest;
    static inline Manifest urlManifest;
    static inline std::optional<Config> config;
    static inline std::string TempPath;
    static inline VersionConfig LocalVersion;
    static inline VersionConfig TempVersion;
    static inline std::string TempVersionPath;
    static inline uint64_t Size = 0;
    static inline uint64_t CurSize = 0;
    static inline int32_t Count = 0;
    static inline int32_t CurIdex = 0;
    static inline uint64_t StartDownSize = 0;
    static inline PatchFile urlPatchFile;

    // Builds the paths once.
    static void Init();
    // Rebuilds the paths and clears the records and counters.
    static void Reset();

    static std::string GetPatchesUrl(const std::string& localVersion);
    // The patch list's address for a local version: the list address with its query.
    static std::string PatchesUrlFor(const std::string& patchesUrl, const std::string& localVersion,
                                     const std::string& appVersion);
    static std::string GetReportUrl();
    // True when urlVer is newer than localVer, field by field as numbers over the
    // first three fields. Throws std::invalid_argument naming a version that does not
    // have three numeric fields.
    static bool IsLoadHot(const std::string& urlVer, const std::string& localVer);
    // Frame-stepped: one GET of rootConfigPath, parsed into config.
    static engine::Task SetConfig();

private:
    static inline bool s_initialized = false;
};

} // namespace CoolFramework
