#include "tools/TableCheck.h"

#include "tools/SetXML.h"
#include "tools/TableDataError.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace CoolFramework {

namespace fs = std::filesystem;

std::string TableFault::text() const {
    std::string out = line > 0 ? fmt::format("{}:{}: table \"{}\"", file, line, table)
                               : fmt::format("{}: table \"{}\"", file, table);
    if (row > 0)
        out += key.empty() ? fmt::format(" row {}", row) : fmt::format(" row key {}", key);
    if (!column.empty())
        out += fmt::format(" column \"{}\"", column);
    out += ": ";
    out += what;
    return out;
}

namespace {

struct Table {
    std::string path;
    bool read = false;   // the file exists and was read
    bool broken = false; // the file exists and could not be read (one fault of its own)
    std::vector<ItemDic> rows;
    std::vector<size_t> lines;
    std::unordered_set<int32_t> keys; // the whole-number keys, for references
};

class Checker {
public:
    Checker(const std::vector<XMLTempVO>& templates, const std::string& work)
        : m_templates(templates), m_work(work), m_templateFile(work + "/txtTemp.work") {}

    std::vector<TableFault> faults;
    std::unordered_map<std::string, std::string> paths; // table name -> file, before work/xml

    const XMLTempVO* findTemplate(const std::string& name) const {
        for (const XMLTempVO& vo : m_templates)
            if (vo.tempName == name)
                return &vo;
        return nullptr;
    }

    std::string pathOf(const std::string& name) const {
        const auto it = paths.find(name);
        return it != paths.end() ? it->second : m_work + "/xml/" + name + ".xml";
    }

    // The table's rows, read once; a file that cannot be read is one fault.
    Table& load(const std::string& name) {
        const auto found = m_tables.find(name);
        if (found != m_tables.end())
            return found->second;
        Table& table = m_tables[name];
        table.path = pathOf(name);
        const XMLTempVO* vo = findTemplate(name);
        std::error_code ec;
        if (!vo || !fs::exists(table.path, ec))
            return table;
        try {
            table.rows = XMLTable::read(table.path, *vo, nullptr, nullptr, &table.lines);
            table.read = true;
        } catch (const XmlFormError& e) {
            table.broken = true;
            faults.push_back({.file = table.path,
                              .line = e.line,
                              .table = name,
                              .what = "not well-formed XML (" + e.detail + ")"});
        } catch (const TableDataError& e) {
            table.broken = true;
            faults.push_back({.file = table.path, .line = 1, .table = name, .what = e.what()});
        }
        if (table.read) {
            const std::string keyColumn = vo->keyTitName();
            static const std::string kNone;
            for (const ItemDic& row : table.rows)
                if (int32_t key = 0; XMLTable::parseKey(row.Get(keyColumn, kNone), key))
                    table.keys.insert(key);
        }
        return table;
    }

    // The template's own faults; false when its rows cannot be judged by it.
    bool checkTemplate(const XMLTempVO& vo) {
        const auto templateFault = [&](std::string column, std::string what) {
            faults.push_back({.file = m_templateFile,
                              .line = 1,
                              .table = vo.tempName,
                              .column = std::move(column),
                              .what = std::move(what)});
        };
        const std::vector<std::string> own = vo.usageFaults();
        for (const std::string& what : own)
            templateFault("", what);
        for (const TitleVO& tit : vo.titleList)
            if (!tit.biaoName.empty() && !findTemplate(tit.biaoName))
                templateFault(tit.titName,
                              fmt::format("refers to table \"{}\", which has no template", tit.biaoName));
        return own.empty();
    }

    void checkTable(const std::string& name) {
        const XMLTempVO* vo = findTemplate(name);
        if (!vo) {
            faults.push_back({.file = pathOf(name),
                              .line = 1,
                              .table = name,
                              .what = "the table has no template in txtTemp.work"});
            return;
        }
        const bool usable = checkTemplate(*vo);
        Table& table = load(name);
        if (usable && table.read)
            checkRows(*vo, table.path, table.rows, &table.lines);
    }

    void checkRows(const XMLTempVO& vo, const std::string& path, const std::vector<ItemDic>& rows,
                   const std::vector<size_t>* lines) {
        const std::string keyColumn = vo.keyTitName();
        const std::string typeColumn = vo.isCreatType == 1 ? vo.typeName : std::string();
        const std::string childColumn = vo.isCreatChildType == 1 ? vo.childTypeName : std::string();
        // The referenced tables' keys, per column; null where the column refers to none
        // to a table without a template (a fault of the template) or to a file that cannot
        // be read (a fault of that file).
        std::vector<const std::unordered_set<int32_t>*> refKeys(vo.titleList.size(), nullptr);
        for (size_t c = 0; c < vo.titleList.size(); ++c) {
            const TitleVO& tit = vo.titleList[c];
            if (tit.biaoName.empty() || !findTemplate(tit.biaoName))
                continue;
            if (const Table& referenced = load(tit.biaoName); !referenced.broken)
                refKeys[c] = &referenced.keys;
        }
        const auto lineOf = [&](size_t r) { return lines && r < lines->size() ? (*lines)[r] : 0; };
        std::unordered_map<int32_t, size_t> keyRows; // key -> first row holding it
        keyRows.reserve(rows.size());
        static const std::string kNone;
        for (size_t r = 0; r < rows.size(); ++r) {
            const ItemDic& row = rows[r];
            const std::string& key = keyColumn.empty() ? kNone : row.Get(keyColumn, kNone);
            const auto fault = [&](const std::string& column, std::string what) {
                faults.push_back({.file = path,
                                  .line = lineOf(r),
                                  .table = vo.tempName,
                                  .row = r + 1,
                                  .key = key,
                                  .column = column,
                                  .what = std::move(what)});
            };
            const std::string* typeValue = nullptr;
            for (size_t c = 0; c < vo.titleList.size(); ++c) {
                const TitleVO& tit = vo.titleList[c];
                const std::string& value = row.Get(tit.titName, tit.mrValue);
                if (tit.titName == keyColumn) {
                    int32_t k = 0;
                    if (value.empty()) {
                        fault(tit.titName, "the key is empty");
                    } else if (!XMLTable::parseKey(value, k)) {
                        fault(tit.titName, fmt::format("key \"{}\" is not a 32-bit whole number", value));
                    } else if (const auto [at, added] = keyRows.emplace(k, r); !added) {
                        const size_t other = lineOf(at->second);
                        fault(tit.titName,
                              other > 0
                                  ? fmt::format("key {} is also held by the row at line {}", value, other)
                                  : fmt::format("key {} is also held by row {}", value, at->second + 1));
                    }
                } else if (tit.isMust == 1 && value.empty()) {
                    fault(tit.titName, "the required cell is empty");
                }
                if (tit.titName == typeColumn)
                    typeValue = &value;
                if (tit.biaoName.empty()) {
                    if (tit.titName != keyColumn)
                        if (std::string what = SetXML::valueFault(tit, value); !what.empty())
                            fault(tit.titName, fmt::format("\"{}\" {}", value, what));
                    continue;
                }
                if (!refKeys[c] || value.empty())
                    continue;
                checkReference(tit, value, *refKeys[c], fault);
            }
            if (!typeColumn.empty()) {
                const std::string& type = typeValue ? *typeValue : kNone;
                if (!vo.typeDic.Contains(type))
                    fault(typeColumn, fmt::format("type \"{}\" is not in the type map", type));
                if (!childColumn.empty()) {
                    const std::string& child = row.Get(childColumn, kNone);
                    const TypeDic* children = vo.childTypeDic.Find(type);
                    if (children && !children->empty() ? !children->Contains(child) : !child.empty())
                        fault(childColumn,
                              fmt::format("child type \"{}\" is not in the child-type map of type \"{}\"",
                                          child, type));
                }
            }
        }
    }

private:
    template <class Fault>
    static void checkReference(const TitleVO& tit, const std::string& value,
                               const std::unordered_set<int32_t>& keys, const Fault& fault) {
        const auto dangling = [&](std::string_view part) {
            int32_t k = 0;
            return !XMLTable::parseKey(part, k) || !keys.contains(k);
        };
        if (tit.isMore != 1) {
            if (dangling(value))
                fault(tit.titName, fmt::format("refers to key \"{}\" of table \"{}\", which has no such row",
                                               value, tit.biaoName));
            return;
        }
        std::string_view rest = value;
        while (true) {
            const size_t cut = rest.find('_');
            const std::string_view part = rest.substr(0, cut);
            if (part.empty())
                fault(tit.titName, fmt::format("\"{}\" holds an empty reference", value));
            else if (dangling(part))
                fault(tit.titName,
                      fmt::format("\"{}\" refers to key \"{}\" of table \"{}\", which has no such row", value,
                                  part, tit.biaoName));
            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
    }

    const std::vector<XMLTempVO>& m_templates;
    std::string m_work;
    std::string m_templateFile;
    std::unordered_map<std::string, Table> m_tables;
};

} // namespace

std::vector<TableFault> TableCheck::checkWork(const std::vector<XMLTempVO>& templates,
                                              const std::string& work,
                                              const std::vector<std::string>& names) {
    Checker checker(templates, work);
    if (!names.empty()) {
        for (const std::string& name : names)
            checker.checkTable(name);
        return std::move(checker.faults);
    }
    for (const XMLTempVO& vo : templates)
        checker.checkTable(vo.tempName);
    std::vector<std::string> strays;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(work + "/xml", ec))
        if (entry.path().extension() == ".xml" && !checker.findTemplate(entry.path().stem().string()))
            strays.push_back(entry.path().stem().string());
    std::sort(strays.begin(), strays.end());
    for (const std::string& name : strays)
        checker.checkTable(name);
    return std::move(checker.faults);
}

std::vector<TableFault> TableCheck::checkSources(const std::vector<XMLTempVO>& templates,
                                                 const std::string& work,
                                                 const std::vector<TableSource>& sources) {
    Checker checker(templates, work);
    for (const TableSource& source : sources)
        checker.paths.emplace(source.name, source.path);
    for (const TableSource& source : sources)
        checker.checkTable(source.name);
    return std::move(checker.faults);
}

std::vector<TableFault> TableCheck::checkRows(const std::vector<XMLTempVO>& templates,
                                              const std::string& work, const XMLTempVO& vo,
                                              const std::vector<ItemDic>& rows) {
    Checker checker(templates, work);
    if (checker.checkTemplate(vo))
        checker.checkRows(vo, checker.pathOf(vo.tempName), rows, nullptr);
    return std::move(checker.faults);
}

} // namespace CoolFramework
