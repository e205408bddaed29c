// For targets whose parser reads a file: the input written to a file of this process
// (in a folder under $TMPDIR that goes when the process ends), replaced on every call.
#pragma once

#include "tests/support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrel::fuzz {

inline std::string InputFile(const char* name, const uint8_t* data, size_t size) {
    static const kestrel::test::TempDir dir("kestrel-fuzz");
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace kestrel::fuzz
