// ClientOptions: what the kestrel command line asks for, and ClientSettings: the
// settings file that points the client at its servers.
//
//   kestrel --settings dev.json --data /tmp/kestrel-data --headless --frames 600
//           --screenshot shot.png --frame-dump frame.txt
//
// The settings file is the build-settings JSON that DataManager reads (connectType,
// testHost1, channelBase, ...), plus one member of the client's own:
//   "gameServerHost"  host:port of the game server when it is not the patch server's
//                     host (a development build talks to both through testHost1;
//                     locally they are two processes)
#pragma once

#include "apps/desktop/DisplayFlags.h"

#include <cstdint>
#include <optional>
#include <string>

// The display flags (--headless, --window, --frames, --fps, --screen, --screenshot) are
// the ones every desktop program takes; the rest are the client's own.
struct ClientOptions : DisplayFlags {
    std::string settingsFile;   // --settings; empty: $KESTREL_BUILD_SETTINGS or the data path's file
    std::string persistentData; // --data; empty: the engine's default
    std::string packagedDir;    // --packaged; empty: the demo content of this build
    std::string quitOnLog;      // --quit-on-log: stop after the frame that logs a line containing this
    std::string frameDump;      // --frame-dump: the render pipeline's record of the last frame, as text
};

// Parses argv; on a bad command line returns nullopt and sets error to what was wrong.
std::optional<ClientOptions> ParseClientOptions(int argc, const char* const* argv, std::string& error);

const char* ClientUsage();

// The settings file, checked before anything uses it.
struct ClientSettings {
    std::string text;           // the file's JSON text, handed to DataManager
    std::string gameServerHost; // empty: the game server shares the patch server's host
};

// Reads and checks the settings file. A missing file, text that is not a JSON object,
// a member of the wrong type, an unknown connectType or a missing host member of the
// chosen connectType give nullopt and error naming the file and the member.
std::optional<ClientSettings> ReadClientSettings(const std::string& path, std::string& error);
// The same check on JSON text (origin names it in errors).
std::optional<ClientSettings> CheckClientSettings(const std::string& text, const std::string& origin,
                                                  std::string& error);
