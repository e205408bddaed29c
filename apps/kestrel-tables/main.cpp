// kestrel-tables <command> ...: the configuration-table tools without their scenes.
//   list [--work DIR]                 templates of the work folder
//   dump [--work DIR] NAME            rows of a table, one JSON object per line
//   code [--work DIR] [NAME...]       model classes (default: templates with isCreatCode 1)
//   check [--work DIR] [NAME...]      every row of the tables (default: all) against
//                                     their templates; one line per fault, exit 1 on any
//   pack [--work DIR] [--out FILE] [--list FILE] [TABLE.xml...]
//                                     check the tables, then pack them into the
//                                     data-model file (nothing written on a fault):
//                                     --out, else the setting "dataModelFile", else
//                                     code/XMLDataModle.cs of the work folder
//   export [--work DIR] NAME FILE.csv  the table as CSV (see TableCsv)
//   import [--work DIR] NAME FILE.csv  the table replaced by the CSV's rows, after the
//                                     check; on any fault the table file is untouched
// The work folder defaults to the stored preference "work_url". Messages are English,
// as are the command line's other texts.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tools/CreatTemp.h"
#include "tools/DataModelPath.h"
#include "tools/EditorMain.h"
#include "tools/JMMain.h"
#include "tools/SetXML.h"
#include "tools/TableCheck.h"
#include "tools/TableCsv.h"
#include "tools/TableDataError.h"
#include "tools/ToolFile.h"
#include "tools/TxtMain.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace CoolFramework;
namespace fs = std::filesystem;

namespace {

int usage() {
    std::fprintf(stderr, "usage: kestrel-tables list [--work DIR]\n"
                         "       kestrel-tables dump [--work DIR] NAME\n"
                         "       kestrel-tables code [--work DIR] [NAME...]\n"
                         "       kestrel-tables check [--work DIR] [NAME...]\n"
                         "       kestrel-tables pack [--work DIR] [--out FILE] [--list FILE] [TABLE.xml...]\n"
                         "       kestrel-tables export [--work DIR] NAME FILE.csv\n"
                         "       kestrel-tables import [--work DIR] NAME FILE.csv\n");
    return 2;
}

// The options of all commands together; a command ignores those it does not use. An empty work
// means the stored preference, and an empty out leaves JMMain's own path. rest holds template
// names or table files, depending on the command.
struct Args {
    std::string work;
    std::string out;
    std::string list;
    std::vector<std::string> rest;
    bool ok = true;
};

// Starts at 2 because argv[1] is the command. An option takes the next argument whatever it looks
// like, even one with leading dashes. An unknown option or a missing value clears ok, and main
// then prints the usage.
Args parseArgs(int argc, char** argv) {
    Args args;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* value = arg == "--work"   ? &args.work
                             : arg == "--out"  ? &args.out
                             : arg == "--list" ? &args.list
                                               : nullptr;
        if (value) {
            if (i + 1 >= argc) {
                args.ok = false;
                break;
            }
            *value = argv[++i];
        } else if (arg.starts_with("--")) {
            args.ok = false;
        } else {
            args.rest.push_back(arg);
        }
    }
    return args;
}

// Reads the templates of the chosen work folder; false when the file is broken.
bool loadTemplates(const Args& args) {
    if (args.work.empty())
        EditorMain::loadWorkUrl();
    else
        EditorMain::WORKURL = args.work;
    TxtMain::TEMPJSONLIST.clear();
    return TxtMain::readFile();
}

// The first template of that name wins. The pointer leads into TEMPJSONLIST and is valid only
// until that list changes.
const XMLTempVO* findTemplate(const std::string& name) {
    for (const auto& vo : TxtMain::TEMPJSONLIST)
        if (vo.tempName == name)
            return &vo;
    return nullptr;
}

// Prints the templates that were read even when loading reports a failure; only the exit code
// tells the difference.
int listCommand(const Args& args) {
    const bool complete = loadTemplates(args);
    for (size_t i = 0; i < TxtMain::TEMPJSONLIST.size(); ++i) {
        const XMLTempVO& vo = TxtMain::TEMPJSONLIST[i];
        std::printf("%zu\t%s\t%s\t%zu columns%s\n", i, vo.tempName.c_str(), vo.showName.c_str(),
                    vo.titleList.size(), vo.isCreatCode == 1 ? "\tcode" : "");
    }
    return complete ? 0 : 1;
}

int dumpCommand(const Args& args) {
    if (args.rest.size() != 1)
        return usage();
    // The load result is not tested here; what counts is whether the wanted template is in the
    // list.
    loadTemplates(args);
    const std::string& name = args.rest.front();
    if (!findTemplate(name)) {
        std::fprintf(stderr, "no template named \"%s\" in %s\n", name.c_str(), TxtMain::filePath().c_str());
        return 1;
    }
    // init takes no argument; the choice of table goes through this static member, so it is set
    // first.
    SetXML::TEMPNAME = name;
    SetXML table;
    if (!table.init())
        return 1;
    for (const ItemDic& row : table.itemDicList) {
        // Made an object explicitly, so that a row without columns prints {} and not null. The
        // ordered type keeps the columns in the order of the row.
        nlohmann::ordered_json line = nlohmann::ordered_json::object();
        for (const auto& [column, value] : row)
            line[column] = value;
        // The -1 keeps each row on one line. With the replace handler, bytes that are not valid
        // UTF-8 become replacement characters, where the default would throw in the middle of the
        // output.
        std::printf("%s\n",
                    line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    }
    return 0;
}

// Looks up all given names before writing anything, so one unknown name ends the command with no
// file written. Without names it takes the templates flagged with isCreatCode 1.
int codeCommand(const Args& args) {
    const bool complete = loadTemplates(args);
    // These pointers lead into TEMPJSONLIST, which must not be reloaded until the loop below is
    // done.
    std::vector<const XMLTempVO*> chosen;
    for (const auto& name : args.rest) {
        const XMLTempVO* vo = findTemplate(name);
        if (!vo) {
            std::fprintf(stderr, "no template named \"%s\" in %s\n", name.c_str(),
                         TxtMain::filePath().c_str());
            return 1;
        }
        chosen.push_back(vo);
    }
    if (args.rest.empty())
        for (const auto& vo : TxtMain::TEMPJSONLIST)
            if (vo.isCreatCode == 1)
                chosen.push_back(&vo);
    int failures = 0;
    for (const XMLTempVO* vo : chosen) {
        // One failed template does not hold up the others; it shows in the exit code, as does an
        // incomplete load.
        if (!CreatTemp::writeCode(*vo)) {
            ++failures;
            continue;
        }
        std::printf("wrote %s\n", CreatTemp::codePath(*vo).c_str());
    }
    return failures == 0 && complete ? 0 : 1;
}

// The templates of the work folder for a check, read without touching the folder;
// false (with the reason on stderr) when there is nothing to check against.
bool checkTemplates(const Args& args, std::vector<XMLTempVO>& templates) {
    if (args.work.empty())
        EditorMain::loadWorkUrl();
    else
        EditorMain::WORKURL = args.work;
    const std::string& work = EditorMain::WORKURL;
    std::error_code ec;
    if (!fs::is_directory(work, ec)) {
        std::fprintf(stderr, "%s: the work folder does not exist\n", work.c_str());
        return false;
    }
    const std::string path = TxtMain::filePath();
    if (!fs::exists(path, ec)) {
        std::fprintf(stderr, "%s: the work folder has no template list\n", path.c_str());
        return false;
    }
    try {
        TxtMain::parseTemplates(ToolFile::ReadAll(path), path, templates);
    } catch (const TableDataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    return true;
}

// Prints the faults, one a line; true when there are none.
bool report(const std::vector<TableFault>& faults) {
    for (const TableFault& fault : faults)
        std::printf("%s\n", fault.text().c_str());
    std::fflush(stdout);
    return faults.empty();
}

int checkCommand(const Args& args) {
    std::vector<XMLTempVO> templates;
    if (!checkTemplates(args, templates))
        return 1;
    const std::vector<TableFault> faults = TableCheck::checkWork(templates, EditorMain::WORKURL, args.rest);
    if (!report(faults)) {
        std::fprintf(stderr, "%zu faults\n", faults.size());
        return 1;
    }
    return 0;
}

int packCommand(const Args& args) {
    std::vector<std::string> files = args.rest;
    if (!args.list.empty()) {
        std::ifstream in(args.list);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", args.list.c_str());
            return 1;
        }
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                files.push_back(line);
    }

    std::vector<XMLTempVO> templates;
    if (!checkTemplates(args, templates)) {
        std::fprintf(stderr, "nothing packed\n");
        return 1;
    }
    std::vector<TableSource> sources;
    for (const auto& file : files)
        sources.push_back({fs::path(file).stem().string(), file});
    if (const auto faults = TableCheck::checkSources(templates, EditorMain::WORKURL, sources);
        !report(faults)) {
        std::fprintf(stderr, "%zu faults; nothing packed\n", faults.size());
        return 1;
    }

    engine::Engine engine;
    auto* jm = engine::GameObject::Create("JMMain")->AddComponent<JMMain>();
    for (const auto& file : files)
        jm->jmVOList.push_back({file, fs::path(file).stem().string()});
    try {
        // --out is a path of the command line: relative to the current folder.
        jm->modelPath = DataModelPath::Resolve(EditorMain::WORKURL,
                                               args.out.empty() ? "" : fs::absolute(args.out).string());
    } catch (const TableDataError& e) {
        std::fprintf(stderr, "%s; nothing packed\n", e.what());
        return 1;
    }
    std::error_code ec;
    if (const fs::path parent = fs::path(jm->modelPath).parent_path(); !parent.empty())
        fs::create_directories(parent, ec);
    const size_t total = files.size();
    jm->onPacked = [total](size_t i, const JMVO& source, size_t raw, size_t packed) {
        std::printf("[%zu/%zu] %s: %zu -> %zu bytes\n", i + 1, total, source.name.c_str(), raw, packed);
        std::fflush(stdout);
    };
    jm->loadStart();
    engine.Run({.frames = -1, .targetFps = 0, .until = [jm] { return jm->isDone || jm->isFailed; }});
    if (!jm->isDone)
        return 1;
    std::printf("%s %s\n", jm->okText.c_str(), jm->modelPath.c_str());
    return 0;
}

// The template named name among templates, null (with the reason
// on stderr) when there is none.
const XMLTempVO* csvTemplate(const std::vector<XMLTempVO>& templates, const std::string& name) {
    for (const XMLTempVO& vo : templates)
        if (vo.tempName == name)
            return &vo;
    std::fprintf(stderr, "no template named \"%s\" in %s\n", name.c_str(), TxtMain::filePath().c_str());
    return nullptr;
}

int exportCommand(const Args& args) {
    if (args.rest.size() != 2)
        return usage();
    std::vector<XMLTempVO> templates;
    if (!checkTemplates(args, templates))
        return 1;
    const XMLTempVO* vo = csvTemplate(templates, args.rest[0]);
    if (!vo)
        return 1;
    const std::string& out = args.rest[1];
    try {
        const std::string path = SetXML::tablePath(vo->tempName);
        std::error_code ec;
        // A table without its file has no rows yet.
        const std::vector<ItemDic> rows =
            fs::exists(path, ec) ? XMLTable::read(path, *vo) : std::vector<ItemDic>();
        ToolFile::WriteReplacing(out, TableCsv::text(*vo, rows));
        std::printf("exported %zu rows to %s\n", rows.size(), out.c_str());
    } catch (const TableDataError& e) {
        std::fprintf(stderr, "nothing exported: %s\n", e.what());
        return 1;
    }
    return 0;
}

int importCommand(const Args& args) {
    if (args.rest.size() != 2)
        return usage();
    std::vector<XMLTempVO> templates;
    if (!checkTemplates(args, templates))
        return 1;
    const XMLTempVO* vo = csvTemplate(templates, args.rest[0]);
    if (!vo)
        return 1;
    const std::string& in = args.rest[1];
    try {
        const std::string path = SetXML::tablePath(vo->tempName);
        std::vector<size_t> lines;
        std::vector<ItemDic> rows = TableCsv::parse(*vo, ToolFile::ReadAll(in), in, &lines);
        if (const auto faults = TableCheck::checkRows(templates, EditorMain::WORKURL, *vo, rows, in, lines);
            !report(faults)) {
            std::fprintf(stderr, "%zu faults; nothing imported\n", faults.size());
            return 1;
        }
        // The check leaves every key a distinct whole number, so this is the order
        // the editor writes.
        if (const std::string key = vo->keyTitName(); !key.empty()) {
            const auto keyOf = [&](const ItemDic& row) {
                int32_t k = 0;
                XMLTable::parseKey(row.Get(key, ""), k);
                return k;
            };
            std::stable_sort(rows.begin(), rows.end(),
                             [&](const ItemDic& a, const ItemDic& b) { return keyOf(a) < keyOf(b); });
        }
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        XMLTable::write(path, rows);
        std::printf("imported %zu rows into %s\n", rows.size(), path.c_str());
    } catch (const TableDataError& e) {
        std::fprintf(stderr, "nothing imported: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    const Args args = parseArgs(argc, argv);
    if (!args.ok)
        return usage();
    if (command == "list")
        return listCommand(args);
    if (command == "dump")
        return dumpCommand(args);
    if (command == "code")
        return codeCommand(args);
    if (command == "check")
        return checkCommand(args);
    if (command == "pack")
        return packCommand(args);
    if (command == "export")
        return exportCommand(args);
    if (command == "import")
        return importCommand(args);
    return usage();
}
