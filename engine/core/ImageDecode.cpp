/*
 * Turns PNG or JPEG bytes into RGBA8 pixels, or reads just the size from the header. Decode first
 * runs the structure check, then picks a decoder by signature; ReadSize goes straight to the
 * signature. The PNG path opens a libspng context that both entry points share. The JPEG path runs
 * libjpeg inside one setjmp frame, and its callbacks jump back there with a message left in the
 * job object. Both decoders compare the declared size with the budget before allocating pixels,
 * and on failure they return an error text with no pixels and a zero size.
 */
#include "engine/core/ImageDecode.h"

#include "engine/core/ImageCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>
#include <spng.h>

namespace engine::image {
namespace {

bool IsPng(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

bool IsJpeg(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

// A negative budget refuses every size; without that test the cast would turn it into a huge
// limit. The product is taken in 64 bits: 65536 × 65536 would wrap to 0 in 32. A picture of
// exactly the budget passes, such as 8192 × 8192 against 2^26.
bool OverBudget(uint64_t width, uint64_t height, int64_t budget) {
    return budget < 0 || width * height > static_cast<uint64_t>(budget);
}

std::string BudgetError(const char* format, uint64_t width, uint64_t height, int64_t budget) {
    return fmt::format("{}: {} × {} pixels is more than the budget of {} pixels", format, width, height,
                       budget);
}

// ---- PNG

struct SpngFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Spng = std::unique_ptr<spng_ctx, SpngFree>;

// Returns a context with the header already read into ihdr, or null with error set. The context
// reads from bytes in place, so the buffer must outlive it.
Spng OpenPng(std::span<const uint8_t> bytes, spng_ihdr& ihdr, std::string& error) {
    Spng ctx(spng_ctx_new(0));
    if (!ctx) {
        error = "PNG: out of memory";
        return {};
    }
    // A bad checksum on image data is an error; one on a comment or colour note is not
    // worth refusing the picture for.
    int r = spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    // Each step runs only if the ones before it returned 0, so r holds the first failure.
    if (r == 0)
        r = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
    if (r == 0)
        r = spng_get_ihdr(ctx.get(), &ihdr);
    if (r != 0) {
        error = fmt::format("PNG: {}", spng_strerror(r));
        return {};
    }
    return ctx;
}

Decoded DecodePng(std::span<const uint8_t> bytes, int64_t budget) {
    Decoded out;
    spng_ihdr ihdr{};
    Spng ctx = OpenPng(bytes, ihdr, out.error);
    if (!ctx)
        return out;
    // Has to come before the resize below, which trusts the declared size.
    if (OverBudget(ihdr.width, ihdr.height, budget)) {
        out.error = BudgetError("PNG", ihdr.width, ihdr.height, budget);
        return out;
    }
    size_t size = 0;
    int r = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    if (r == 0) {
        out.rgba.resize(size);
        r = spng_decode_image(ctx.get(), out.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    // The decoder stops where the image data's stream ends; reading on to the end checks
    // the last data chunk's checksum and that the file is whole.
    if (r == 0)
        r = spng_decode_chunks(ctx.get());
    // Rows may already be written when a late chunk fails; dropping them keeps a partial picture
    // from the caller. Width and height are still 0 here.
    if (r != 0) {
        out.rgba = {};
        out.error = fmt::format("PNG: {}", spng_strerror(r));
        return out;
    }
    // PNG limits each side to 2^31 - 1, so the casts to int keep the value.
    out.width = static_cast<int>(ihdr.width);
    out.height = static_cast<int>(ihdr.height);
    return out;
}

// ---- JPEG

// A progressive file of thousands of one-coefficient scans costs minutes of CPU for a
// few kilobytes; real pictures have about ten.
constexpr int kMaxJpegScans = 500;

// pub must stay the first member: the library hands back a pointer to it, and the callbacks cast
// that to JpegErrors.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces the library's error_exit, which would end the process. The text is formatted before the
// jump, into a buffer that outlives RunJpeg's frame.
[[noreturn]] void JpegFail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// The warnings that mean pixels are missing or made up fail the picture: the library
// would fill the gap and report success.
void JpegWarn(j_common_ptr info, int level) {
    if (level >= 0)
        return; // trace messages
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        // Does not return, so there is no fall into default. Warnings not listed here are ignored
        // and decoding goes on.
        JpegFail(info);
    default:
        return;
    }
}

// The library calls this repeatedly while it decompresses, so scan 501 stops the work midway. The
// message is written by hand because the limit is not one of the library's own errors.
void JpegProgress(j_common_ptr info) {
    if (!info->is_decompressor)
        return;
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(info->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxJpegScans);
        std::longjmp(errors->jump, 1);
    }
}

// Everything a decoder failure's longjmp lands on lives here or with the caller, so the
// jump skips no destructor.
struct JpegJob {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    // Set once jpeg_create_decompress has returned, so the destructor never destroys a struct that
    // was not set up.
    bool created = false;
    ~JpegJob() {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

enum class JpegResult { Ok, Failed, OverBudget };

// Results and buffers come in by reference because a longjmp may leave this function at any
// library call; a local with a destructor must not be live across one.
JpegResult RunJpeg(JpegJob& job, std::span<const uint8_t> bytes, int64_t budget, bool headerOnly,
                   Decoded& out, std::vector<uint8_t>& cmykRow) {
    // The error manager and the jump target must be in place before jpeg_create_decompress, which
    // can itself report an error.
    job.info.err = jpeg_std_error(&job.errors.pub);
    job.errors.pub.error_exit = JpegFail;
    job.errors.pub.emit_message = JpegWarn;
    if (setjmp(job.errors.jump))
        return JpegResult::Failed;
    jpeg_create_decompress(&job.info);
    job.created = true;
    jpeg_mem_src(&job.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&job.info, TRUE);
    // Filled in before the budget test, so a refused picture leaves a size here that DecodeJpeg
    // clears.
    out.width = static_cast<int>(job.info.image_width);
    out.height = static_cast<int>(job.info.image_height);
    if (headerOnly)
        return JpegResult::Ok;
    if (OverBudget(job.info.image_width, job.info.image_height, budget))
        return JpegResult::OverBudget;

    // The library converts YCCK to CMYK but neither of them to RGB, so these are read as CMYK and
    // converted below. Other colour spaces come out as RGBA directly.
    const bool cmyk = job.info.jpeg_color_space == JCS_CMYK || job.info.jpeg_color_space == JCS_YCCK;
    job.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    job.progress.progress_monitor = JpegProgress;
    job.info.progress = &job.progress;
    jpeg_start_decompress(&job.info);

    const size_t width = job.info.output_width, height = job.info.output_height;
    out.rgba.resize(width * height * 4);
    if (cmyk)
        cmykRow.resize(width * 4);
    // jpeg_read_scanlines advances output_scanline itself, so the loop has no step of its own.
    while (job.info.output_scanline < height) {
        const size_t y = job.info.output_scanline;
        if (cmyk) {
            JSAMPROW row = cmykRow.data();
            jpeg_read_scanlines(&job.info, &row, 1);
            // Adobe's files, the only CMYK ones in use, store the inks inverted.
            uint8_t* dest = out.rgba.data() + y * width * 4;
            for (size_t x = 0; x < width; ++x) {
                // With inverted inks 255 means no ink, so each colour is ink times black over 255,
                // and 127 rounds to nearest: 200 with k = 128 gives (25600 + 127) / 255 = 100.
                const unsigned k = cmykRow[x * 4 + 3];
                for (int c = 0; c < 3; ++c)
                    dest[x * 4 + c] = static_cast<uint8_t>((cmykRow[x * 4 + c] * k + 127) / 255);
                dest[x * 4 + 3] = 255;
            }
            continue;
        }
        // Offers up to 16 rows a call. The library may fill fewer; the next pass starts from the
        // new output_scanline and offers the rest again.
        JSAMPROW rows[16];
        const size_t count = std::min<size_t>(16, height - y);
        for (size_t i = 0; i < count; ++i)
            rows[i] = out.rgba.data() + (y + i) * width * 4;
        jpeg_read_scanlines(&job.info, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_decompress(&job.info);
    return JpegResult::Ok;
}

// job lives here, so its message and header fields can still be read after RunJpeg has jumped out.
Decoded DecodeJpeg(std::span<const uint8_t> bytes, int64_t budget, bool headerOnly) {
    Decoded out;
    std::vector<uint8_t> cmykRow;
    JpegJob job;
    switch (RunJpeg(job, bytes, budget, headerOnly, out, cmykRow)) {
    case JpegResult::Ok:
        return out;
    case JpegResult::OverBudget:
        out.error = BudgetError("JPEG", job.info.image_width, job.info.image_height, budget);
        break;
    case JpegResult::Failed:
        out.error = fmt::format("JPEG: {}", job.errors.message);
        break;
    }
    out.width = out.height = 0;
    out.rgba = {};
    return out;
}

} // namespace

Decoded Decode(std::span<const uint8_t> bytes, int64_t pixelBudget) {
    Decoded out;
    if (bytes.empty()) {
        out.error = "empty image data";
        return out;
    }
    // Gives an empty text for bytes that are neither format, so those fall through to the last
    // error below.
    if (std::string why = ImageStructureError(bytes); !why.empty()) {
        out.error = std::move(why);
        return out;
    }
    if (IsPng(bytes))
        return DecodePng(bytes, pixelBudget);
    if (IsJpeg(bytes))
        return DecodeJpeg(bytes, pixelBudget, false);
    out.error = "not a PNG or JPEG image";
    return out;
}

bool ReadSize(std::span<const uint8_t> bytes, int& width, int& height) {
    width = height = 0;
    if (IsPng(bytes)) {
        spng_ihdr ihdr{};
        std::string error;
        if (!OpenPng(bytes, ihdr, error))
            return false;
        width = static_cast<int>(ihdr.width);
        height = static_cast<int>(ihdr.height);
        return true;
    }
    if (IsJpeg(bytes)) {
        // The budget of 0 is not consulted: a header-only run returns before that test.
        const Decoded header = DecodeJpeg(bytes, 0, true);
        width = header.width;
        height = header.height;
        return header.error.empty();
    }
    return false;
}

} // namespace engine::image
