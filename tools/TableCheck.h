// TableCheck: every row of every table of a work folder against its template — cell
// types, keys present, whole and unique, references (single and several) naming a key
// of their table, type and child-type values in their maps, required cells filled,
// well-formed files, no table file without its template. The command line's check and
// pack, the bundler scene and the table editor all ask it.
//
//   const auto faults = TableCheck::checkWork(TxtMain::TEMPJSONLIST, work);
//   for (const TableFault& f : faults) std::puts(f.text().c_str());
#pragma once

#include "tools/XMLTable.h"
#include "tools/XMLTempVO.h"

#include <cstddef>
#include <string>
#include <vector>

namespace CoolFramework {

struct TableFault {
    std::string file;
    size_t line = 0;
    std::string table;
    size_t row = 0;     // 1-based row in the file, 0 for a fault of the table or template
    std::string key;    // the row's key text, "" when it has none
    std::string column; // "" for a fault of the row or table
    std::string what;
    std::string shown; // what in the editor's words, "" where only what is given

    // "file:line: table "T" row key K column "C": what" (row N when the row has no key;
    // the row and column parts left out when they do not apply).
    std::string text() const;
    // The same in the scenes' words: "file 第 4 行：表“T” 键 K 列“C”：shown".
    std::string shownText() const;
};

struct TableSource {
    std::string name; // template name
    std::string path; // the table file
};

class TableCheck {
public:
    // The tables named (every template's table and every file of work/xml when none
    // are), each at work/xml/<name>.xml. A table named that has no template is a fault;
    // a template without a file is an empty table.
    static std::vector<TableFault> checkWork(const std::vector<XMLTempVO>& templates, const std::string& work,
                                             const std::vector<std::string>& names = {});
    // The given files, each as the table of its name; tables they refer to are read
    // from the sources first, then from work/xml.
    static std::vector<TableFault> checkSources(const std::vector<XMLTempVO>& templates,
                                                const std::string& work,
                                                const std::vector<TableSource>& sources);
    // The faults of rows of one table held in memory, references read from work/xml
    // except those to the table itself, which name keys of rows.
    // The faults name file (the table's file when empty) and each row's line in lines
    // (unknown, as for the editor's rows, when empty).
    static std::vector<TableFault> checkRows(const std::vector<XMLTempVO>& templates, const std::string& work,
                                             const XMLTempVO& vo, const std::vector<ItemDic>& rows,
                                             const std::string& file = {},
                                             const std::vector<size_t>& lines = {});
};

} // namespace CoolFramework
