// What this process's resident memory is made of, read from the kernel's map of it
// (/proc/self/smaps) and from the allocator's own count.
//
//   engine::ProcessMemory m = engine::CurrentProcessMemory();
//   std::puts(engine::ProcessMemoryText(m).c_str());
//
// File-backed mappings are told apart by what they map (the project's libraries, the IL
// runtime, the GL driver, fonts, ...). Anonymous memory cannot be told apart from the map;
// the allocator's figures say how much of it malloc holds, the rest is the runtime's
// collected heap, thread stacks and what drivers map directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct MemoryShare {
    std::string kind;
    uint64_t residentBytes = 0;
};

struct ProcessMemory {
    uint64_t residentBytes = 0;      // every mapping's resident size together
    std::vector<MemoryShare> shares; // by kind, largest first; kinds with nothing resident left out
    uint64_t mallocInUse = 0;        // handed out by malloc and not yet freed
    uint64_t mallocHeld = 0;         // what malloc holds from the system (arenas and large blocks)
};

// The kind of one mapping, from its path ("" for anonymous memory).
std::string MemoryKindOf(std::string_view path);

// Sums the "Rss:" lines of an smaps text by the kind of the mapping they belong to.
ProcessMemory ProcessMemoryFromSmaps(std::string_view smaps);

// This process now. Throws std::runtime_error when /proc/self/smaps cannot be read.
ProcessMemory CurrentProcessMemory();

// One line per kind, in MiB with one decimal, then the allocator's figures.
std::string ProcessMemoryText(const ProcessMemory& memory);

} // namespace engine
