// DataModelPath: where the bundler writes the data-model file "XMLDataModle.cs" of a
// work folder — the path given on the command line, else the member "dataModelFile" of
// "tools-settings.json" in the persistent-data folder, else "code/XMLDataModle.cs" in
// the work folder. A relative path is taken inside the work folder.
//
//   const std::string out = DataModelPath::Resolve(EditorMain::WORKURL, flagValue);
#pragma once

#include <string>

namespace CoolFramework {

class DataModelPath {
public:
    static constexpr const char* SettingsFile = "tools-settings.json";
    static constexpr const char* Setting = "dataModelFile";
    static constexpr const char* DefaultFile = "code/XMLDataModle.cs";

    // The model file for work; chosen is the command line's path ("" for none). Throws
    // TableDataError naming the settings file when it is not JSON or its member is not
    // a text.
    static std::string Resolve(const std::string& work, const std::string& chosen);
    // The member of the settings file, "" when the file or the member is missing.
    static std::string FromSettings();
};

} // namespace CoolFramework
