// ToolsPassword: the edit password of the table tools — three decimal digits that open
// the template editor and the template actions of the table editor. It is a setting,
// never part of the program: the environment variable KESTREL_TOOLS_PASSWORD, or else
// the member "editPassword" of "tools-settings.json" in the persistent-data folder.
//
//   std::string why;
//   if (auto pw = ToolsPassword::Read(why)) ok = input == *pw; else Toast(why);
#pragma once

#include <optional>
#include <string>

namespace CoolFramework {

class ToolsPassword {
public:
    static constexpr const char* EnvironmentVariable = "KESTREL_TOOLS_PASSWORD";
    static constexpr const char* SettingsFile = "tools-settings.json";

    // The password, or nullopt with `whyNot` saying what is missing or wrong (never the
    // text that was read).
    static std::optional<std::string> Read(std::string& whyNot);
    // Whether `input` is the password; false (with `whyNot`) when none is set.
    static bool Matches(const std::string& input, std::string& whyNot);
};

} // namespace CoolFramework
