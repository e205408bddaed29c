// A look at the chunk layout of a PNG image before it is handed to the decoder: stb_image
// copies from a null buffer when the first image-data chunk is empty, and a chunk that
// runs past the end of the bytes is better named here than as a decoder failure.
//
//   if (std::string why = engine::PngChunkError(bytes); !why.empty()) ... refuse: why
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// What is wrong with the chunks of a PNG image ("PNG chunk IDAT at byte 33 is empty"),
// or "" when they are sound or the bytes are not a PNG image at all.
std::string PngChunkError(std::span<const uint8_t> bytes);

} // namespace engine
