// The account SDK's login report: the token masking that runs on the raw report before
// it is shown on the console, and the report's JSON read member by member as the root
// component's login callbacks read it (their member reads are the library's typed
// access; a report that is not a JSON object is refused before them).
#include "engine/core/JsonReader.h"
#include "platform/AndroidUtils.h"
#include "tests/fuzz/FuzzTarget.h"

#include <nlohmann/json.hpp>

KESTREL_FUZZ_TARGET(login_report) {
    const std::string report = kestrel::fuzz::AsText(data, size);
    const std::string masked = CoolFramework::AndroidUtils::MaskTokenInJson(report);
    // Masking keeps the text outside the token's value as it was.
    if (report.find("\"token\"") == std::string::npos && masked != report)
        __builtin_trap();
    nlohmann::json j;
    try {
        j = engine::ReadJson(report);
    } catch (const engine::JsonTextError&) {
        return 0;
    }
    if (!j.is_object())
        return 0;
    for (const char* member : {"userId", "userName", "token", "phone", "Uid"})
        if (auto it = j.find(member); it != j.end() && it->is_string())
            (void)CoolFramework::AndroidUtils::MaskSecret(it->get<std::string>());
    return 0;
}
