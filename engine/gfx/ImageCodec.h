// PNG/JPG decoding and PNG encoding for the gfx module (stb, kept private to this file's
// implementation so other libraries may link their own copy).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::image {

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // top row first
    std::string error;         // empty on success
};

Decoded Decode(std::span<const uint8_t> bytes);
// The picture's size from its header alone (nothing decoded); false when the bytes are
// not a picture this codec reads.
bool ReadSize(std::span<const uint8_t> bytes, int& width, int& height);
// rgba top row first; false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba);
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba);

} // namespace engine::image
