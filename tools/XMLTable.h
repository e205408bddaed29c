// XMLTable: the table file format. A table is "<xml>" with one "<item …/>" per row,
// attributes in the row's order:
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <xml>
//   <item id="1" name="Ann"/>
//   </xml>
//
// Reading accepts any well-formed document and takes every element child of the root
// as a row, whatever its name.
#pragma once

#include "tools/OrderedDic.h"
#include "tools/XMLTempVO.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace CoolFramework {

using ItemDic = OrderedDic<std::string>; // column name -> value text

// The rows of a table file as one block of text, for reading many rows at once:
// cell(r, c) is row r's value of the template's column c.
struct TableCells {
    size_t columns = 0;
    std::string text;
    std::vector<size_t> ends;  // end in text of each cell, row by row
    std::vector<size_t> lines; // the line each row starts on

    size_t rows() const { return lines.size(); }
    std::string_view cell(size_t r, size_t c) const {
        const size_t i = r * columns + c;
        const size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(begin, ends[i] - begin);
    }
};

class XMLTable {
public:
    // Rows of the file at path, one map per row in column order of vo; a missing
    // attribute takes the column's mrValue. With at least one row read, showKey and
    // keyTitName become the last isMust / isKey column names (left alone otherwise).
    // With lines, the line each row starts on. Throws TableDataError naming the file
    // when it cannot be read, XmlFormError when it is not well-formed.
    static std::vector<ItemDic> read(const std::string& path, const XMLTempVO& vo,
                                     std::string* showKey = nullptr, std::string* keyTitName = nullptr,
                                     std::vector<size_t>* lines = nullptr);

    // The rows of the file at path, as read gives them, without a map per row.
    // Throws as read does.
    static TableCells readCells(const std::string& path, const XMLTempVO& vo);

    // Every row's attributes as found in the file, in document order.
    static std::vector<ItemDic> readAttributes(const std::string& path);

    // The file text for rows. Throws TableDataError when a column name is not a valid
    // name or a value holds a control character that XML cannot carry.
    static std::string text(const std::vector<ItemDic>& rows);
    static std::string text(const std::vector<const ItemDic*>& rows);

    // text(rows) written over path through a temporary file.
    static void write(const std::string& path, const std::vector<ItemDic>& rows);
    static void write(const std::string& path, const std::vector<const ItemDic*>& rows);

    // Where sortByKey puts each row: order[i] is the index in rows of the row that
    // ends up at i. Throws as sortByKey does.
    static std::vector<size_t> keyOrder(const std::vector<const ItemDic*>& rows, const std::string& key,
                                        const std::string& source);

    // Orders rows by the 32-bit integer in column `key` with the exchange sort the
    // tools have always used (equal keys keep the order it gives). Returns where the
    // row at `tracked` ended up (-1 stays -1). Throws TableDataError naming `source`,
    // the row and the value when a key is not a 32-bit integer; rows are unchanged then.
    static int sortByKey(std::vector<ItemDic>& rows, const std::string& key, int tracked,
                         const std::string& source);

    // Whole decimal 32-bit integer with optional sign and surrounding blanks.
    static bool parseKey(std::string_view text, int32_t& value);
};

} // namespace CoolFramework
