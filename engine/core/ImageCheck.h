// A look at the structure of a PNG or JPEG image before it reaches the decoder, naming
// the chunk or segment that is wrong and where it is: an empty first PNG image-data
// chunk, a chunk that runs past the end, a JPEG Huffman table of more than 256 codes.
//
//   if (std::string why = engine::ImageStructureError(bytes); !why.empty()) ... refuse: why
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// What is wrong with the chunks of a PNG image ("PNG chunk IDAT at byte 33 is empty"),
// or "" when they are sound or the bytes are not a PNG image at all.
std::string PngChunkError(std::span<const uint8_t> bytes);
// What is wrong with the segments of a JPEG image ("JPEG Huffman table at byte 20 has
// 4080 codes, at most 256"), or "" when they are sound or the bytes are not JPEG.
std::string JpegSegmentError(std::span<const uint8_t> bytes);
// Either check, by the image's signature.
std::string ImageStructureError(std::span<const uint8_t> bytes);

} // namespace engine
