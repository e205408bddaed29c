/*
 * Keeps preferences as one JSON object in memory, behind a single mutex, and mirrors it to a file.
 * Each read or change takes the lock and loads the file if that has not happened yet; a change
 * then rewrites the whole file. File trouble is logged rather than thrown, so callers get
 * fallbacks or keep working on the values in memory.
 */
#include "engine/core/Prefs.h"

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace engine {
namespace {

// The mutex is not recursive, so the helpers ending in Locked expect the caller to hold it and
// must not take it again.
struct PrefsState {
    std::mutex mutex;
    std::string file;
    bool loaded = false;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
};

PrefsState& State() {
    static PrefsState s;
    return s;
}

std::string FileLocked(PrefsState& s) {
    return s.file.empty() ? Paths::PersistentDataPath() + "/prefs.json" : s.file;
}

void LoadLocked(PrefsState& s) {
    if (s.loaded)
        return;
    // Set before the read, so a missing or broken file is tried once and not again on each call.
    s.loaded = true;
    s.values = nlohmann::ordered_json::object();
    const std::string path = FileLocked(s);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::stringstream ss;
    ss << in.rdbuf();
    // Closed before the rename below, since some platforms refuse to move an open file.
    in.close();
    std::string problem;
    try {
        auto parsed = ReadOrderedJson(ss.str());
        if (parsed.is_object())
            s.values = std::move(parsed);
        else
            problem = "preferences are not a JSON object";
    } catch (const std::exception& e) {
        problem = fmt::format("preferences can't be read ({})", e.what());
    }
    if (problem.empty())
        return;
    // The next save writes over the file: keep what was there for whoever mends it.
    const std::string kept = path + ".unreadable";
    std::error_code ec;
    std::filesystem::rename(path, kept, ec);
    Log::Error(ec ? fmt::format("{}: {}; starting empty", path, problem)
                  : fmt::format("{}: {}; starting empty, the file is kept as {}", path, problem, kept));
}

void SaveLocked(PrefsState& s) {
    const std::string path = FileLocked(s);
    std::error_code ec;
    // An error here is not looked at: if the directory is missing, opening the temporary fails and
    // is logged instead.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << s.values.dump(2);
        if (!out) {
            Log::Error(fmt::format("{}: preferences can't be written", path));
            return;
        }
    }
    // The block above has closed the stream by now, so its buffered text is handed over before the
    // file takes its final name.
    std::filesystem::rename(tmp, path, ec);
    if (ec)
        Log::Error(fmt::format("{}: preferences can't be written: {}", path, ec.message()));
}

template <class T> void Set(const std::string& key, T value) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    // An existing key keeps its place in the file and a new one goes to the end. If the save
    // fails, the new value still holds in memory.
    s.values[key] = value;
    SaveLocked(s);
}

} // namespace

void Prefs::SetFile(const std::string& path) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    s.file = path;
    s.loaded = false;
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    auto it = s.values.find(key);
    return it != s.values.end() && it->is_string() ? it->get<std::string>() : fallback;
}

int Prefs::GetInt(const std::string& key, int fallback) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    auto it = s.values.find(key);
    // A stored 3.0 counts as a float and yields the fallback here, whereas GetFloat accepts a
    // stored 3 as well.
    return it != s.values.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

float Prefs::GetFloat(const std::string& key, float fallback) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    auto it = s.values.find(key);
    return it != s.values.end() && it->is_number() ? it->get<float>() : fallback;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}
void Prefs::SetInt(const std::string& key, int value) {
    Set(key, value);
}
void Prefs::SetFloat(const std::string& key, float value) {
    Set(key, static_cast<double>(value));
}

bool Prefs::HasKey(const std::string& key) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    return s.values.contains(key);
}

void Prefs::DeleteKey(const std::string& key) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    s.values.erase(key);
    SaveLocked(s);
}

void Prefs::DeleteAll() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    // Marked as loaded without reading, so the old contents cannot come back on the next use.
    s.loaded = true;
    s.values = nlohmann::ordered_json::object();
    SaveLocked(s);
}

void Prefs::Reload() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
}

} // namespace engine
