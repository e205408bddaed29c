// PNG encoding for the gfx module (stb_image_write: its input is our own pixels), next to
// the decoding of engine/core/ImageDecode.h.
#pragma once

#include "engine/core/ImageDecode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::image {

// rgba top row first; false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba);
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba);

} // namespace engine::image
