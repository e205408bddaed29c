/*
 * Turns PNG and JPEG bytes into RGBA pixels and RGBA pixels into PNG bytes or files, using stb.
 * The static defines keep stb's functions local to this translation unit. Decoding checks the
 * input's structure before stb sees it and reports failure through Decoded::error, while encoding
 * reports failure as an empty vector, which WritePng turns into false.
 */
#include "engine/gfx/ImageCodec.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/core/ImageCheck.h"

#include <cstring>
#include <fstream>

namespace engine::image {

// Both sizes are zeroed first, so empty input leaves 0 x 0 behind with the false result.
bool ReadSize(std::span<const uint8_t> bytes, int& width, int& height) {
    int channels = 0;
    width = height = 0;
    if (bytes.empty())
        return false;
    return stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) !=
           0;
}

Decoded Decode(std::span<const uint8_t> bytes) {
    Decoded out;
    if (bytes.empty()) {
        out.error = "empty image data";
        return out;
    }
    // Bytes that fail the structure check never reach stb's decoder.
    if (std::string why = ImageStructureError(bytes); !why.empty()) {
        out.error = std::move(why);
        return out;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand each picture to RGBA, whatever channel count the source has;
    // that count lands in channels and is not used.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        out.error = reason ? reason : "unknown image format";
        return out;
    }
    out.width = w;
    out.height = h;
    // The cast makes the whole product size_t, so it cannot overflow int. A 2 x 3 picture copies
    // 24 bytes.
    out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return out;
}

namespace {
// stb may deliver the PNG in several pieces, so each call appends to the vector passed as context.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}
} // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(AppendBytes, &out, width, height, 4, rgba, width * 4);
    return out;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    const std::vector<uint8_t> bytes = EncodePng(width, height, rgba);
    // Encoding comes before opening, so a failed encode does not truncate a file already at path.
    if (bytes.empty())
        return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

} // namespace engine::image
