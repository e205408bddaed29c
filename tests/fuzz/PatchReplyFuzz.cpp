// The patch server's reply to a patch check and the records a patch brings (version,
// resource manifest): either a record, or RecordError naming the member.
#include "launcher/update/Manifest.h"
#include "launcher/update/PatchFile.h"
#include "launcher/update/UpdateRecords.h"
#include "launcher/update/VersionConfig.h"
#include "tests/fuzz/FuzzTarget.h"

KESTREL_FUZZ_TARGET(patch_reply) {
    const std::string text = kestrel::fuzz::AsText(data, size);
    try {
        const CoolFramework::PatchFile reply = CoolFramework::PatchFile::FromJson(text);
        // What was read writes back as a reply that reads the same.
        const auto again = CoolFramework::PatchFile::FromJson(reply.ToJson());
        if (again.data.size() != reply.data.size() || again.desc != reply.desc || again.code != reply.code)
            __builtin_trap();
    } catch (const CoolFramework::RecordError&) {
    }
    try {
        CoolFramework::VersionConfig::FromJson(text);
    } catch (const CoolFramework::RecordError&) {
    }
    try {
        const CoolFramework::Manifest manifest = CoolFramework::Manifest::FromJson(text);
        if (CoolFramework::Manifest::FromJson(manifest.ToJson()).Assets.size() != manifest.Assets.size())
            __builtin_trap();
    } catch (const CoolFramework::RecordError&) {
    }
    return 0;
}
