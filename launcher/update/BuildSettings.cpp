#include "launcher/update/BuildSettings.h"

#include "engine/core/JsonReader.h"
#include "launcher/update/JsonSyntax.h"
#include "launcher/update/PatchSignature.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using CT = DataManager::ConnectType;

constexpr std::array<std::string_view, 5> kConnectTypes = {"Develop", "Release", "Review", "Intranet",
                                                           "Product"};
// The host member each connect type takes its servers from.
constexpr std::array<const char*, 5> kServersOf = {"testHost1", "productionHost", "testHost1", "testHost2",
                                                   "productionHost"};

// "Develop, Release, Review, Intranet or Product"
std::string ConnectTypeList() {
    std::string list(kConnectTypes.front());
    for (size_t i = 1; i < kConnectTypes.size(); ++i)
        list += fmt::format("{}{}", i + 1 < kConnectTypes.size() ? ", " : " or ", kConnectTypes[i]);
    return list;
}

struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void WrongType(const char* member, const char* kind) {
    throw Fault(fmt::format("member \"{}\" must be {}", member, kind));
}

bool IsHostName(const std::string& host) {
    return host.empty() || (host.find_first_not_of(" \t\r\n") != std::string::npos &&
                            host.find_first_of(" \t\r\n") == std::string::npos);
}

// The connect type a member value names: its name or its number.
std::optional<CT> ConnectTypeOf(const nlohmann::json& value) {
    if (value.is_string())
        return ConnectTypeNamed(value.get<std::string>());
    if (value.is_number_integer()) {
        const int64_t n = value.get<int64_t>();
        if (n >= 0 && n < static_cast<int64_t>(kConnectTypes.size()))
            return static_cast<CT>(n);
    }
    return std::nullopt;
}

BuildSettings Read(const nlohmann::json& j, const BuildSettings& base, ServersGiven servers) {
    BuildSettings s = base;
    DataManager::Endpoints& e = s.endpoints;
    const std::pair<const char*, std::string*> texts[] = {
        {"testHost1", &e.testHost1},
        {"testHost2", &e.testHost2},
        {"productionHost", &e.productionHost},
        {"cdnHost", &e.cdnHost},
        {"developBase", &e.developBase},
        {"releaseBase", &e.releaseBase},
        {"reviewBase", &e.reviewBase},
        {"intranetBase", &e.intranetBase},
        {"productBase", &e.productBase},
        {"channelBase", &e.channelBase},
        {"packageRoot", &e.packageRoot},
        {"packageA", &e.packageA},
        {"packageB", &e.packageB},
        {"appVersion", &e.appVersion},
        {"appSign_Test", &s.appSign_Test},
        {"appSign_Release", &s.appSign_Release},
        {"gameServerHost", &e.gameServerHost},
        {"patchPublicKey", &s.patchPublicKey},
    };
    for (const auto& [member, out] : texts)
        if (auto it = j.find(member); it != j.end()) {
            if (!it->is_string())
                WrongType(member, "a string");
            *out = it->get<std::string>();
        }
    for (const auto& [member, out] :
         {std::pair{"useLocalRes", &s.useLocalRes}, {"isZegoTest", &s.isZegoTest}})
        if (auto it = j.find(member); it != j.end()) {
            if (!it->is_boolean())
                WrongType(member, "true or false");
            *out = it->get<bool>();
        }
    for (const auto& [member, out] :
         {std::pair{"appId_Test", &s.appId_Test}, {"appId_Release", &s.appId_Release}})
        if (auto it = j.find(member); it != j.end()) {
            if (!it->is_number_unsigned() || it->get<uint64_t>() > UINT32_MAX)
                WrongType(member, "an unsigned number up to 4294967295");
            *out = static_cast<uint32_t>(it->get<uint64_t>());
        }
    for (const auto& [member, out] : {std::pair{"updateConnectTimeout", &s.updateConnectTimeout},
                                      {"updateStallTimeout", &s.updateStallTimeout}})
        if (auto it = j.find(member); it != j.end()) {
            // Zero would mean a request that may wait for ever.
            if (!it->is_number_unsigned() || it->get<uint64_t>() < 1 || it->get<uint64_t>() > 3600)
                WrongType(member, "a number of seconds from 1 to 3600");
            *out = static_cast<uint32_t>(it->get<uint64_t>());
        }
    for (const char* member : {"testHost1", "testHost2", "productionHost", "cdnHost", "gameServerHost"})
        if (auto it = j.find(member); it != j.end() && !IsHostName(it->get<std::string>()))
            WrongType(member, "a host name without blanks");

    const auto type = j.find("connectType");
    if (type == j.end() && servers == ServersGiven::Required)
        throw Fault(fmt::format("member \"connectType\" is missing ({})", ConnectTypeList()));
    if (type != j.end()) {
        const std::optional<CT> named = ConnectTypeOf(*type);
        if (!named)
            throw Fault(fmt::format("connectType {} is not {}", type->dump(), ConnectTypeList()));
        s.connectType = *named;
    }
    if (servers == ServersGiven::Required) {
        const auto index = static_cast<size_t>(s.connectType);
        const char* host = kServersOf[index];
        if (auto it = j.find(host); it == j.end() || it->get<std::string>().empty())
            throw Fault(fmt::format("member \"{}\" is missing (connectType {} takes its servers from it)",
                                    host, kConnectTypes[index]));
    }

    for (const auto& [member, sign] :
         {std::pair{"appSign_Test", &s.appSign_Test}, {"appSign_Release", &s.appSign_Release}})
        if (!sign->empty() && !IsLiveVideoSignature(*sign) && j.contains(member))
            throw Fault(std::string(member) + " must be 64 hexadecimal digits");
    if (!s.patchPublicKey.empty() && j.contains("patchPublicKey"))
        if (const std::string why = CoolFramework::PatchSignature::CheckPublicKey(s.patchPublicKey);
            !why.empty())
            throw Fault("patchPublicKey is not a patch public key: " + why);
    return s;
}

} // namespace

std::string_view ConnectTypeName(DataManager::ConnectType type) {
    const auto index = static_cast<size_t>(type);
    return index < kConnectTypes.size() ? kConnectTypes[index] : std::string_view{};
}

std::optional<DataManager::ConnectType> ConnectTypeNamed(std::string_view name) {
    for (size_t i = 0; i < kConnectTypes.size(); ++i)
        if (kConnectTypes[i] == name)
            return static_cast<CT>(i);
    return std::nullopt;
}

bool IsLiveVideoSignature(std::string_view text) {
    if (text.size() != 64)
        return false;
    for (unsigned char c : text)
        if (!std::isxdigit(c))
            return false;
    return true;
}

std::optional<BuildSettings> ParseBuildSettings(const std::string& text, const BuildSettings& base,
                                                ServersGiven servers, std::string& error) {
    nlohmann::json j;
    try {
        j = engine::ReadJson(text);
    } catch (const engine::JsonTextError& e) {
        // A syntax error or a number out of range. Never the parser's own message: it
        // quotes the text, which may hold a secret.
        error = "not JSON (" + CoolFramework::JsonSyntaxError(text, e) + ")";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "expected a JSON object";
        return std::nullopt;
    }
    try {
        return Read(j, base, servers);
    } catch (const Fault& fault) {
        error = fault.what();
        return std::nullopt;
    }
}

std::optional<BuildSettings> CheckBuildSettings(const std::string& text, const std::string& origin,
                                                std::string& error) {
    std::optional<BuildSettings> settings = ParseBuildSettings(text, {}, ServersGiven::Required, error);
    if (!settings)
        error = fmt::format("settings file {}: {}", origin, error);
    return settings;
}

std::optional<BuildSettings> ReadBuildSettings(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("settings file {}: cannot be read ({})", path, std::strerror(errno));
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return CheckBuildSettings(text.str(), path, error);
}
