// A bundle file: its table of contents and every entry's bytes, or BundleError naming the
// file (a bad entry fails that entry only).
#include "engine/content/AssetDecoder.h"
#include "engine/content/BundleFile.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzTarget.h"

KESTREL_FUZZ_TARGET(bundle_file) {
    const std::string path = kestrel::fuzz::InputFile("input.bundle", data, size);
    std::shared_ptr<engine::BundleFile> file;
    try {
        file = engine::BundleFile::Open(path);
    } catch (const engine::BundleError&) {
        return 0;
    }
    for (const engine::BundleEntry& entry : file->Entries()) {
        try {
            const std::string bytes = file->Read(entry);
            if (bytes.size() != entry.rawSize)
                __builtin_trap();
        } catch (const engine::BundleError&) {
        }
    }
    return 0;
}
