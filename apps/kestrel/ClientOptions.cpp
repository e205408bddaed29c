/*
 * Turns the command line into a ClientOptions and the settings JSON into a ClientSettings. Each
 * function stops at its first problem and returns nullopt with error saying what it was. Reading a
 * settings file only loads its bytes and passes them to the text check, so a file and a string are
 * judged alike. That check goes from syntax to member types, then to connectType, and last to the
 * host it needs; the later steps read members without testing their type again, so the order
 * matters.
 */
#include "apps/kestrel/ClientOptions.h"
#include "launcher/update/JsonSyntax.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

const char* ClientUsage() {
    return "usage: kestrel [--settings FILE] [--data DIR] [--packaged DIR] [--headless | --window]\n"
           "               [--frames N] [--fps F] [--screen WxH] [--screenshot FILE.png]\n"
           "               [--frame-dump FILE.txt] [--quit-on-log TEXT]\n";
}

std::optional<ClientOptions> ParseClientOptions(int argc, const char* const* argv, std::string& error) {
    ClientOptions o;
    error.clear(); // what a display flag reports is told apart by it
    for (int i = 1; i < argc; ++i) {
        // A true result covers a display flag with a bad value as well; a non-empty error is what
        // separates the two.
        if (TakeDisplayFlag(argc, argv, i, o, error)) {
            if (!error.empty())
                return std::nullopt;
            continue;
        }
        const std::string flag = argv[i];
        // Keep this list in step with the chain that stores the value: a flag named only here
        // would end up in quitOnLog.
        if (flag != "--settings" && flag != "--data" && flag != "--packaged" && flag != "--frame-dump" &&
            flag != "--quit-on-log") {
            error = "unknown option " + flag;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = flag + " needs a value";
            return std::nullopt;
        }
        // Stepping i over the value keeps the loop from reading it as a flag. When a flag is
        // repeated, the last value wins.
        const char* value = argv[++i];
        if (!*value) {
            error = flag + " needs a non-empty value";
            return std::nullopt;
        }
        (flag == "--settings"     ? o.settingsFile
         : flag == "--data"       ? o.persistentData
         : flag == "--packaged"   ? o.packagedDir
         : flag == "--frame-dump" ? o.frameDump
                                  : o.quitOnLog) = value;
    }
    return o;
}

std::optional<ClientSettings> CheckClientSettings(const std::string& text, const std::string& origin,
                                                  std::string& error) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception&) {
        // Never the parser's own message: it quotes the text, which may hold a secret.
        error = fmt::format("settings file {}: not JSON ({})", origin, CoolFramework::JsonSyntaxError(text));
        return std::nullopt;
    }
    // An array or a bare number is valid JSON too, and without this test it would be reported as
    // lacking connectType.
    if (!j.is_object()) {
        error = fmt::format("settings file {}: expected a JSON object", origin);
        return std::nullopt;
    }
    // Returns nullopt itself, so a failed check can set error and leave in one statement.
    auto wrongType = [&](const char* member, const char* kind) {
        error = fmt::format("settings file {}: member \"{}\" must be {}", origin, member, kind);
        return std::nullopt;
    };
    static const char* kTexts[] = {"testHost1",      "testHost2",     "productionHost", "cdnHost",
                                   "developBase",    "releaseBase",   "reviewBase",     "intranetBase",
                                   "productBase",    "channelBase",   "packageRoot",    "packageA",
                                   "packageB",       "appVersion",    "appSign_Test",   "appSign_Release",
                                   "gameServerHost", "patchPublicKey"};
    for (const char* m : kTexts)
        if (j.contains(m) && !j[m].is_string())
            return wrongType(m, "a string");
    for (const char* m : {"useLocalRes", "isZegoTest"})
        if (j.contains(m) && !j[m].is_boolean())
            return wrongType(m, "true or false");
    // A negative number or a fraction is not stored as unsigned and fails the first test;
    // 4294967296 passes it and fails the second.
    for (const char* m : {"appId_Test", "appId_Release"})
        if (j.contains(m) && (!j[m].is_number_unsigned() || j[m].get<uint64_t>() > UINT32_MAX))
            return wrongType(m, "an unsigned number up to 4294967295");
    for (const char* m : {"testHost1", "testHost2", "productionHost", "cdnHost", "gameServerHost"})
        if (j.contains(m)) {
            const std::string host = j[m].get<std::string>();
            // An empty host passes here and is refused further down only if the chosen connectType
            // needs it.
            if (!host.empty() && (host.find_first_not_of(" \t\r\n") == std::string::npos ||
                                  host.find_first_of(" \t\r\n") != std::string::npos))
                return wrongType(m, "a host name without blanks");
        }

    // The connect type chooses every endpoint; a file without one would send the client
    // to the compiled-in production hosts.
    static constexpr std::array<const char*, 5> kTypes = {"Develop", "Release", "Review", "Intranet",
                                                          "Product"};
    // Runs parallel to kTypes by index, so both arrays must change together: Intranet is entry 3
    // and takes testHost2.
    static constexpr std::array<const char*, 5> kHostOf = {"testHost1", "productionHost", "testHost1",
                                                           "testHost2", "productionHost"};
    if (!j.contains("connectType")) {
        error = fmt::format("settings file {}: member \"connectType\" is missing (Develop, Release, Review, "
                            "Intranet or Product)",
                            origin);
        return std::nullopt;
    }
    int type = -1;
    const auto& ct = j["connectType"];
    // Accepts the exact name or its index: "Intranet" and 3 both give type 3, while "intranet",
    // "3" in quotes and 5 leave it at -1.
    for (int i = 0; i < 5; ++i)
        if ((ct.is_string() && ct.get<std::string>() == kTypes[i]) ||
            (ct.is_number_integer() && ct.get<int64_t>() == i))
            type = i;
    if (type < 0) {
        error = fmt::format(
            "settings file {}: connectType {} is not Develop, Release, Review, Intranet or Product", origin,
            ct.dump());
        return std::nullopt;
    }
    const char* host = kHostOf[static_cast<size_t>(type)];
    // A missing host and an empty one are refused alike. The type check above has made sure that a
    // present one is a string.
    if (!j.contains(host) || j[host].get<std::string>().empty()) {
        error = fmt::format(
            "settings file {}: member \"{}\" is missing (connectType {} takes its servers from it)", origin,
            host, kTypes[static_cast<size_t>(type)]);
        return std::nullopt;
    }
    ClientSettings s;
    // The text is kept as it came, not written out again from the parsed JSON.
    s.text = text;
    if (j.contains("gameServerHost"))
        s.gameServerHost = j["gameServerHost"].get<std::string>();
    return s;
}

std::optional<ClientSettings> ReadClientSettings(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("settings file {}: cannot be read ({})", path, std::strerror(errno));
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file leaves the text empty, and the check then reports it as not JSON.
    text << in.rdbuf();
    return CheckClientSettings(text.str(), path, error);
}
