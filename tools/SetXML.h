// SetXML: the rows of one table being edited — loading them with their template,
// the referenced tables' rows and type maps, saving a row (ordered by the key column
// and written at once) and deleting a row or the template. The editor scene drives it
// and shows its state; a failed save or delete logs an error naming the file and
// leaves rows, selection and file as they were.
//
//   SetXML::TEMPNAME = "Hero";
//   SetXML table;
//   table.init();  table.setGLDic();
//   table.isNew = true;
//   table.saveItem({{"id", "5"}, {"name", "Ann"}});
#pragma once

#include "tools/GLListVO.h"
#include "tools/OrderedDic.h"
#include "tools/TableCheck.h"
#include "tools/XMLTable.h"
#include "tools/XMLTempVO.h"

#include <string>
#include <string_view>
#include <vector>

namespace CoolFramework {

class SetXML {
public:
    static std::string TEMPNAME;

    XMLTempVO xmlTempVO;
    std::vector<ItemDic> itemDicList;
    std::string showKey;    // display column, "" until a row has been read
    std::string keyTitName; // key column, "" until a row has been read
    OrderedDic<std::vector<GLListVO>> glDic;
    OrderedDic<TypeDic> glTypeDic;
    std::string typeKey = "-1";
    std::string childTypeKey = "-1";
    // Text the listed rows' keys or display names contain, "" for every row.
    std::string search;
    int chooseId = -1;
    bool isNew = false;
    // What the last init, save, delete or undo refused, in the editor's language, naming
    // the file, row and column ("" when it went well); also logged as an error. The
    // scene shows it.
    std::string lastError;
    // What setGLDic found wrong with the referenced tables, one line each.
    std::vector<std::string> referenceFaults;
    // What the table check (TableCheck) finds in the rows, made by checkRows; a row's
    // index is its fault's row - 1.
    std::vector<TableFault> rowFaults;

    // "/xml/" + name + ".xml" in the work folder; throws TableDataError for a name
    // that is not a table name.
    static std::string tablePath(const std::string& tempName);

    // Takes the template named TEMPNAME (an empty one when there is none) and reads
    // its rows. A missing file leaves the rows as they are; a broken one is logged
    // and leaves them too (false), and saving and deleting are refused until a later
    // init reads the file, so its rows are not replaced by the few in memory.
    bool init();
    // Fills glDic and glTypeDic from the tables the columns refer to.
    void setGLDic();
    // Indices of the rows that pass the type and child-type filters and the search, in
    // list order.
    std::vector<int> showList() const;
    // The index of the first row whose key is key, -1 when none.
    int findKey(const std::string& key) const;
    // Runs the table check over the rows in memory into rowFaults; the rows with a
    // fault, each once, in list order.
    std::vector<int> checkRows();

    // Saves row as a new row (isNew) or over the selected one: in column order, the
    // rows ordered by the key column, the file written; the saved row becomes the
    // selected one and isNew ends. Nothing happens (false) when no row is selected.
    // A value that does not fit its column's type (valueFault) is refused with
    // nothing changed, and so is a key another row holds.
    bool saveItem(const ItemDic& row);
    // Removes the selected row and writes the file. A selected row the filters hide is
    // not deleted: the selection is cleared instead (false).
    bool deleteItem();
    // Removes the first template of this name from the template list and writes the
    // list; the table file stays.
    bool deleteTemplate();

    // Undo of the last saves and deletes, newest first, up to UndoDepth of them: the rows
    // and the selection as they were before, written to the file again. A write that
    // fails changes nothing and keeps the step (false); so does an empty history.
    static constexpr size_t UndoDepth = 20;
    bool undo();
    size_t undoCount() const { return m_undo.size(); }
    // What the next undo takes back ("保存第 3 行" ...), "" when nothing.
    std::string undoWhat() const { return m_undo.empty() ? std::string() : m_undo.back().what; }

    // Why value cannot be stored in a column of tit's type, "" when it can: type 0
    // takes a 32-bit whole number, types 2 and 3 whole numbers with the separators
    // , _ | ; between them, type 4 a finite decimal number within a 32-bit float
    // ("1.5", "-2", "3e4"; no sign +, spaces, hex, inf or nan), type 5 exactly "true" or
    // "false"; empty text fits every type, and reference columns hold
    // keys as their list gives them.
    static std::string valueFault(const TitleVO& tit, std::string_view value);
    // The editor's words for what valueFault says ("不是 32 位整数").
    static std::string valueFaultInChinese(const std::string& fault);

private:
    struct UndoStep {
        std::vector<ItemDic> rows;
        int chooseId = -1;
        std::string what;
    };
    void remember(std::vector<ItemDic> rows, int selected, std::string what);
    void fail(const std::string& message);
    void writeRows(const std::vector<const ItemDic*>& rows);
    bool m_unreadFile = false;
    std::vector<UndoStep> m_undo;
    std::string m_undoTable; // the table the history is of
};

} // namespace CoolFramework
