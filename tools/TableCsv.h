// TableCsv: one table as CSV text for spreadsheets — UTF-8, a header row of the
// template's column names, then one record per row; fields quoted as RFC 4180 has it
// (a field holding , " CR or LF is quoted, a quote inside doubled), records ended by CRLF.
//
//   const std::string csv = TableCsv::text(vo, rows);
//   std::vector<size_t> lines;
//   const std::vector<ItemDic> back = TableCsv::parse(vo, csv, "in.csv", &lines);
#pragma once

#include "tools/XMLTable.h"
#include "tools/XMLTempVO.h"

#include <string>
#include <string_view>
#include <vector>

namespace CoolFramework {

class TableCsv {
public:
    // The header and the rows, each row's values in the template's column order; a
    // value the row lacks is the column's mrValue.
    static std::string text(const XMLTempVO& vo, const std::vector<ItemDic>& rows);

    // The rows of csv, each in the template's column order. The header names every
    // column of the template once, in any order, and nothing else; each record has
    // as many fields as the header. A leading byte-order mark and empty lines are
    // skipped; CRLF and LF both end a record. With lines, the line each row starts on.
    // Throws TableDataError as "file:line: what" when the text is not valid UTF-8 or
    // not such a table.
    static std::vector<ItemDic> parse(const XMLTempVO& vo, std::string_view csv, const std::string& file,
                                      std::vector<size_t>* lines = nullptr);
};

} // namespace CoolFramework
