// ToolsOptions: the kestrel-tools command line.
//
//   kestrel-tools                          the launcher ("EditorMain") in a window
//   kestrel-tools --scene TxtMain          another scene: TxtMain, CreatTemp, JMMain, MapEditor …
//   kestrel-tools --map-editor             the map editor directly
//   kestrel-tools --table Hero             the table editor ("SetXML") on the template Hero
//   kestrel-tools --table Hero --row 2     … with the row of key 2 open
//   kestrel-tools --scene MapEditor --data /tmp/tools --headless --frames 3 --screenshot out.png
//
// Besides the display flags (DisplayFlags.h): --scene NAME, --map-editor, --table NAME
// (the table editor on that template of the work folder), --row KEY (with --table: that
// row open in the field editors), --data DIR
// (persistent data: preferences, the tools' settings; maps live in DIR/Map/),
// --data-model FILE (where the bundler writes XMLDataModle.cs; otherwise the setting
// "dataModelFile" or the work folder's code/XMLDataModle.cs, see DataModelPath),
// --dialog-answers FILE (the file and folder choosers answer with its lines, one per
// dialog, instead of showing the desktop's chooser) and --open MAP.json (opens that map
// once the editor is up). `--write-demo-map DIR` writes the demo map (1.json, 1.png)
// into DIR and ends; `--write-editor-art DIR` writes the editor's pictures as
// kestrel-pack sources and ends.
#pragma once

#include "apps/desktop/DisplayFlags.h"

#include <optional>
#include <string>

struct ToolsOptions : DisplayFlags {
    std::string scene; // empty: the start scene
    std::string persistentData;
    std::string dialogAnswers;
    std::string openMap;
    std::string dataModel;  // --data-model: the bundler's model file
    std::string table;      // --table: the template the table editor opens
    std::string row;        // --row: the key of the row it opens
    std::string demoMapDir; // --write-demo-map
    std::string artDir;     // --write-editor-art

    ToolsOptions() {
        width = 1600;
        height = 900;
    }
};

std::optional<ToolsOptions> ParseToolsOptions(int argc, const char* const* argv, std::string& error);
const char* ToolsUsage();
