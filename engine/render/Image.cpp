/*
 * Turns PNG and JPEG bytes into RGBA pictures and back, and works out facts about their alpha.
 * Loading runs from fromFile() through fromBytes() to decode(), which picks the codec by
 * signature; each decoder checks the size in the header before it allocates pixels. A failed
 * decode gives an empty image and an error text, which fromBytes() logs. opaque(), visibleBox()
 * and visibleRows() are const but fill mutable caches without a lock, so threads may share an
 * image only once those are filled.
 */
#include "engine/render/Image.h"

#include "engine/render/VisibleRows.h"

#include "engine/storage/Files.h"
#include "engine/system/Log.h"

#include <algorithm>
#include <cassert>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <png.h>

namespace engine {
namespace {

constexpr const char* kTag = "Image";
// What a picture of this size takes decoded; false when that is over the limit (or nothing).
bool fits(uint64_t width, uint64_t height, size_t maxBytes) {
    // PNG sides stay below 2^31, so width * height * 4 stays below 2^64 and cannot wrap. The limit
    // itself is allowed: 4096 x 4096 takes 67108864 bytes, exactly kMaxPictureBytes.
    return width > 0 && height > 0 && width * height * 4 <= maxBytes;
}

// The size test comes first because png_sig_cmp reads 8 bytes.
bool isPng(std::span<const uint8_t> b) {
    return b.size() >= 8 && png_sig_cmp(b.data(), 0, 8) == 0;
}
bool isJpeg(std::span<const uint8_t> b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

// Formats one message; snprintf cuts it at 511 characters, so a very long name shortens the text
// instead of overrunning the buffer.
std::string describe(const char* pattern, auto... values) {
    char line[512];
    std::snprintf(line, sizeof line, pattern, values...);
    return line;
}

// Uses libpng's simplified API in two steps: begin reads the header, finish decodes the pixels.
// The size check sits between them, so an oversized claim costs no pixel memory. `error` is
// written only on failure.
Image decodePng(std::span<const uint8_t> bytes, const std::string& what, size_t maxBytes,
                std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = describe("cannot decode PNG %s: %s", what.c_str(), png.message);
        return {};
    }
    if (!fits(png.width, png.height, maxBytes)) {
        error = describe("PNG %s has a bad size %u x %u (at most %zu bytes decoded)", what.c_str(), png.width,
                         png.height, maxBytes);
        png_image_free(&png);
        return {};
    }
    // Begin sets the format to the file's own. Asking for RGBA must come before PNG_IMAGE_SIZE,
    // which counts channels from it: 3 x 2 pixels give 24 bytes here. Grey, palette and RGB files
    // are converted while they are read.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        error = describe("cannot decode PNG %s: %s", what.c_str(), png.message);
        png_image_free(&png);
        return {};
    }
    return Image(static_cast<int>(png.width), static_cast<int>(png.height), std::move(pixels));
}

// libjpeg reports errors by calling error_exit, which must not return: we jump back to the
// decoder's setjmp. Everything the jump crosses lives in this struct, never in the frame of the
// function that called setjmp, so no C++ object is skipped or left indeterminate.
struct JpegErrors {
    // Must stay the first member: the callbacks get a pointer to this manager and cast it to the
    // whole struct.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

// Formats the message before the jump, because the caller of readJpeg() or writeJpeg() reads it
// from the struct afterwards.
void jpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void jpegWarning(j_common_ptr info, int level) {
    // Level -1 is a warning about the data; a picture cut short is not a picture.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegErrors*>(info->err)->truncated = true;
}

// Everything one decode needs, owned by decodeJpeg() so that it outlives a jump out of the
// library. `created` tells whether `info` has to be destroyed.
struct JpegReader {
    jpeg_decompress_struct info;
    JpegErrors errors;
    bool created = false;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

// Returns false with errors.message filled in, by the error callback or by the checks here. It
// leaves the destroy to decodeJpeg(), so that success, refusal and jump share one cleanup.
bool readJpeg(JpegReader& r, std::span<const uint8_t> bytes, size_t maxBytes) {
    r.info.err = jpeg_std_error(&r.errors.mgr);
    r.errors.mgr.error_exit = jpegErrorExit;
    r.errors.mgr.emit_message = jpegWarning;
    r.errors.truncated = false;
    // Must be set before the first library call that can fail. It returns 0 now, and 1 when
    // jpegErrorExit() jumps back here.
    if (setjmp(r.errors.jump))
        return false;
    jpeg_create_decompress(&r.info);
    r.created = true;
    jpeg_mem_src(&r.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&r.info, TRUE);
    if (!fits(r.info.image_width, r.info.image_height, maxBytes)) {
        std::snprintf(r.errors.message, sizeof r.errors.message,
                      "bad size %u x %u (at most %zu bytes decoded)", r.info.image_width, r.info.image_height,
                      maxBytes);
        return false;
    }
    // A progressive picture keeps every coefficient of the whole image while it decodes; its
    // working memory may not run past the same order as the pixels.
    r.info.mem->max_memory_to_use = static_cast<long>(2 * maxBytes);
    // Set after jpeg_read_header(), which fills in default output settings, and before
    // jpeg_start_decompress(), which acts on them. The alpha byte comes out as 255.
    r.info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&r.info);
    r.width = static_cast<int>(r.info.output_width);
    r.height = static_cast<int>(r.info.output_height);
    r.pixels.resize(static_cast<size_t>(r.width) * r.height * 4);
    // The library advances output_scanline itself. Each pass points it at that row's place in
    // `pixels`: for a width of 100, row 2 starts at byte 800.
    while (r.info.output_scanline < r.info.output_height) {
        JSAMPROW row = r.pixels.data() + static_cast<size_t>(r.info.output_scanline) * r.width * 4;
        jpeg_read_scanlines(&r.info, &row, 1);
    }
    jpeg_finish_decompress(&r.info);
    // On data that ends early libjpeg only warns and fills in the rest, so the decode gets this
    // far; the flag set by jpegWarning() turns it into a failure.
    if (r.errors.truncated) {
        std::snprintf(r.errors.message, sizeof r.errors.message, "the data ends early");
        return false;
    }
    return true;
}

Image decodeJpeg(std::span<const uint8_t> bytes, const std::string& what, size_t maxBytes,
                 std::string& error) {
    JpegReader reader;
    bool ok = readJpeg(reader, bytes, maxBytes);
    if (reader.created)
        jpeg_destroy_decompress(&reader.info);
    if (!ok) {
        error = describe("cannot decode JPEG %s: %s", what.c_str(), reader.errors.message);
        return {};
    }
    return Image(reader.width, reader.height, std::move(reader.pixels));
}

// The encoder's counterpart of JpegReader. `out` starts null, which makes jpeg_mem_dest() allocate
// the buffer with malloc; `out` and `size` describe the finished file after
// jpeg_finish_compress().
struct JpegWriter {
    jpeg_compress_struct info;
    JpegErrors errors;
    bool created = false;
    unsigned char* out = nullptr;
    unsigned long size = 0;
};

// Same error scheme as readJpeg(): a library error jumps back to the setjmp and gives false, with
// the message in `w.errors`. The image must not be empty, which encode() checks.
bool writeJpeg(JpegWriter& w, const Image& image, int quality) {
    w.info.err = jpeg_std_error(&w.errors.mgr);
    w.errors.mgr.error_exit = jpegErrorExit;
    if (setjmp(w.errors.jump))
        return false;
    jpeg_create_compress(&w.info);
    w.created = true;
    jpeg_mem_dest(&w.info, &w.out, &w.size);
    w.info.image_width = static_cast<JDIMENSION>(image.width());
    w.info.image_height = static_cast<JDIMENSION>(image.height());
    // The encoder reads RGBA rows and drops the alpha itself.
    w.info.input_components = 4;
    // jpeg_set_defaults() derives the file's colour space from this one, so it must be set before
    // that call; the quality comes after, since the defaults set one too.
    w.info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&w.info);
    jpeg_set_quality(&w.info, std::clamp(quality, 0, 100), TRUE);
    jpeg_start_compress(&w.info, TRUE);
    while (w.info.next_scanline < w.info.image_height) {
        // The API wants a non-const row, but the encoder only reads from it.
        auto* row = const_cast<JSAMPROW>(image.pixels().data() +
                                         static_cast<size_t>(w.info.next_scanline) * image.width() * 4);
        jpeg_write_scanlines(&w.info, &row, 1);
    }
    jpeg_finish_compress(&w.info);
    return true;
}

std::vector<uint8_t> encodeJpeg(const Image& image, int quality) {
    JpegWriter writer;
    bool ok = writeJpeg(writer, image, quality);
    if (writer.created)
        jpeg_destroy_compress(&writer.info);
    std::vector<uint8_t> bytes;
    if (ok)
        bytes.assign(writer.out, writer.out + writer.size);
    else
        log(kTag, "cannot encode JPEG: %s", writer.errors.message);
    std::free(writer.out);
    return bytes;
}

// Encodes in two passes: the first, without a buffer, only asks for the size, the second writes
// into a vector of that size.
std::vector<uint8_t> encodePng(const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, image.pixels().data(), 0, nullptr)) {
        log(kTag, "cannot encode PNG: %s", png.message);
        return {};
    }
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels().data(), 0, nullptr)) {
        log(kTag, "cannot encode PNG: %s", png.message);
        return {};
    }
    // The write stores the number of bytes it really used in `size`.
    bytes.resize(size);
    return bytes;
}

} // namespace

// Keeps the invariant the other methods index by: either there are width * height * 4 bytes, or
// both sides are 0 and there are no pixels. A 2 x 2 picture with 15 bytes becomes empty.
Image::Image(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
        return;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
}

Image Image::premultiplied(int width, int height, std::vector<uint8_t> rgba) {
    Image image(width, height, std::move(rgba));
    image.premultiplied_ = true;
    return image;
}

Image Image::fromFile(const std::string& name, size_t maxBytes) {
    auto bytes = Files::get().readBytes(name);
    if (!bytes) {
        log(kTag, "picture %s not found", name.c_str());
        return {};
    }
    return fromBytes(*bytes, name, maxBytes);
}

Image Image::fromBytes(std::span<const uint8_t> bytes, const std::string& what, size_t maxBytes) {
    std::string error;
    Image image = decode(bytes, what, maxBytes, error);
    if (!error.empty())
        log(kTag, "%s", error.c_str());
    return image;
}

// Touches no shared state and logs nothing, so it can run on a decoder thread. `error` stays as it
// was on success, so callers pass an empty string and test that.
Image Image::decode(std::span<const uint8_t> bytes, const std::string& what, size_t maxBytes,
                    std::string& error) {
    if (isPng(bytes))
        return decodePng(bytes, what, maxBytes, error);
    if (isJpeg(bytes))
        return decodeJpeg(bytes, what, maxBytes, error);
    error = describe("%s is neither PNG nor JPEG (%zu bytes)", what.c_str(), bytes.size());
    return {};
}

bool Image::opaque() const {
    if (alpha_ == Alpha::Unknown) {
        bool full = !pixels_.empty();
        // Alpha is the fourth byte of each texel, hence the start at 3 and the step of 4. The scan
        // stops at the first value below 255.
        for (size_t i = 3; i < pixels_.size() && full; i += 4)
            full = pixels_[i] == 255;
        alpha_ = full ? Alpha::Opaque : Alpha::Translucent;
    }
    return alpha_ == Alpha::Opaque;
}

// Narrows in from the top, the bottom, then the left and right, looking at columns only between
// the rows found. In a 4 x 4 picture that shows only at (1, 2) and (2, 2), top and bottom are both
// 2, left is 1 and right is 2, which gives the box {1, 2, 2, 1}.
TexelBox Image::visibleBox() const {
    if (visible_)
        return *visible_;
    auto shows = [this](int x, int y) { return pixels_[(static_cast<size_t>(y) * width_ + x) * 4 + 3] != 0; };
    auto rowShows = [&](int y) {
        for (int x = 0; x < width_; ++x)
            if (shows(x, y))
                return true;
        return false;
    };
    TexelBox box;
    int top = 0, bottom = height_ - 1;
    while (top <= bottom && !rowShows(top))
        ++top;
    // When no row shows, top has passed bottom and the box stays all zero. Otherwise row top
    // shows, so the three loops below need no bounds: each must meet a visible pixel.
    if (top <= bottom) {
        while (!rowShows(bottom))
            --bottom;
        auto columnShows = [&](int x) {
            for (int y = top; y <= bottom; ++y)
                if (shows(x, y))
                    return true;
            return false;
        };
        int left = 0, right = width_ - 1;
        while (!columnShows(left))
            ++left;
        while (!columnShows(right))
            --right;
        box = {left, top, right - left + 1, bottom - top + 1};
    }
    visible_ = box;
    return box;
}

const std::shared_ptr<const VisibleRows>& Image::visibleRows() const {
    // A separate flag, because a null result is a valid answer and must not be searched for again.
    if (!rowsFound_) {
        rows_ = VisibleRows::of(*this);
        rowsFound_ = true;
    }
    return rows_;
}

// Runs its pass at most once; a second would darken the colours again. Alpha bytes are not
// changed, so what the alpha caches hold stays true afterwards.
void Image::premultiply() {
    if (premultiplied_)
        return;
    premultiplied_ = true;
    // Found here as well, on the decoding thread, so that the main thread only reads them.
    visibleBox();
    visibleRows();
    // An opaque picture's colour is already its colour times its alpha.
    if (opaque())
        return;
    uint8_t* p = pixels_.data();
    const size_t n = pixels_.size();
    for (size_t i = 0; i < n; i += 4) {
        const unsigned a = p[i + 3];
        // Most texels of a picture are wholly opaque: they keep their colour.
        if (a == 255)
            continue;
        for (size_t c = 0; c < 3; ++c) {
            // c * a / 255 rounded, without a division: exact for every c and a.
            const unsigned t = p[i + c] * a + 128;
            // With c = 200 and a = 128, t is 25728, t >> 8 is 100, and (25728 + 100) >> 8 is 100;
            // the exact value is 100.39. An alpha of 0 turns the colour to 0.
            p[i + c] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
        }
    }
}

std::array<uint8_t, 4> Image::pixel(int x, int y) const {
    assert(x >= 0 && x < width_ && y >= 0 && y < height_);
    const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> Image::encode(ImageFormat format, int jpegQuality) const {
    if (empty()) {
        log(kTag, "nothing to encode: the image is empty");
        return {};
    }
    return format == ImageFormat::Png ? encodePng(*this) : encodeJpeg(*this, jpegQuality);
}

bool Image::save(const std::string& path, ImageFormat format, int jpegQuality) const {
    // Empty bytes mean that encode() failed and has already logged why.
    std::vector<uint8_t> bytes = encode(format, jpegQuality);
    if (bytes.empty())
        return false;
    if (!Files::get().writeBytes(path, bytes.data(), bytes.size())) {
        log(kTag, "cannot write %s", path.c_str());
        return false;
    }
    return true;
}

} // namespace engine
