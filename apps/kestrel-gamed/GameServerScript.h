// What the game server reads from its peers' text: the push script of a WebSocket address,
// the query of an address and the report form, and the frames a burst writes.
#pragma once

#include "apps/kestrel-gamed/GameServer.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::gamed {

constexpr size_t kOversize = 4 * 1024 * 1024 + 1;
// Bounds of a script, so that no client can make the server allocate or send without end.
constexpr size_t kMaxMessage = 16 * 1024 * 1024;
constexpr size_t kMaxCount = 100000; // messages of a burst, frames of a message
constexpr size_t kMaxScriptBytes = 64 * 1024 * 1024;
constexpr size_t kMaxDelayMs = 60000;
constexpr size_t kBurstWrite = 256 * 1024; // bytes of frames a burst writes at once

struct Step {
    enum class Kind { Msg, Frag, Burst, Text, Header, Delay, Close, Reset, Http };
    Kind kind;
    size_t size = 0;
    size_t count = 1;
    std::string text;
};

// The steps of a script; throws std::invalid_argument naming the bad step.
std::vector<Step> ParseScript(std::string_view script);
// The decoded value of a query parameter of a request target, if present.
std::optional<std::string> QueryParam(std::string_view target, std::string_view name);
// One unmasked binary frame holding a whole message, as a server sends it.
void AppendBinaryFrame(std::vector<uint8_t>& out, const std::vector<uint8_t>& payload);
// A pushed message of `size` bytes (byte i is GameServer::PatternByte(i)).
std::vector<uint8_t> Pattern(size_t size);

// What the server's connections share.
struct ServerState {
    GameServerOptions options;
    mutable std::mutex mutex;
    std::vector<std::string> reports;
    std::vector<std::string> maskedReports;
    std::ofstream reportsOut;
    size_t connections = 0;

    // Keeps one report form: whole in memory, with the token masked in the file and listing.
    void AddReport(const std::string& body);
};

} // namespace kestrel::gamed
