#include "engine/core/ImageCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace engine {

std::string PngChunkError(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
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
        if (length > 0x7fffffffu || length > bytes.size() - at - 12)
            return fmt::format("PNG chunk {} at byte {} runs past the end of the image", type, at);
        if (length == 0 && std::strcmp(type, "IDAT") == 0)
            return fmt::format("PNG chunk IDAT at byte {} is empty", at);
        if (std::strcmp(type, "IEND") == 0)
            return "";
        at += 12 + length;
    }
    return fmt::format("PNG image ends at byte {} without its IEND chunk", at);
}

std::string JpegSegmentError(std::span<const uint8_t> bytes) {
    // The start marker, after any number of 0xff fill bytes (the decoder takes those).
    size_t at = 0;
    while (at < bytes.size() && bytes[at] == 0xff)
        ++at;
    if (at == 0 || at == bytes.size() || bytes[at] != 0xd8)
        return "";
    ++at;
    while (at < bytes.size()) {
        if (bytes[at] != 0xff) {
            // Entropy-coded data after a scan header: up to the next marker that is not a
            // stuffed zero or a restart.
            ++at;
            continue;
        }
        while (at < bytes.size() && bytes[at] == 0xff)
            ++at;
        if (at == bytes.size())
            return "";
        const uint8_t marker = bytes[at++];
        if (marker == 0x00 || (marker >= 0xd0 && marker <= 0xd8) || marker == 0x01)
            continue;
        if (marker == 0xd9)
            return "";
        if (bytes.size() - at < 2)
            return ""; // cut off: the decoder says so
        const size_t length = (size_t{bytes[at]} << 8) | bytes[at + 1];
        const size_t end = std::min(bytes.size(), at + length);
        if (marker == 0xc4) {
            // Huffman tables, read as the decoder reads them: a class/slot byte, 16 code
            // counts and the codes, table after table while the segment length lasts
            // (even past the segment's end; a length that does not come out even fails
            // in the decoder).
            ptrdiff_t left = static_cast<ptrdiff_t>(length) - 2;
            size_t table = at + 2;
            while (left > 0 && table < bytes.size()) {
                // Past the end the decoder reads zeros.
                size_t codes = 0;
                for (size_t i = 1; i <= 16 && table + i < bytes.size(); ++i)
                    codes += bytes[table + i];
                if (codes > 256)
                    return fmt::format("JPEG Huffman table at byte {} has {} codes, at most 256", table,
                                       codes);
                table += 17 + codes;
                left -= static_cast<ptrdiff_t>(17 + codes);
            }
            if (left != 0)
                return "";
        }
        at = std::max(at + 2, end);
    }
    return "";
}

std::string ImageStructureError(std::span<const uint8_t> bytes) {
    std::string why = PngChunkError(bytes);
    return why.empty() ? JpegSegmentError(bytes) : why;
}

} // namespace engine
