// ClientOptions: what the kestrel command line asks for.
//
//   kestrel --settings dev.json --data /tmp/kestrel-data --headless --frames 600
//           --screenshot shot.png --frame-dump frame.txt
//
// The settings file is the build-settings JSON (launcher/update/BuildSettings.h:
// connectType, testHost1, gameServerHost, channelBase, ...).
#pragma once

#include "apps/desktop/DisplayFlags.h"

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
    std::string memoryReport;   // --memory-report: what the resident memory is made of when the run stops
};

// Parses argv; on a bad command line returns nullopt and sets error to what was wrong.
std::optional<ClientOptions> ParseClientOptions(int argc, const char* const* argv, std::string& error);

const char* ClientUsage();
