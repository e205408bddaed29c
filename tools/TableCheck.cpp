#include "tools/TableCheck.h"

#include "tools/SetXML.h"
#include "tools/TableDataError.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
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

std::string TableFault::shownText() const {
    std::string out = line > 0 ? fmt::format("{} 第 {} 行：表“{}”", file, line, table)
                               : fmt::format("{}：表“{}”", file, table);
    if (row > 0)
        out += key.empty() ? fmt::format(" 第 {} 条", row) : fmt::format(" 键 {}", key);
    if (!column.empty())
        out += fmt::format(" 列“{}”", column);
    out += "：";
    out += shown.empty() ? what : shown;
    return out;
}

namespace {

struct Table {
    std::string path;
    bool read = false;   // the file exists and was read
    bool broken = false; // the file exists and could not be read (one fault of its own)
    TableCells cells;
    std::unordered_set<int32_t> keys; // the whole-number keys, for references
    std::optional<TableFault> fault;  // why the file could not be read, until reported
};

// Index of the last column named by the template's flag / name, npos for none.
size_t columnIndex(const XMLTempVO& vo, const std::string& name) {
    if (name.empty())
        return std::string::npos;
    for (size_t c = vo.titleList.size(); c-- > 0;)
        if (vo.titleList[c].titName == name)
            return c;
    return std::string::npos;
}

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

    // The table's rows, read once; a file that cannot be read is one fault, reported
    // the first time the table is asked for.
    Table& load(const std::string& name) {
        auto found = m_tables.find(name);
        if (found == m_tables.end())
            found = m_tables.emplace(name, readTable(name)).first;
        Table& table = found->second;
        if (table.fault) {
            faults.push_back(std::move(*table.fault));
            table.fault.reset();
        }
        return table;
    }

    // Reads the tables named and those they refer to, several at once; load then finds
    // them read.
    void preload(const std::vector<std::string>& names) {
        std::vector<std::string> wanted;
        const auto want = [&](const std::string& name) {
            if (!m_tables.contains(name) && std::find(wanted.begin(), wanted.end(), name) == wanted.end())
                wanted.push_back(name);
        };
        for (const std::string& name : names) {
            want(name);
            if (const XMLTempVO* vo = findTemplate(name))
                for (const TitleVO& tit : vo->titleList)
                    if (!tit.biaoName.empty())
                        want(tit.biaoName);
        }
        std::vector<Table> read(wanted.size());
        std::atomic<size_t> next{0};
        const auto worker = [&] {
            for (size_t i = next++; i < wanted.size(); i = next++)
                read[i] = readTable(wanted[i]);
        };
        const size_t threads =
            std::min<size_t>(wanted.size(), std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
        std::vector<std::thread> pool;
        for (size_t t = 1; t < threads; ++t)
            pool.emplace_back(worker);
        worker();
        for (std::thread& thread : pool)
            thread.join();
        for (size_t i = 0; i < wanted.size(); ++i)
            m_tables.emplace(wanted[i], std::move(read[i]));
    }

    // The template's own faults; false when its rows cannot be judged by it.
    bool checkTemplate(const XMLTempVO& vo) {
        const auto templateFault = [&](std::string column, std::string what, std::string shown) {
            faults.push_back({.file = m_templateFile,
                              .line = 1,
                              .table = vo.tempName,
                              .column = std::move(column),
                              .what = std::move(what),
                              .shown = std::move(shown)});
        };
        const auto own = vo.usageFaultsShown();
        for (const auto& [what, shown] : own)
            templateFault("", what, shown);
        for (const TitleVO& tit : vo.titleList)
            if (!tit.biaoName.empty() && !findTemplate(tit.biaoName))
                templateFault(tit.titName,
                              fmt::format("refers to table \"{}\", which has no template", tit.biaoName),
                              fmt::format("引用的表“{}”没有模板", tit.biaoName));
        return own.empty();
    }

    void checkTable(const std::string& name) {
        const XMLTempVO* vo = findTemplate(name);
        if (!vo) {
            faults.push_back({.file = pathOf(name),
                              .line = 1,
                              .table = name,
                              .what = "the table has no template in txtTemp.work",
                              .shown = "这个表在 txtTemp.work 中没有模板"});
            return;
        }
        const bool usable = checkTemplate(*vo);
        Table& table = load(name);
        if (usable && table.read)
            checkRows(*vo, table.path, table.cells);
    }

    // The rows in cells stand for vo's table: references to it name their keys, not
    // those of its file.
    void provide(const XMLTempVO& vo, const TableCells& cells) {
        Table table;
        table.path = pathOf(vo.tempName);
        table.read = true;
        collectKeys(vo, cells, table.keys);
        m_tables.insert_or_assign(vo.tempName, std::move(table));
    }

    void checkRows(const XMLTempVO& vo, const std::string& path, const TableCells& cells) {
        const size_t keyColumn = columnIndex(vo, vo.keyTitName());
        const size_t typeColumn = vo.isCreatType == 1 ? columnIndex(vo, vo.typeName) : std::string::npos;
        const size_t childColumn =
            vo.isCreatChildType == 1 ? columnIndex(vo, vo.childTypeName) : std::string::npos;
        // The referenced tables' keys, per column; null where the column refers to none,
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
        std::unordered_map<int32_t, size_t> keyRows; // key -> first row holding it
        keyRows.reserve(cells.rows());
        for (size_t r = 0; r < cells.rows(); ++r) {
            const auto fault = [&](size_t c, std::string what, std::string shown) {
                faults.push_back({.file = path,
                                  .line = cells.lines[r],
                                  .table = vo.tempName,
                                  .row = r + 1,
                                  .key = keyColumn == std::string::npos
                                             ? std::string()
                                             : std::string(cells.cell(r, keyColumn)),
                                  .column = vo.titleList[c].titName,
                                  .what = std::move(what),
                                  .shown = std::move(shown)});
            };
            for (size_t c = 0; c < vo.titleList.size(); ++c) {
                const TitleVO& tit = vo.titleList[c];
                const std::string_view value = cells.cell(r, c);
                if (c == keyColumn) {
                    int32_t k = 0;
                    if (value.empty()) {
                        fault(c, "the key is empty", "键是空的");
                    } else if (!XMLTable::parseKey(value, k)) {
                        fault(c, fmt::format("key \"{}\" is not a 32-bit whole number", value),
                              fmt::format("键“{}”不是 32 位整数", value));
                    } else if (const auto [at, added] = keyRows.emplace(k, r); !added) {
                        const size_t other = cells.lines[at->second];
                        if (other > 0)
                            fault(c, fmt::format("key {} is also held by the row at line {}", value, other),
                                  fmt::format("键 {} 与第 {} 行（文件第 {} 行）重复", value, at->second + 1,
                                              other));
                        else
                            fault(c, fmt::format("key {} is also held by row {}", value, at->second + 1),
                                  fmt::format("键 {} 与第 {} 行重复", value, at->second + 1));
                    }
                } else if (tit.isMust == 1 && value.empty()) {
                    fault(c, "the required cell is empty", "必填的格子是空的");
                }
                if (tit.biaoName.empty()) {
                    if (c != keyColumn)
                        if (std::string what = SetXML::valueFault(tit, value); !what.empty())
                            fault(c, fmt::format("\"{}\" {}", value, what),
                                  fmt::format("“{}”{}", value, SetXML::valueFaultInChinese(what)));
                    continue;
                }
                if (refKeys[c] && !value.empty())
                    checkReference(tit, value, *refKeys[c], [&](std::string what, std::string shown) {
                        fault(c, std::move(what), std::move(shown));
                    });
            }
            if (typeColumn == std::string::npos)
                continue;
            const std::string_view type = cells.cell(r, typeColumn);
            if (!vo.typeDic.Contains(type))
                fault(typeColumn, fmt::format("type \"{}\" is not in the type map", type),
                      fmt::format("类型“{}”不在类型表中", type));
            if (childColumn == std::string::npos)
                continue;
            const std::string_view child = cells.cell(r, childColumn);
            const TypeDic* children = vo.childTypeDic.Find(type);
            if (children && !children->empty() ? !children->Contains(child) : !child.empty())
                fault(
                    childColumn,
                    fmt::format("child type \"{}\" is not in the child-type map of type \"{}\"", child, type),
                    fmt::format("子类型“{}”不在类型“{}”的子类型表中", child, type));
        }
    }

private:
    // Touches nothing but its result, so tables are read on several threads.
    Table readTable(const std::string& name) const {
        Table table;
        table.path = pathOf(name);
        const XMLTempVO* vo = findTemplate(name);
        std::error_code ec;
        if (!vo || !fs::exists(table.path, ec))
            return table;
        try {
            table.cells = XMLTable::readCells(table.path, *vo);
            table.read = true;
        } catch (const XmlFormError& e) {
            table.broken = true;
            table.fault = TableFault{.file = table.path,
                                     .line = e.line,
                                     .table = name,
                                     .what = "not well-formed XML (" + e.detail + ")",
                                     .shown = "不是格式正确的 XML（" + e.shownDetail + "）"};
        } catch (const TableDataError& e) {
            table.broken = true;
            table.fault = TableFault{
                .file = table.path, .line = 1, .table = name, .what = e.what(), .shown = e.shown()};
        }
        if (table.read)
            collectKeys(*vo, table.cells, table.keys);
        return table;
    }

    static void collectKeys(const XMLTempVO& vo, const TableCells& cells, std::unordered_set<int32_t>& keys) {
        const size_t key = columnIndex(vo, vo.keyTitName());
        if (key == std::string::npos)
            return;
        keys.reserve(cells.rows());
        for (size_t r = 0; r < cells.rows(); ++r)
            if (int32_t k = 0; XMLTable::parseKey(cells.cell(r, key), k))
                keys.insert(k);
    }

    template <class Fault>
    static void checkReference(const TitleVO& tit, std::string_view value,
                               const std::unordered_set<int32_t>& keys, const Fault& fault) {
        const auto dangling = [&](std::string_view part) {
            int32_t k = 0;
            return !XMLTable::parseKey(part, k) || !keys.contains(k);
        };
        if (tit.isMore != 1) {
            if (dangling(value))
                fault(fmt::format("refers to key \"{}\" of table \"{}\", which has no such row", value,
                                  tit.biaoName),
                      fmt::format("引用的表“{}”没有键为“{}”的行", tit.biaoName, value));
            return;
        }
        std::string_view rest = value;
        while (true) {
            const size_t cut = rest.find('_');
            const std::string_view part = rest.substr(0, cut);
            if (part.empty())
                fault(fmt::format("\"{}\" holds an empty reference", value),
                      fmt::format("“{}”中有一个空的引用", value));
            else if (dangling(part))
                fault(fmt::format("\"{}\" refers to key \"{}\" of table \"{}\", which has no such row", value,
                                  part, tit.biaoName),
                      fmt::format("“{}”引用的表“{}”没有键为“{}”的行", value, tit.biaoName, part));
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
        checker.preload(names);
        for (const std::string& name : names)
            checker.checkTable(name);
        return std::move(checker.faults);
    }
    std::vector<std::string> all;
    for (const XMLTempVO& vo : templates)
        all.push_back(vo.tempName);
    checker.preload(all);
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
    std::vector<std::string> names;
    for (const TableSource& source : sources)
        names.push_back(source.name);
    checker.preload(names);
    for (const TableSource& source : sources)
        checker.checkTable(source.name);
    return std::move(checker.faults);
}

std::vector<TableFault> TableCheck::checkRows(const std::vector<XMLTempVO>& templates,
                                              const std::string& work, const XMLTempVO& vo,
                                              const std::vector<ItemDic>& rows, const std::string& file,
                                              const std::vector<size_t>& lines) {
    Checker checker(templates, work);
    if (!checker.checkTemplate(vo))
        return std::move(checker.faults);
    TableCells cells;
    cells.columns = vo.titleList.size();
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const TitleVO& tit : vo.titleList) {
            cells.text += rows[r].Get(tit.titName, tit.mrValue);
            cells.ends.push_back(cells.text.size());
        }
        cells.lines.push_back(r < lines.size() ? lines[r] : 0);
    }
    checker.provide(vo, cells);
    checker.checkRows(vo, file.empty() ? checker.pathOf(vo.tempName) : file, cells);
    return std::move(checker.faults);
}

} // namespace CoolFramework
