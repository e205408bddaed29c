// A table file: rows, or TableDataError naming the file. Rows read from a file write a
// table that reads back as the same rows, when they can be written at all.
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tools/TableDataError.h"
#include "tools/XMLTable.h"

namespace {

CoolFramework::XMLTempVO Template() {
    CoolFramework::XMLTempVO vo;
    vo.tempName = "Hero";
    for (const char* name : {"id", "name", "level"}) {
        CoolFramework::TitleVO tit;
        tit.titName = name;
        tit.mrValue = "0";
        tit.isKey = std::string(name) == "id";
        vo.titleList.push_back(tit);
    }
    return vo;
}

} // namespace

KESTREL_FUZZ_TARGET(xml_table) {
    using CoolFramework::XMLTable;
    const std::string path = kestrel::fuzz::InputFile("table.xml", data, size);
    std::vector<CoolFramework::ItemDic> rows;
    try {
        rows = XMLTable::readAttributes(path);
        static const CoolFramework::XMLTempVO vo = Template();
        std::string showKey, keyName;
        XMLTable::read(path, vo, &showKey, &keyName);
    } catch (const CoolFramework::TableDataError&) {
        return 0;
    }
    std::string text;
    try {
        text = XMLTable::text(rows);
    } catch (const CoolFramework::TableDataError&) {
        return 0;
    }
    const std::string again =
        kestrel::fuzz::InputFile("again.xml", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (XMLTable::readAttributes(again) != rows)
        __builtin_trap();
    return 0;
}
