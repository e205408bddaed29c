/*
 * Finds the configured edit password and compares input with it. Read tries the environment first
 * and the settings file second, and Matches calls Read every time, so a changed file counts at the
 * next attempt.
 */
#include "tools/scenes/ToolsPassword.h"

#include "engine/core/JsonReader.h"
#include "engine/core/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace CoolFramework {

namespace {

// The password stays text, so leading zeros count: "007" passes, "7" and "+12" do not.
bool IsThreeDigits(const std::string& text) {
    return text.size() == 3 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::optional<std::string> ToolsPassword::Read(std::string& whyNot) {
    // An empty variable counts as unset. One with a malformed value ends the search here, without
    // falling back to the file.
    if (const char* env = std::getenv(EnvironmentVariable); env && *env) {
        if (IsThreeDigits(env))
            return std::string(env);
        whyNot = std::string("the edit password in ") + EnvironmentVariable + " is not three decimal digits";
        return std::nullopt;
    }
    const std::string path = engine::Paths::PersistentDataPath() + "/" + SettingsFile;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        whyNot = std::string("no edit password is set: set ") + EnvironmentVariable +
                 " or \"editPassword\" in " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        const auto doc = engine::ReadOrderedJson(text.str());
        // A document that is not an object takes the same path as a missing member.
        const auto it = doc.is_object() ? doc.find("editPassword") : doc.end();
        if (it == doc.end() || !it->is_string()) {
            whyNot = path + ": \"editPassword\" is missing or not a string";
            return std::nullopt;
        }
        const std::string password = it->get<std::string>();
        if (!IsThreeDigits(password)) {
            whyNot = path + ": \"editPassword\" is not three decimal digits";
            return std::nullopt;
        }
        return password;
    } catch (const std::exception& e) {
        whyNot = path + ": " + e.what();
        return std::nullopt;
    }
}

// whyNot is written only when Read fails; a wrong input returns false and leaves it as the caller
// passed it.
bool ToolsPassword::Matches(const std::string& input, std::string& whyNot) {
    const std::optional<std::string> password = Read(whyNot);
    return password && input == *password;
}

} // namespace CoolFramework
