/*
 * Turns the text of the kernel's memory map into resident totals by kind of mapping. The parser
 * walks the text line by line: a header line sets the current kind from its path, and the "Rss:"
 * line that follows is added to that kind and to the overall total. CurrentProcessMemory feeds it
 * the live map and then adds the allocator's counters, which are a separate view of the same
 * memory and not a further share.
 */
#include "engine/core/ProcessMemory.h"

#include <fmt/format.h>

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace engine {

namespace {

bool HasAny(std::string_view name, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::string_view p) { return name.find(p) != std::string_view::npos; });
}

bool EndsWithAny(std::string_view name, std::initializer_list<std::string_view> ends) {
    return std::any_of(ends.begin(), ends.end(), [&](std::string_view e) { return name.ends_with(e); });
}

// A mapping's header line: "start-end perms offset dev inode [path]".
bool IsMappingHeader(std::string_view line) {
    const size_t dash = line.find('-');
    // A 64-bit address has at most 16 hex digits. Detail lines such as "Rss:   132 kB" have no
    // dash and are turned away here.
    if (dash == 0 || dash == std::string_view::npos || dash > 16)
        return false;
    return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(dash),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string_view MappingPath(std::string_view header) {
    // Five fields, then the path (which may hold spaces).
    size_t at = 0;
    // Each round skips one field and the spaces after it, so after five rounds the position is at
    // the path. Anonymous mappings run out of text first and give an empty path.
    for (int field = 0; field < 5; ++field) {
        at = header.find(' ', at);
        if (at == std::string_view::npos)
            return {};
        at = header.find_first_not_of(' ', at);
        if (at == std::string_view::npos)
            return {};
    }
    return header.substr(at);
}

} // namespace

std::string MemoryKindOf(std::string_view path) {
    if (path.empty())
        return "anonymous (malloc arenas, runtime heap, thread stacks, driver buffers)";
    if (path == "[heap]")
        return "[heap] (malloc's main arena)";
    if (path.starts_with("[stack"))
        return "main thread stack";
    if (path.starts_with("["))
        return "kernel-provided ([vdso], [vvar], ...)";
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is the name.
    // The tests run from specific to general: "libGL.so.1" must meet the driver test before the
    // one for ".so".
    const std::string_view name = path.substr(path.rfind('/') + 1);
    if (name.starts_with("libkestrel_") || name == "kestrel" || name == "kestrel-tools")
        return "project code (kestrel, libkestrel_*)";
    if (HasAny(name, {"libmono"}))
        return "IL runtime code";
    if (EndsWithAny(name, {".dll", ".exe", ".pdb", ".mdb"}))
        return "IL assemblies (mapped files)";
    if (HasAny(name, {"libGL", "libEGL", "libgallium", "_dri.so", "libLLVM", "libglapi", "libdrm", "libgbm",
                      "libvulkan", "libOSMesa"}) ||
        path.starts_with("/dev/dri") || path.starts_with("/memfd:"))
        return "GL driver (code and mapped buffers)";
    if (EndsWithAny(name, {".ttf", ".otf", ".ttc"}))
        return "fonts (mapped files)";
    if (HasAny(name, {"libSDL", "libX", "libxcb", "libwayland"}))
        return "window system libraries";
    if (HasAny(name, {".so"}))
        return "other libraries";
    return "other mapped files";
}

ProcessMemory ProcessMemoryFromSmaps(std::string_view smaps) {
    std::map<std::string, uint64_t> byKind;
    ProcessMemory memory;
    // Sizes that come before any header would count as anonymous.
    std::string kind = MemoryKindOf({});
    size_t start = 0;
    while (start < smaps.size()) {
        size_t end = smaps.find('\n', start);
        if (end == std::string_view::npos)
            end = smaps.size();
        const std::string_view line = smaps.substr(start, end - start);
        start = end + 1;
        if (IsMappingHeader(line)) {
            kind = MemoryKindOf(MappingPath(line));
        } else if (line.starts_with("Rss:")) {
            uint64_t kib = 0;
            // Extraction skips the leading blanks and stops before the unit: "   132 kB" gives
            // 132, which is counted as 135168 bytes.
            std::istringstream(std::string(line.substr(4))) >> kib;
            byKind[kind] += kib * 1024;
            memory.residentBytes += kib * 1024;
        }
    }
    for (auto& [k, bytes] : byKind)
        if (bytes > 0)
            memory.shares.push_back({k, bytes});
    // The map hands the kinds over in alphabetical order, and the stable sort keeps that order
    // between kinds of equal size.
    std::stable_sort(
        memory.shares.begin(), memory.shares.end(),
        [](const MemoryShare& a, const MemoryShare& b) { return a.residentBytes > b.residentBytes; });
    return memory;
}

ProcessMemory CurrentProcessMemory() {
    std::ifstream in("/proc/self/smaps", std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read /proc/self/smaps");
    std::ostringstream text;
    text << in.rdbuf();
    ProcessMemory memory = ProcessMemoryFromSmaps(text.str());
    const struct mallinfo2 info = mallinfo2();
    // uordblks covers blocks in use inside the arenas and hblkhd those mapped on their own. The
    // latter belong in both sums, as they are in use and held at once.
    memory.mallocInUse = info.uordblks + info.hblkhd;
    memory.mallocHeld = info.arena + info.hblkhd;
    return memory;
}

std::string ProcessMemoryText(const ProcessMemory& memory) {
    const auto mib = [](uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
    std::string text = fmt::format("resident {:.1f} MiB\n", mib(memory.residentBytes));
    for (const MemoryShare& share : memory.shares)
        text += fmt::format("  {:8.1f} MiB  {}\n", mib(share.residentBytes), share.kind);
    text += fmt::format("malloc: {:.1f} MiB in use, {:.1f} MiB held\n", mib(memory.mallocInUse),
                        mib(memory.mallocHeld));
    return text;
}

} // namespace engine
