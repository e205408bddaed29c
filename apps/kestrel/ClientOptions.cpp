/*
 * Reads argv in one pass from left to right. The shared display-flag parser sees each argument
 * first, and what it declines must be one of the client's own flags, which all take a value. The
 * first fault ends the parse with error set and no options returned.
 */
#include "apps/kestrel/ClientOptions.h"

const char* ClientUsage() {
    return "usage: kestrel [--settings FILE] [--data DIR] [--packaged DIR] [--headless | --window]\n"
           "               [--frames N] [--fps F] [--screen WxH] [--screenshot FILE.png]\n"
           "               [--frame-dump FILE.txt] [--quit-on-log TEXT] [--memory-report FILE.txt]\n";
}

std::optional<ClientOptions> ParseClientOptions(int argc, const char* const* argv, std::string& error) {
    ClientOptions o;
    error.clear(); // what a display flag reports is told apart by it
    for (int i = 1; i < argc; ++i) {
        if (TakeDisplayFlag(argc, argv, i, o, error)) {
            if (!error.empty())
                return std::nullopt;
            continue;
        }
        const std::string flag = argv[i];
        // A flag added here needs its own arm in the assignment below too: the last arm takes
        // whatever is left, so its value would land in memoryReport.
        if (flag != "--settings" && flag != "--data" && flag != "--packaged" && flag != "--frame-dump" &&
            flag != "--quit-on-log" && flag != "--memory-report") {
            error = "unknown option " + flag;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = flag + " needs a value";
            return std::nullopt;
        }
        // Taken as it stands, leading dashes included; a repeated flag keeps its last value.
        const char* value = argv[++i];
        if (!*value) {
            error = flag + " needs a non-empty value";
            return std::nullopt;
        }
        (flag == "--settings"      ? o.settingsFile
         : flag == "--data"        ? o.persistentData
         : flag == "--packaged"    ? o.packagedDir
         : flag == "--frame-dump"  ? o.frameDump
         : flag == "--quit-on-log" ? o.quitOnLog
                                   : o.memoryReport) = value;
    }
    return o;
}
