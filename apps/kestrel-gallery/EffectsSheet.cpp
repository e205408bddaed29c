/*
 * Renders the registered effect showcases on a headless device and writes them as pictures, either
 * one labelled contact sheet or a directory of reduced reference PNGs. Both entry points start
 * with Setup, which creates the device and engine, registers the showcases and loads the settings
 * text; the showcase list is read only after that. A showcase that yields no cells is reported,
 * counted and skipped, so the others are still rendered and the exit code tells of it at the end.
 * The sheet's lettering comes from a small font table in the code.
 */
#include "EffectsSheet.h"

#include "engine/content/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Texture2D.h"
#include "render/effects/EffectFamilies.h"
#include "render/showcase/ReferencePictures.h"
#include "render/showcase/Showcases.h"

#include <algorithm>
#include <fmt/format.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gallery {

namespace {

// A 5 x 7 pixel font for the row names: one byte per row, the low five bits left to right.
const std::array<uint8_t, 7>* Glyph(char c) {
    // The order is part of the lookup below: letters at 0 to 25, digits at 26 to 35, the blank at
    // 36 and the dash at 37. A new glyph belongs at the end, or those offsets must change too.
    static const std::array<std::array<uint8_t, 7>, 38> font = {{
        {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // A
        {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, // B
        {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, // C
        {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}, // D
        {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, // E
        {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, // F
        {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, // G
        {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // H
        {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, // I
        {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, // J
        {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, // K
        {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, // L
        {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, // M
        {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, // N
        {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, // O
        {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, // P
        {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}, // Q
        {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, // R
        {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, // S
        {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, // T
        {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, // U
        {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}, // V
        {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}, // W
        {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, // X
        {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}, // Y
        {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, // Z
        {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, // 0
        {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}, // 1
        {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, // 2
        {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}, // 3
        {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, // 4
        {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}, // 5
        {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, // 6
        {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}, // 7
        {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, // 8
        {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}, // 9
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // space
        {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}, // -
    }};
    // The inner cast matters: toupper is undefined for negative values, which a plain char can
    // hold for bytes above 127. Lower case shares the capitals' glyphs.
    const unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= 'A' && u <= 'Z')
        return &font[u - 'A'];
    if (u >= '0' && u <= '9')
        return &font[26 + (u - '0')];
    // An underscore is drawn as a dash, so a name such as "soft_glow" reads SOFT-GLOW.
    if (u == '-' || u == '_')
        return &font[37];
    // Anything else becomes the blank glyph, so the result is never null and DrawText can
    // dereference it unchecked.
    return &font[36];
}

// Draws one line with (x, y) as the top left corner of the first glyph. Each font pixel becomes a
// scale x scale block, so at scale 2 a glyph covers 10 x 14 pixels. Only lit pixels are written;
// the background stays as it was.
void DrawText(engine::Texture2D& sheet, int x, int y, const std::string& text, int scale,
              engine::Color color) {
    for (char c : text) {
        const auto& rows = *Glyph(c);
        // Bit 0x10 is the leftmost column: a row of 0x11 lights columns 0 and 4.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (rows[row] & (0x10 >> col))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            const int px = x + col * scale + dx, py = y + row * scale + dy;
                            // Text that runs past the sheet is cut off here, pixel by pixel, so
                            // callers need not measure it first.
                            if (px >= 0 && py >= 0 && px < sheet.Width() && py < sheet.Height())
                                sheet.SetPixel(px, py, color);
                        }
        // Five columns and one empty column between glyphs: 12 pixels at scale 2.
        x += 6 * scale;
    }
}

// Copies the whole image into a w x h rectangle at (x0, y0), taking the nearest lower source
// pixel. Unlike DrawText it does not clip, so the rectangle must lie inside the sheet.
void Paste(engine::Texture2D& sheet, const engine::Texture2D& image, int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Multiplying before dividing keeps the integer precision. For an image 200 wide and w
            // = 100, x = 99 reads column 198; the result stays below the image's width for every x
            // < w.
            const int sx = x * image.Width() / w, sy = y * image.Height() / h;
            sheet.SetPixel(x0 + x, y0 + y, image.GetPixel(sx, sy));
        }
}

// The device, engine, families and settings text the sheet and the references share.
struct SheetSetup {
    // Declared before the engine so that it is destroyed after it, since members go in reverse
    // order.
    std::unique_ptr<engine::GfxDevice> device;
    std::unique_ptr<engine::Engine> engine;
    std::string settings;
};

// Fills setup step by step and returns false after printing the reason when the device or the
// settings file is not available. The caller then has only to return its exit code.
bool Setup(SheetSetup& setup, const std::string& resourcesDir) {
    try {
        // The device's own 64 x 64 size is unrelated to the cells, whose size is passed to
        // RenderShowcaseCells.
        setup.device =
            engine::GfxDevice::Create({.mode = engine::DeviceMode::Headless, .width = 64, .height = 64});
    } catch (const engine::GfxError& e) {
        fmt::print(stderr, "kestrel-gallery: {}\n", e.what());
        return false;
    }
    setup.engine = std::make_unique<engine::Engine>(
        engine::EngineConfig{.clock = std::make_shared<engine::ManualClock>()});
    engine::Resources::SetRoot(resourcesDir);
    RegisterEffectFamilies();
    RegisterEffectShowcases();
    std::ifstream in(resourcesDir + "/RendererSettings.json", std::ios::binary);
    if (!in) {
        fmt::print(stderr, "kestrel-gallery: no renderer settings in {}\n", resourcesDir);
        return false;
    }
    // The settings are kept as unparsed text, and the same string is handed to every showcase.
    std::stringstream text;
    text << in.rdbuf();
    setup.settings = text.str();
    return true;
}

} // namespace

// Lays the sheet out from the longest name and the number of showcases, then fills it row by row.
// Settings errors are printed but do not fail the run; a missing cell or an unwritable file gives
// exit code 1.
int WriteEffectsSheet(const std::string& outPng, const std::string& resourcesDir, int cellWidth,
                      int cellHeight) {
    SheetSetup setup;
    if (!Setup(setup, resourcesDir))
        return 1;

    const auto& showcases = EffectShowcases::All();
    constexpr int kMargin = 8, kScale = 2;
    // The label column fits the longest effect name (glyphs are 6 units wide).
    size_t longest = 0;
    for (const auto& s : showcases)
        longest = std::max(longest, s.name.size());
    // A name of 20 characters needs 20 * 6 * 2 + 8 = 248 pixels. Names of up to 11 characters fit
    // the minimum of 150.
    const int kLabel = std::max(150, static_cast<int>(longest) * 6 * kScale + kMargin);
    const int rowHeight = cellHeight + kMargin;
    // Two cells, each with a margin before it, and one more margin at the right edge. Cells 320
    // wide beside a 150 label column give 150 + 2 * 328 + 8 = 814.
    const int width = kLabel + 2 * (cellWidth + kMargin) + kMargin;
    // The 24 pixels hold the OFF and ON headings, which are 14 high. The first row therefore
    // starts at y = 32, the same offset the loop uses for y.
    const int height = kMargin + 24 + static_cast<int>(showcases.size()) * rowHeight;
    engine::Texture2D sheet(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sheet.SetPixel(x, y, engine::Color(0.12f, 0.12f, 0.14f, 1));
    const engine::Color ink(0.92f, 0.92f, 0.92f, 1);
    DrawText(sheet, kLabel + kMargin, kMargin, "OFF", kScale, ink);
    DrawText(sheet, kLabel + 2 * kMargin + cellWidth, kMargin, "ON", kScale, ink);

    int failures = 0;
    for (size_t i = 0; i < showcases.size(); ++i) {
        const EffectShowcase& s = showcases[i];
        const ShowcaseCells cells = RenderShowcaseCells(s, setup.settings, cellWidth, cellHeight);
        for (const auto& e : cells.errors)
            fmt::print(stderr, "kestrel-gallery: {}: {}\n", s.name, e);
        const int y = kMargin + 24 + static_cast<int>(i) * rowHeight;
        // Minus 7 centres the 14 pixel high name on the row; the camera line starts 2 pixels below
        // it.
        DrawText(sheet, kMargin, y + cellHeight / 2 - 7, s.name, kScale, ink);
        DrawText(sheet, kMargin, y + cellHeight / 2 + 9, s.camera, 1, engine::Color(0.6f, 0.6f, 0.65f, 1));
        // The name is already drawn, so a failed showcase keeps its row with an empty picture
        // area, and the sheet is still written.
        if (!cells.off || !cells.on) {
            fmt::print(stderr, "kestrel-gallery: {}: nothing to show\n", s.name);
            ++failures;
            continue;
        }
        Paste(sheet, *cells.off, kLabel + kMargin, y, cellWidth, cellHeight);
        Paste(sheet, *cells.on, kLabel + 2 * kMargin + cellWidth, y, cellWidth, cellHeight);
        fmt::print("{}: {} on {}\n", s.name, s.camera, cells.errors.empty() ? "ok" : "with settings errors");
    }
    if (!sheet.EncodeToPngFile(outPng)) {
        fmt::print(stderr, "kestrel-gallery: cannot write {}\n", outPng);
        return 1;
    }
    fmt::print("effects sheet: {} ({} effects)\n", outPng, showcases.size());
    return failures == 0 ? 0 : 1;
}

// Setup comes before the clearing of dir, so a run that cannot start leaves the old pictures
// alone.
int WriteReferencePictures(const std::string& dir, const std::string& resourcesDir) {
    SheetSetup setup;
    if (!Setup(setup, resourcesDir))
        return 1;
    std::error_code ec;
    // The error code overload does not throw, and the code is not looked at here. If dir cannot be
    // opened, the loop below simply has no entries.
    std::filesystem::create_directories(dir, ec);
    // Pictures of showcases that no longer exist would be kept for nothing.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".png")
            std::filesystem::remove(entry.path(), ec);
    uintmax_t bytes = 0;
    int failures = 0;
    for (const EffectShowcase& s : EffectShowcases::All()) {
        const ShowcaseCells cells = RenderShowcaseCells(s, setup.settings, ReferencePictures::kCellWidth,
                                                        ReferencePictures::kCellHeight);
        for (const auto& e : cells.errors)
            fmt::print(stderr, "kestrel-gallery: {}: {}\n", s.name, e);
        // Stricter than the sheet: a picture rendered with settings errors is not kept as a
        // reference. The old PNG is already gone by now, so such a showcase ends up with none.
        if (!cells.off || !cells.on || !cells.errors.empty()) {
            fmt::print(stderr, "kestrel-gallery: {}: no reference written\n", s.name);
            ++failures;
            continue;
        }
        for (bool on : {false, true}) {
            const std::string path = dir + "/" + ReferencePictures::FileName(s.name, on);
            // A failed write ends the run at once, unlike a failed showcase; files written before
            // it stay in place.
            if (!ReferencePictures::Reduce(on ? *cells.on : *cells.off)->EncodeToPngFile(path)) {
                fmt::print(stderr, "kestrel-gallery: cannot write {}\n", path);
                return 1;
            }
            bytes += std::filesystem::file_size(path, ec);
        }
    }
    // Adding 1023 rounds up to whole KiB: 1025 bytes are shown as 2.
    fmt::print("reference pictures: {} ({} effects, {} KiB)\n", dir, EffectShowcases::All().size(),
               (bytes + 1023) / 1024);
    return failures == 0 ? 0 : 1;
}

} // namespace gallery
