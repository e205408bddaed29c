/*
 * Turns the command line into a ToolsOptions, or into an empty optional with the reason in error.
 * Each argument is first offered to TakeDisplayFlag; what it leaves is either --map-editor or a
 * flag followed by a value. Rules that join several flags are checked after the loop, so the order
 * of the flags does not matter. Whether a scene of the given name exists is not decided here.
 */
#include "apps/kestrel-tools/ToolsOptions.h"

const char* ToolsUsage() {
    return "usage: kestrel-tools [--map-editor | --scene NAME | --table NAME [--row KEY]] [--data DIR]\n"
           "                     [--dialog-answers FILE] [--data-model FILE]\n"
           "                     [--open MAP.json] [--headless | --window] [--frames N] [--fps F]\n"
           "                     [--screen WxH] [--screenshot FILE.png]\n"
           "       kestrel-tools --write-demo-map DIR | --write-editor-art DIR\n";
}

std::optional<ToolsOptions> ParseToolsOptions(int argc, const char* const* argv, std::string& error) {
    ToolsOptions o;
    error.clear(); // what a display flag reports is told apart by it
    for (int i = 1; i < argc; ++i) {
        if (TakeDisplayFlag(argc, argv, i, o, error)) {
            if (!error.empty())
                return std::nullopt;
            continue;
        }
        const std::string flag = argv[i];
        if (flag == "--map-editor") {
            o.scene = "MapEditor";
            continue;
        }
        // These names and the arms of the assignment below belong together: a flag listed here
        // without an arm would land in artDir, the last choice.
        if (flag != "--scene" && flag != "--table" && flag != "--row" && flag != "--data" &&
            flag != "--dialog-answers" && flag != "--data-model" && flag != "--open" &&
            flag != "--write-demo-map" && flag != "--write-editor-art") {
            error = "unknown option " + flag;
            return std::nullopt;
        }
        // An empty argument counts as missing, since an empty string in ToolsOptions means that
        // the flag was not given.
        if (i + 1 >= argc || !*argv[i + 1]) {
            error = flag + " needs a value";
            return std::nullopt;
        }
        const char* value = argv[++i];
        (flag == "--scene"            ? o.scene
         : flag == "--table"          ? o.table
         : flag == "--row"            ? o.row
         : flag == "--data"           ? o.persistentData
         : flag == "--dialog-answers" ? o.dialogAnswers
         : flag == "--data-model"     ? o.dataModel
         : flag == "--open"           ? o.openMap
         : flag == "--write-demo-map" ? o.demoMapDir
                                      : o.artDir) = value;
    }
    if (!o.row.empty() && o.table.empty()) {
        error = "--row goes with --table";
        return std::nullopt;
    }
    // --table implies the SetXML scene, so "--scene SetXML --table Hero" agrees with itself, while
    // "--map-editor --table Hero" is refused because scene already holds "MapEditor".
    if (!o.table.empty()) {
        if (!o.scene.empty() && o.scene != "SetXML") {
            error = "--table opens the table editor, not " + o.scene;
            return std::nullopt;
        }
        o.scene = "SetXML";
    }
    return o;
}
