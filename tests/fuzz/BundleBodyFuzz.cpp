// A bundle file whose checksums the harness makes right before it is opened (the table
// of contents' and every entry's it can inflate), so changes reach the table of contents
// and the entries' bytes instead of stopping at a checksum mismatch; then every entry is
// loaded as an asset through AssetBundle. Refusals are logged errors, never a crash.
#include "engine/content/AssetBundle.h"
#include "engine/content/BundleFile.h"
#include "engine/core/Log.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzTarget.h"

#include <zlib.h>

#include <cstring>
#include <string>

namespace {

// The layout of BundleFormat.md: a 32-byte header, records of 36 bytes plus the name.
constexpr size_t kHeader = 32, kRecord = 36;
constexpr uint64_t kMaxFixed = 16u << 20; // bytes the harness inflates per input to fix checksums

uint64_t Le(const std::string& b, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

void PutLe32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

uint32_t Crc(const char* p, size_t n) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n)));
}

void FixChecksums(std::string& b) {
    if (b.size() < kHeader || std::memcmp(b.data(), "KBND", 4) != 0)
        return;
    const uint64_t count = Le(b, 8, 4), tocSize = Le(b, 12, 4), tocOffset = Le(b, 16, 8);
    if (tocOffset < kHeader || tocOffset > b.size() || tocSize > b.size() - tocOffset)
        return;
    const size_t end = tocOffset + tocSize;
    size_t at = tocOffset;
    uint64_t budget = kMaxFixed;
    for (uint64_t i = 0; i < count && end - at >= kRecord; ++i) {
        const uint64_t flags = Le(b, at + 2, 2), nameLength = Le(b, at + 4, 4), offset = Le(b, at + 8, 8),
                       stored = Le(b, at + 16, 8), raw = Le(b, at + 24, 8);
        if (nameLength > end - at - kRecord)
            break;
        if (offset <= b.size() && stored <= b.size() - offset && raw <= budget) {
            budget -= raw;
            if (!(flags & 1)) {
                PutLe32(b, at + 32, Crc(b.data() + offset, stored));
            } else {
                std::string out(raw, '\0');
                uLongf length = static_cast<uLongf>(raw);
                if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                               reinterpret_cast<const Bytef*>(b.data() + offset),
                               static_cast<uLong>(stored)) == Z_OK)
                    PutLe32(b, at + 32, Crc(out.data(), length));
            }
        }
        at += kRecord + nameLength;
    }
    PutLe32(b, 24, Crc(b.data() + tocOffset, tocSize));
}

} // namespace

KESTREL_FUZZ_TARGET(bundle_body) {
    static const bool quiet = (engine::Log::SetStderrEnabled(false), true);
    (void)quiet;
    std::string bytes = kestrel::fuzz::AsText(data, size);
    FixChecksums(bytes);
    const std::string path =
        kestrel::fuzz::InputFile("body.bundle", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
    if (!bundle)
        return 0;
    std::shared_ptr<engine::BundleFile> file;
    try {
        file = engine::BundleFile::Open(path);
    } catch (const engine::BundleError&) {
        __builtin_trap(); // the bundle just opened
    }
    for (const engine::BundleEntry& entry : file->Entries())
        (void)bundle->LoadAsset(entry.name);
    bundle->Unload();
    return 0;
}
