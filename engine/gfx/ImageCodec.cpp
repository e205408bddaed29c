/*
 * Turns RGBA pixels into PNG bytes through stb_image_write, which hands its output to AppendBytes.
 * WritePng encodes in memory first and opens the file only once there are bytes to store.
 */
#include "engine/gfx/ImageCodec.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <fstream>

namespace engine::image {

namespace {
void AppendBytes(void* context, void* data, int size) {
    // The context is the vector whose address EncodePng passes in.
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}
} // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> out;
    // The stride is width * 4 because rows are tightly packed: 10 pixels take 40 bytes.
    stbi_write_png_to_func(AppendBytes, &out, width, height, 4, rgba, width * 4);
    return out;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    const std::vector<uint8_t> bytes = EncodePng(width, height, rgba);
    // Returning before the open keeps a failed encode from truncating an existing file.
    if (bytes.empty())
        return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

} // namespace engine::image
