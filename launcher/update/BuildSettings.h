// BuildSettings: the build-settings file as typed values, read once. The client's root
// applies them to DataManager (the settings hot-fix code sees) and hands each subsystem
// the part it needs when it makes it.
//
//   std::string error;
//   const auto settings = ReadBuildSettings("dev.json", error);
//   // {"connectType":"Develop","testHost1":"127.0.0.1:8088","gameServerHost":"127.0.0.1:9000"}
//   if (!settings) show(error); // "settings file dev.json: member \"testHost1\" is missing (...)"
//   DataManager::Apply(*settings);
//
// Members: connectType (a name or its number), useLocalRes, isZegoTest, appId_Test,
// appId_Release, appSign_Test, appSign_Release, patchPublicKey, the update requests'
// time-outs in seconds (updateConnectTimeout, updateStallTimeout), appVersion, the hosts
// (testHost1, testHost2, productionHost, cdnHost, gameServerHost) and the path segments
// of the endpoint table. A member the file leaves out keeps the value it is read over.
//
// Errors name the file, the byte position and the member, never the text read: the
// live-video signatures are secrets.
#pragma once

#include "launcher/update/DataManager.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct BuildSettings {
    DataManager::ConnectType connectType = DataManager::ConnectType::Product;
    bool useLocalRes = false;
    bool isZegoTest = false;
    uint32_t appId_Test = 0;
    uint32_t appId_Release = 0;
    std::string appSign_Test;
    std::string appSign_Release;
    std::string patchPublicKey;
    uint32_t updateConnectTimeout = 10;
    uint32_t updateStallTimeout = 30;
    DataManager::Endpoints endpoints;
};

// One name per connect type, in the order of the enumeration.
std::string_view ConnectTypeName(DataManager::ConnectType type);
// The connect type of that name; nullopt for any other text.
std::optional<DataManager::ConnectType> ConnectTypeNamed(std::string_view name);

// Whether a file must say which servers it points at. The client requires it: a file
// without a connect type, or without the host that type takes its servers from, would
// send the client to the compiled-in production hosts.
enum class ServersGiven { Optional, Required };

// Reads JSON text over base. A fault gives nullopt and error set to what was wrong,
// e.g. "member \"useLocalRes\" must be true or false"; nothing of base is changed.
std::optional<BuildSettings> ParseBuildSettings(const std::string& text, const BuildSettings& base,
                                                ServersGiven servers, std::string& error);

// The client's check of its settings file, over the compiled-in defaults, servers
// required; errors begin with "settings file <origin>: ".
std::optional<BuildSettings> CheckBuildSettings(const std::string& text, const std::string& origin,
                                                std::string& error);
// The same on the file at path; a file that cannot be read is named with the reason.
std::optional<BuildSettings> ReadBuildSettings(const std::string& path, std::string& error);

// Whether text is a live-video signature: 64 hexadecimal digits.
bool IsLiveVideoSignature(std::string_view text);
