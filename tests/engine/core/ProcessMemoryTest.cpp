/*
 * Tests how a process's resident memory is split into kinds and reported. A mapping's path decides
 * its kind, the text of Linux's smaps is summed into one share per kind, and the running process
 * is then measured through the same structure. The first two steps are checked on fixed input, so
 * their results are exact. The live measurement varies from run to run and is checked only against
 * lower bounds.
 */
#include "engine/core/ProcessMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A kind without a share counts as 0, so a missing kind fails the comparison instead of needing
// its own check.
uint64_t ShareOf(const engine::ProcessMemory& m, const std::string& kind) {
    for (const auto& share : m.shares)
        if (share.kind == kind)
            return share.residentBytes;
    return 0;
}

} // namespace

TEST(ProcessMemoryTest, MappingsAreToldApartByWhatTheyMap) {
    struct Case {
        std::string path;
        std::string kind;
    };
    // Several paths would fit more than one kind: the Mono, LLVM and SDL2 files are shared
    // libraries too, yet must get their specific kind, not "other libraries". Whoever adds a kind
    // has to keep the specific matches ahead of the general ones.
    const std::vector<Case> cases = {
        {"", engine::MemoryKindOf("")},
        {"[heap]", "[heap] (malloc's main arena)"},
        {"[stack]", "main thread stack"},
        {"[vdso]", "kernel-provided ([vdso], [vvar], ...)"},
        {"/work/build/lib/libkestrel_engine_core.so", "project code (kestrel, libkestrel_*)"},
        {"/work/build/bin/kestrel", "project code (kestrel, libkestrel_*)"},
        {"/usr/lib/libmonosgen-2.0.so.1.0.0", "IL runtime code"},
        {"/data/ABResources/HotFix_Kestrel.dll", "IL assemblies (mapped files)"},
        {"/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1", "GL driver (code and mapped buffers)"},
        {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "GL driver (code and mapped buffers)"},
        {"/memfd:mesa-shm (deleted)", "GL driver (code and mapped buffers)"},
        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "fonts (mapped files)"},
        {"/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0.2600.5", "window system libraries"},
        {"/usr/lib/x86_64-linux-gnu/libc.so.6", "other libraries"},
        {"/usr/lib/locale/locale-archive", "other mapped files"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::MemoryKindOf(c.path), c.kind) << c.path;
}

TEST(ProcessMemoryTest, ResidentSizesAreSummedPerKindLargestFirst) {
    // Five mappings of four kinds. Only the Rss lines may count, so Size and Pss are there to be
    // ignored. Two mappings have no path, one with a trailing space and one without, and must fall
    // together. The font's path contains a space and must still be recognised.
    const std::string smaps =
        "55d0c0000000-55d0c0021000 r-xp 00000000 fe:01 1234   /build/lib/libkestrel_engine_core.so\n"
        "Size:                132 kB\n"
        "Rss:                 100 kB\n"
        "Pss:                 100 kB\n"
        "55d0c1000000-55d0c1400000 rw-p 00000000 00:00 0      [heap]\n"
        "Rss:                4096 kB\n"
        "7f0000000000-7f0000800000 rw-p 00000000 00:00 0 \n"
        "Rss:                2048 kB\n"
        "7f0000800000-7f0000900000 rw-p 00000000 00:00 0\n"
        "Rss:                  52 kB\n"
        "7f1000000000-7f1000001000 r--p 00000000 fe:01 99     /usr/share/fonts/a font.ttf\n"
        "Rss:                   4 kB\n"
        "VmFlags: rd mr mw me sd\n";
    const engine::ProcessMemory m = engine::ProcessMemoryFromSmaps(smaps);
    // The Rss lines add up to 6300 kB, reported in bytes as 6,451,200.
    EXPECT_EQ(m.residentBytes, (100 + 4096 + 2048 + 52 + 4) * 1024u);
    // Stops here on a wrong count, since the lines below index the list and take its last element.
    ASSERT_EQ(m.shares.size(), 4u);
    EXPECT_EQ(m.shares[0].kind, "[heap] (malloc's main arena)");
    // The two mappings without a path merge into one share of 2100 kB, which ranks between the
    // heap's 4096 and the project code's 100.
    EXPECT_EQ(ShareOf(m, engine::MemoryKindOf("")), (2048 + 52) * 1024u);
    EXPECT_EQ(ShareOf(m, "fonts (mapped files)"), 4 * 1024u);
    EXPECT_EQ(m.shares.back().kind, "fonts (mapped files)");
}

TEST(ProcessMemoryTest, ThisProcessIsMeasured) {
    // Stays alive until the end of the test, so it is still counted when the measurement is taken.
    std::vector<char> block(32 * 1024 * 1024, 1); // touched, so it is resident
    const engine::ProcessMemory m = engine::CurrentProcessMemory();
    EXPECT_GE(m.residentBytes, block.size());
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's allocator keeps its own books; malloc's statistics then read 0.
    EXPECT_GE(m.mallocInUse, block.size());
    EXPECT_GE(m.mallocHeld, m.mallocInUse - 1);
#endif
    const std::string text = engine::ProcessMemoryText(m);
    EXPECT_NE(text.find("resident "), std::string::npos) << text;
    EXPECT_NE(text.find("malloc: "), std::string::npos) << text;
}
