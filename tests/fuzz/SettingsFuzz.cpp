// The build-settings file, as the client checks it (CheckBuildSettings) and as
// DataManager applies it: an answer or a logged refusal, never an exception.
#include "engine/core/Log.h"
#include "launcher/update/BuildSettings.h"
#include "launcher/update/DataManager.h"
#include "tests/fuzz/FuzzTarget.h"

KESTREL_FUZZ_TARGET(settings) {
    static const bool quiet = (engine::Log::SetStderrEnabled(false), true);
    (void)quiet;
    const std::string text = kestrel::fuzz::AsText(data, size);
    std::string error;
    const auto checked = CheckBuildSettings(text, "settings.json", error);
    if (!checked && error.empty())
        __builtin_trap();
    DataManager::ResetToDefaults();
    DataManager::ApplyBuildSettings(text, "settings.json");
    // Whatever was applied still gives addresses.
    (void)DataManager::WebSocketUrl();
    (void)DataManager::PatchesUrl();
    (void)DataManager::ApkVersion();
    return 0;
}
