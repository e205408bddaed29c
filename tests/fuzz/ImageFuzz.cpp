// Downloaded and packaged pictures (PNG, JPEG): pixels, or an error text; never a read
// outside the input.
#include "engine/gfx/ImageCodec.h"
#include "engine/net/DownloadHandler.h"
#include "tests/fuzz/FuzzTarget.h"

KESTREL_FUZZ_TARGET(image) {
    const engine::image::Decoded decoded = engine::image::Decode({data, size});
    if (decoded.error.empty() &&
        decoded.rgba.size() != static_cast<size_t>(decoded.width) * decoded.height * 4)
        __builtin_trap();
    engine::DownloadHandlerTexture texture;
    std::string error;
    if (texture.Begin(200, 0, error) && texture.Receive(reinterpret_cast<const char*>(data), size, error))
        texture.End(true);
    return 0;
}
