// The preferences file as the engine reads it on first use, then a change that writes it
// back: values of the kinds it holds come back as written, an unreadable file is set
// aside and the preferences start empty; never an exception, never a stack overflow on
// the save.
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzTarget.h"

KESTREL_FUZZ_TARGET(prefs) {
    static const bool quiet = (engine::Log::SetStderrEnabled(false), true);
    (void)quiet;
    const std::string path = kestrel::fuzz::InputFile("prefs.json", data, size);
    engine::Prefs::SetFile(path);
    engine::Prefs::Reload();
    (void)engine::Prefs::GetString("work_url");
    (void)engine::Prefs::GetInt("volume", 3);
    (void)engine::Prefs::GetFloat("scale", 1.5f);
    (void)engine::Prefs::HasKey("work_url");
    engine::Prefs::SetString("work_url", "/work/tables");
    engine::Prefs::SetInt("volume", 7);
    engine::Prefs::DeleteKey("scale");
    // What was written reads back.
    engine::Prefs::Reload();
    if (engine::Prefs::GetString("work_url") != "/work/tables" || engine::Prefs::GetInt("volume") != 7 ||
        engine::Prefs::HasKey("scale"))
        __builtin_trap();
    return 0;
}
