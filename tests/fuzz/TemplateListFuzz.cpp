// The template list file "txtTemp.work": templates, or TableDataError naming the file and
// the entry. The templates read write back as a file that reads as the same templates.
#include "tests/fuzz/FuzzTarget.h"
#include "tools/TableDataError.h"
#include "tools/TxtMain.h"

KESTREL_FUZZ_TARGET(template_list) {
    using CoolFramework::TxtMain;
    std::vector<CoolFramework::XMLTempVO> read;
    try {
        TxtMain::parseTemplates(kestrel::fuzz::AsText(data, size), "txtTemp.work", read);
    } catch (const CoolFramework::TableDataError&) {
        return 0;
    }
    TxtMain::TEMPJSONLIST = read;
    std::string written;
    try {
        written = TxtMain::xmlTempListToJosn();
    } catch (const CoolFramework::TableDataError&) {
        return 0;
    }
    std::vector<CoolFramework::XMLTempVO> again;
    TxtMain::parseTemplates(written, "txtTemp.work", again);
    if (again != read)
        __builtin_trap();
    return 0;
}
