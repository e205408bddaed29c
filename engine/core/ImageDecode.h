// The one place pictures from outside (downloads, bundles, map pictures) are decoded:
// PNG through libspng, JPEG through libjpeg-turbo, both written for untrusted input. The
// declared size is held against a pixel budget before anything is allocated for the
// pixels, and every decoder complaint comes back as an error text, never a crash.
//
//   auto img = engine::image::Decode(bytes, settings.pixelBudget);
//   if (!img.error.empty()) refuse(fmt::format("{}: {}", path, img.error));
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::image {

// 2^26 pixels (256 MiB of RGBA): room for the map editor's 16,000 × 4,000 picture, not
// for a 16,384 × 16,384 bomb.
inline constexpr int64_t kDefaultPixelBudget = int64_t{1} << 26;

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // top row first
    std::string error;         // empty on success
};

// RGBA8 pixels, or an error ("PNG: IDAT stream error", "JPEG: 54536 × 12808 pixels is
// more than the budget of 67108864 pixels"). A picture with more than pixelBudget pixels
// is refused from its header alone.
Decoded Decode(std::span<const uint8_t> bytes, int64_t pixelBudget = kDefaultPixelBudget);
// The picture's size from its header alone (nothing decoded); false when the bytes are
// not a PNG or JPEG picture.
bool ReadSize(std::span<const uint8_t> bytes, int& width, int& height);

} // namespace engine::image
