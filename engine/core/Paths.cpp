/*
 * Works out the data directories in a fixed order: the configured value, then an environment
 * variable, then a default. Values are resolved again on each call under one mutex, so a later
 * Configure or environment change shows in the next result.
 */
#include "engine/core/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace engine {
namespace {

std::mutex g_mutex;
PathSettings g_settings;

// A variable that is set but empty counts as unset, so callers only test for an empty string.
std::string FromEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

std::string UserDataRoot() {
    if (auto xdg = FromEnv("XDG_DATA_HOME"); !xdg.empty())
        return xdg + "/kestrel";
    if (auto home = FromEnv("HOME"); !home.empty())
        return home + "/.local/share/kestrel";
    return std::filesystem::temp_directory_path().string() + "/kestrel";
}

std::string Pick(const std::string& configured, const char* env, const std::string& fallback) {
    if (!configured.empty())
        return configured;
    if (auto v = FromEnv(env); !v.empty())
        return v;
    return fallback;
}

} // namespace

// Replaces all three settings together; a field left empty goes back to its environment variable
// or default.
void Paths::Configure(const PathSettings& settings) {
    std::lock_guard lock(g_mutex);
    g_settings = settings;
}

std::string Paths::PersistentDataPath() {
    std::lock_guard lock(g_mutex);
    return Pick(g_settings.persistentDataPath, "KESTREL_PERSISTENT_DATA", UserDataRoot());
}

// The result isn't normalized: an executable in /opt/app/bin gives
// /opt/app/bin/../share/kestrel/packaged.
std::string Paths::PackagedPath() {
    std::lock_guard lock(g_mutex);
    return Pick(g_settings.packagedPath, "KESTREL_PACKAGED_DIR",
                ExecutableDir() + "/../share/kestrel/packaged");
}

std::string Paths::DataPath() {
    std::lock_guard lock(g_mutex);
    return Pick(g_settings.dataPath, "KESTREL_DATA_DIR", ExecutableDir());
}

// Must not lock g_mutex: PackagedPath and DataPath call it while holding that non-recursive mutex.
// If the link can't be read, the current directory stands in.
std::string Paths::ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path().string();
    return exe.parent_path().string();
}

} // namespace engine
