/*
 * Walks a PNG's chunks from the signature to IEND using only their lengths and types, and reports
 * the first layout problem; CRC values aren't checked.
 */
#include "engine/core/PngCheck.h"

#include <fmt/format.h>

#include <cstring>

namespace engine {

std::string PngChunkError(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Other formats pass with no error, so this can be called on any image bytes.
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        return "";
    size_t at = sizeof kSignature;
    while (at < bytes.size()) {
        // length (4, big-endian), type (4), data, CRC (4)
        if (bytes.size() - at < 12)
            return fmt::format("PNG chunk at byte {} is cut off", at);
        const uint32_t length = (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                                (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
        char type[5] = {};
        std::memcpy(type, bytes.data() + at + 4, 4);
        for (char& c : type)
            if (c && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                c = '?';
        // The 12 bytes of framing were checked above, so the subtraction can't wrap. The upper
        // limit on length also keeps 12 + length within 32 bits.
        if (length > 0x7fffffffu || length > bytes.size() - at - 12)
            return fmt::format("PNG chunk {} at byte {} runs past the end of the image", type, at);
        if (length == 0 && std::strcmp(type, "IDAT") == 0)
            return fmt::format("PNG chunk IDAT at byte {} is empty", at);
        // Bytes after IEND are ignored.
        if (std::strcmp(type, "IEND") == 0)
            return "";
        // A first chunk at byte 8 with 13 data bytes puts the next one at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return fmt::format("PNG image ends at byte {} without its IEND chunk", at);
}

} // namespace engine
