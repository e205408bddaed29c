// Persistent key-value preferences in a JSON file (text, integer and float values).
// The file is "prefs.json" in the persistent-data directory unless SetFile() says
// otherwise; it is read on first use and written on every change (through a temporary,
// so a failed write keeps the old one).
#pragma once

#include <string>

namespace engine {

class Prefs {
public:
    static void SetFile(const std::string& path);

    static std::string GetString(const std::string& key, const std::string& fallback = {});
    static int GetInt(const std::string& key, int fallback = 0);
    static float GetFloat(const std::string& key, float fallback = 0);
    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Forgets what was read, so the next use reads the file again (tests).
    static void Reload();
};

} // namespace engine
