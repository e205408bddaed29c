/*
 * Loads the template list of the work folder into the shared TEMPJSONLIST and writes it back as
 * JSON text. readFile hands the file's text to parseTemplates, which reads members through
 * EntryReader so that a fault names its entry, and appends finished templates one at a time.
 * creatTxt goes the other way, from validateMaps through xmlTempListToJosn to
 * ToolFile::WriteReplacing. The two are tied by s_readComplete: a read that fails blocks writing
 * until a later readFile succeeds. Faults travel as TableDataError, with one wording for the log
 * and one for display, and both entry points turn them into a false return.
 */
#include "tools/TxtMain.h"

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "tools/EditorMain.h"
#include "tools/TableDataError.h"
#include "tools/ToolFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <limits>

namespace CoolFramework {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
// Reading needs no member order; the sorted map finds each "tempN" / "titK" without a scan.
using ReadJson = nlohmann::json;

std::vector<XMLTempVO> TxtMain::TEMPJSONLIST;
std::string TxtMain::lastWriteFault;
// Starts true, so creatTxt may write before readFile has run; it then replaces whatever file is
// there with the list in memory.
bool TxtMain::s_readComplete = true;

namespace {

// Reads members by name and reports what is missing or mistyped, naming the file and
// the entry ("temp2", "temp2.tit0").
class EntryReader {
public:
    // obj and source are kept by reference and must outlive the reader; where is owned, because
    // callers pass temporaries such as "temp2.tit0".
    EntryReader(const ReadJson& obj, const std::string& source, std::string where)
        : m_obj(obj), m_source(source), m_where(std::move(where)) {
        // Checked before the first lookup: on an array or a string nlohmann's find just returns
        // end(), and the fault would be reported as a missing member.
        if (!m_obj.is_object())
            throw fail("is not an object", "不是对象");
    }

    // The reference points into the parsed tree and is valid as long as that tree is. text and
    // integer come through here, so an absent member is reported as absent and not as mistyped.
    const ReadJson& member(const std::string& key) const {
        const auto it = m_obj.find(key);
        if (it == m_obj.end())
            throw fail(fmt::format("lacks \"{}\"", key), fmt::format("缺少“{}”", key));
        return *it;
    }
    std::string text(const std::string& key) const {
        const ReadJson& v = member(key);
        if (!v.is_string())
            throw fail(fmt::format("\"{}\" is not a string", key), fmt::format("的“{}”不是文本", key));
        return v.get<std::string>();
    }
    int32_t integer(const std::string& key) const {
        const ReadJson& v = member(key);
        // A number written as 1.0 is a float to nlohmann and is refused here, although its value
        // is whole.
        if (!v.is_number_integer())
            throw fail(fmt::format("\"{}\" is not an integer", key), fmt::format("的“{}”不是整数", key));
        // nlohmann keeps a parsed non-negative integer as unsigned 64-bit. Values above INT64_MAX
        // are cut to it first, since a plain cast would turn 18446744073709551615 into -1, which
        // would pass the range check below.
        const auto n = v.is_number_unsigned()
                           ? static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX))
                           : v.get<int64_t>();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            throw fail(fmt::format("\"{}\" is out of range", key), fmt::format("的“{}”超出范围", key));
        return static_cast<int32_t>(n);
    }
    // what in the log's words and shown in the scenes'.
    TableDataError fail(const std::string& what, const std::string& shown) const {
        const std::string where = m_where == kTheList ? "模板列表" : "条目 " + m_where;
        return TableDataError(fmt::format("{}: {} {}", m_source, m_where, what),
                              fmt::format("{}：{} {}", m_source, where, shown));
    }
    static constexpr const char* kTheList = "the template list";

private:
    const ReadJson& m_obj;
    const std::string& m_source;
    std::string m_where;
};

// Yields one part more than there are separators, empty ones included: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty part. The parts are views into text and must not outlive
// it.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(sep, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// "key<mark>value<sep>key<mark>value"
std::string encodePairs(const TypeDic& dic, char sep, char mark) {
    std::string out;
    for (const auto& [key, value] : dic) {
        // A written pair holds at least its mark, so out is empty only before the first pair.
        // Neither sep nor mark is escaped in keys or values; creatTxt calls validateMaps on each
        // template before it gets here.
        if (!out.empty())
            out += sep;
        out += key + mark + value;
    }
    return out;
}

// "key=value,key=value"
std::string encodeTypeDic(const TypeDic& dic) {
    return encodePairs(dic, ',', '=');
}

// "key=child@name|child@name,key="
std::string encodeChildTypeDic(const ChildTypeDic& dic) {
    std::string out;
    bool first = true;
    for (const auto& [key, inner] : dic) {
        if (!first)
            out += ',';
        first = false;
        // A key without children still writes "key=", which decodes back to that key with an empty
        // inner map. Key 1 with children 2 and 3 named a and b becomes "1=2@a|3@b".
        out += key + "=" + encodePairs(inner, '|', '@');
    }
    return out;
}

// Calls onPair(key, value) for each "key<mark>value" item of text, items separated by
// sep, in order; nothing for an empty text. An item without mark fails naming member.
template <class OnPair>
void decodePairs(std::string_view text, char sep, char mark, std::string_view member,
                 const EntryReader& entry, OnPair onPair) {
    if (text.empty())
        return;
    for (const auto item : split(text, sep)) {
        // Only the first mark splits, so "a=b=c" gives key "a" and value "b=c". A trailing
        // separator leaves an empty last item, which has no mark and is refused.
        const size_t at = item.find(mark);
        if (at == std::string_view::npos)
            throw entry.fail(fmt::format("\"{}\" entry \"{}\" has no '{}'", member, item, mark),
                             fmt::format("的“{}”项“{}”没有“{}”", member, item, mark));
        onPair(item.substr(0, at), item.substr(at + 1));
    }
}

// When a key is repeated the later value replaces the earlier one: "1=a,1=b" leaves 1 with "b".
TypeDic decodeTypeDic(const std::string& text, const EntryReader& entry) {
    TypeDic dic;
    decodePairs(text, ',', '=', "typeDic", entry,
                [&](std::string_view key, std::string_view value) { dic[key] = std::string(value); });
    return dic;
}

ChildTypeDic decodeChildTypeDic(const std::string& text, const EntryReader& entry) {
    ChildTypeDic dic;
    decodePairs(text, ',', '=', "childTypeDic", entry, [&](std::string_view key, std::string_view list) {
        TypeDic& inner = dic[key];
        // Needed for a repeated outer key: without it the children of both lists would be merged,
        // whereas now the last list replaces the earlier one.
        inner.Clear();
        decodePairs(
            list, '|', '@', "childTypeDic", entry,
            [&](std::string_view childKey, std::string_view value) { inner[childKey] = std::string(value); });
    });
    return dic;
}

// Builds one template completely before returning it, so a fault in a late column throws away the
// whole template and the caller appends nothing for it. Members are read in a fixed order, and the
// first fault in that order is the one reported.
XMLTempVO readTemplate(const ReadJson& obj, const std::string& source, const std::string& where) {
    const EntryReader entry(obj, source, where);
    XMLTempVO vo;
    vo.tempName = entry.text("tempName");
    vo.showName = entry.text("showName");
    vo.isCreatCode = entry.integer("isCreatCode");
    vo.isCreatType = entry.integer("isCreatType");
    vo.typeName = entry.text("typeName");
    vo.typeNum = entry.integer("typeNum");
    // The map member is looked up only when its flag is 1, matching xmlTempListToJosn, which
    // leaves it out otherwise; reading it unconditionally would refuse files written here.
    if (vo.isCreatType == 1)
        vo.typeDic = decodeTypeDic(entry.text("typeDic"), entry);
    vo.isCreatChildType = entry.integer("isCreatChildType");
    vo.childTypeName = entry.text("childTypeName");
    vo.childTypeNum = entry.text("childTypeNum");
    if (vo.isCreatChildType == 1)
        vo.childTypeDic = decodeChildTypeDic(entry.text("childTypeDic"), entry);
    // num decides how many columns are read: with num 2 both "tit0" and "tit1" must exist, and a
    // "tit2" would be ignored. Zero or a negative number gives a template without columns.
    const int32_t num = entry.integer("num");
    for (int32_t k = 0; k < num; ++k) {
        const std::string key = fmt::format("tit{}", k);
        const EntryReader col(entry.member(key), source, where + "." + key);
        TitleVO tit;
        tit.titName = col.text("titName");
        tit.showTitName = col.text("showTitName");
        tit.type = col.integer("type");
        tit.msg = col.text("msg");
        tit.mrValue = col.text("mrValue");
        tit.isMust = col.integer("isMust");
        tit.isMore = col.integer("isMore");
        tit.isKey = col.integer("isKey");
        tit.biaoName = col.text("biaoName");
        vo.titleList.push_back(std::move(tit));
    }
    // Names are checked where they are used (a table file, generated code), so one
    // template that cannot generate code does not keep the others from being read.
    return vo;
}

} // namespace

std::string TxtMain::filePath() {
    return EditorMain::WORKURL + "/txtTemp.work";
}

void TxtMain::parseTemplates(const std::string& text, const std::string& source,
                             std::vector<XMLTempVO>& out) {
    ReadJson root;
    try {
        // The qualified name is the engine's parsing function, not this file's ReadJson alias. Its
        // JsonTextError is turned into a TableDataError because that is the type readFile catches.
        root = engine::ReadJson(text);
    } catch (const engine::JsonTextError& e) {
        // A syntax error, a number beyond a double's range (1e400), or nesting too deep.
        std::string why = e.NestedTooDeep()      ? fmt::format("第 {} 个字节处嵌套太深", e.Byte())
                          : e.NumberOutOfRange() ? fmt::format("第 {} 个字节处的数超出范围", e.Byte())
                                                 : fmt::format("第 {} 个字节处有语法错误", e.Byte());
        if (!e.Member().empty())
            why += fmt::format("，在成员 {} 中", e.Member());
        throw TableDataError(fmt::format("{}: not valid JSON ({})", source, e.what()),
                             fmt::format("{}：不是有效的 JSON（{}）", source, why));
    }
    const EntryReader top(root, source, EntryReader::kTheList);
    const int32_t len = top.integer("len");
    for (int32_t i = 0; i < len; ++i) {
        const std::string key = fmt::format("temp{}", i);
        // Appending as it goes is what leaves partial results: with len 3 and a broken temp1, out
        // gains temp0 and temp2 is not looked at.
        out.push_back(readTemplate(top.member(key), source, key));
    }
}

bool TxtMain::readFile() {
    // Reset on each call, so a failure in one folder does not block writing after another has been
    // read. TEMPJSONLIST is not cleared here; a second call without clearing it adds the templates
    // again.
    s_readComplete = true;
    const std::string& work = EditorMain::WORKURL;
    std::error_code ec;
    // A missing folder or file counts as a complete read of nothing, so creatTxt may create the
    // file afterwards.
    if (work.empty() || !fs::is_directory(work, ec)) {
        engine::Log::Info("没有该目录");
        return true;
    }
    const std::string path = filePath();
    if (!fs::exists(path, ec)) {
        engine::Log::Info("没有创建模板文件");
        return true;
    }
    for (const char* sub : {"/xml", "/code"}) {
        fs::create_directories(work + sub, ec);
        // Only logged: the templates can be read without these subfolders.
        if (ec)
            engine::Log::Error(fmt::format("{}{}: cannot be created ({})", work, sub, ec.message()));
    }
    try {
        parseTemplates(ToolFile::ReadAll(path), path, TEMPJSONLIST);
    } catch (const TableDataError& e) {
        // From here on creatTxt refuses to write, since TEMPJSONLIST may hold just the templates
        // before the fault.
        s_readComplete = false;
        engine::Log::Error(e.what());
        return false;
    }
    return true;
}

std::string TxtMain::xmlTempListToJosn() {
    // ordered_json keeps insertion order, so the order of the assignments below is the member
    // order in the file; moving a line changes the written text.
    Json root = Json::object();
    root["len"] = static_cast<int32_t>(TEMPJSONLIST.size());
    for (size_t i = 0; i < TEMPJSONLIST.size(); ++i) {
        const XMLTempVO& vo = TEMPJSONLIST[i];
        Json temp = Json::object();
        temp["tempName"] = vo.tempName;
        temp["showName"] = vo.showName;
        temp["isCreatCode"] = vo.isCreatCode;
        temp["isCreatType"] = vo.isCreatType;
        temp["typeName"] = vo.typeName;
        temp["typeNum"] = vo.typeNum;
        if (vo.isCreatType == 1)
            temp["typeDic"] = encodeTypeDic(vo.typeDic);
        temp["isCreatChildType"] = vo.isCreatChildType;
        temp["childTypeName"] = vo.childTypeName;
        temp["childTypeNum"] = vo.childTypeNum;
        if (vo.isCreatChildType == 1)
            temp["childTypeDic"] = encodeChildTypeDic(vo.childTypeDic);
        // Counted from titleList rather than stored in the template, so it agrees with the "titK"
        // members that readTemplate will look for.
        temp["num"] = static_cast<int32_t>(vo.titleList.size());
        for (size_t k = 0; k < vo.titleList.size(); ++k) {
            const TitleVO& tit = vo.titleList[k];
            Json col = Json::object();
            col["titName"] = tit.titName;
            col["showTitName"] = tit.showTitName;
            col["type"] = tit.type;
            col["msg"] = tit.msg;
            col["mrValue"] = tit.mrValue;
            col["isMust"] = tit.isMust;
            col["isMore"] = tit.isMore;
            col["isKey"] = tit.isKey;
            col["biaoName"] = tit.biaoName;
            engine::AppendMember(temp, fmt::format("tit{}", k), std::move(col));
        }
        engine::AppendMember(root, fmt::format("temp{}", i), std::move(temp));
    }
    try {
        // dump throws type_error when a string is not valid UTF-8. Turning it into TableDataError
        // lets creatTxt report it like its other refusals.
        return root.dump();
    } catch (const Json::type_error& e) {
        throw TableDataError(fmt::format("the template list holds text that is not UTF-8 ({})", e.what()),
                             "模板列表中有不是 UTF-8 的文本");
    }
}

bool TxtMain::creatTxt() {
    const std::string path = filePath();
    lastWriteFault.clear();
    if (!s_readComplete) {
        lastWriteFault = fmt::format("{}：只读到一部分，不会覆盖它；请先修复文件", path);
        engine::Log::Error(
            fmt::format("{}: not overwritten, because it could only be read in part; fix it first", path));
        return false;
    }
    try {
        const std::string& work = EditorMain::requireWorkUrl();
        // Names are not checked here: a name that cannot become a file or a class is
        // refused where it would, and must not keep the other templates from being stored.
        for (const auto& vo : TEMPJSONLIST)
            vo.validateMaps();
        // The whole text is built before the folder or the file is touched, so a template that
        // cannot be stored leaves the disk as it was.
        const std::string text = xmlTempListToJosn();
        std::error_code ec;
        fs::create_directories(work, ec);
        if (ec)
            throw TableDataError(fmt::format("{}: cannot be created ({})", work, ec.message()),
                                 fmt::format("{}：无法创建（{}）", work, ec.message()));
        ToolFile::WriteReplacing(path, text);
    } catch (const TableDataError& e) {
        lastWriteFault = fmt::format("{}：未写入：{}", path, e.shown());
        engine::Log::Error(fmt::format("{}: not written: {}", path, e.what()));
        return false;
    }
    return true;
}

engine::Vector3 TxtMain::btnLocalPosition(int i) {
    // The nine columns run from x = -560 to 560, centred on 0, and rows go downwards from y = 260.
    // Button 10 is column 1 of row 1: x = 140 - 560 = -420, y = 260 - 40 = 220.
    return {static_cast<float>((i % 9) * 140 - 560), static_cast<float>(260 - (i / 9) * 40), 0};
}

} // namespace CoolFramework
