/*
 * Encodes a cairo surface as PNG and tries to replace the result with one that is cheaper to
 * decode. writePng lets cairo encode first and decodes that to straight RGBA, which becomes the
 * reference. From it comes either a paletted image or one with unfiltered rows. The new bytes are
 * used only if they decode to the reference again; when any step fails, cairo's own encoding is
 * written.
 */
#include "tools/assetgen/PngWriter.h"

#include "tools/assetgen/WriteFile.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace assetgen {
namespace {

constexpr size_t kMaxPaletteColours = 256;
constexpr size_t kChannels = 4;

// Cairo calls this repeatedly with pieces of the file; closure is the vector that collects them.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// The PNG's pixels as the game reads them: straight RGBA, 8 bits a channel.
bool decode(const std::vector<uint8_t>& png, png_image& header, std::vector<uint8_t>& rgba) {
    header = {};
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&header, png.data(), png.size()))
        return false;
    // Set between the two read calls: the first fills in the file's own format, and changing it
    // makes libpng convert the pixels to RGBA. PNG_IMAGE_SIZE relies on it too.
    header.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(header));
    if (png_image_finish_read(&header, nullptr, rgba.data(), 0, nullptr))
        return true;
    png_image_free(&header);
    return false;
}

struct Palette {
    std::vector<uint8_t> colours;
    std::vector<uint8_t> indices;
};

// One index a pixel into at most kMaxPaletteColours RGBA entries; false when there are more.
bool paletteOf(const std::vector<uint8_t>& rgba, Palette& palette) {
    std::unordered_map<uint32_t, uint8_t> index;
    palette.indices.reserve(rgba.size() / kChannels);
    for (size_t i = 0; i < rgba.size(); i += kChannels) {
        uint32_t colour = 0;
        // The key is just the four bytes as they lie in memory; byte order does not matter because
        // it is only compared with other such keys.
        std::memcpy(&colour, rgba.data() + i, kChannels);
        // The map's size before the insert is the new colour's number: the first gets 0, the 256th
        // gets 255. A 257th would wrap to 0, but the check below returns before that index is
        // stored.
        auto [it, added] = index.try_emplace(colour, static_cast<uint8_t>(index.size()));
        if (added) {
            if (index.size() > kMaxPaletteColours)
                return false;
            palette.colours.insert(palette.colours.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                                   rgba.begin() + static_cast<std::ptrdiff_t>(i + kChannels));
        }
        palette.indices.push_back(it->second);
    }
    return true;
}

std::vector<uint8_t> paletted(const png_image& header, const Palette& palette) {
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = header.width;
    out.height = header.height;
    out.format = PNG_FORMAT_RGBA_COLORMAP;
    out.colormap_entries = static_cast<png_uint_32>(palette.colours.size() / kChannels);
    png_alloc_size_t size = 0;
    std::vector<uint8_t> bytes;
    // The first call only measures. The second writes and sets size to the bytes really used,
    // hence the second resize.
    if (!png_image_write_get_memory_size(out, size, 0, palette.indices.data(), 0, palette.colours.data()))
        return {};
    bytes.resize(size);
    if (!png_image_write_to_memory(&out, bytes.data(), &size, 0, palette.indices.data(), 0,
                                   palette.colours.data()))
        return {};
    bytes.resize(size);
    return bytes;
}

void appendWritten(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Rows of RGBA (RGB when `opaque`) into PNG bytes, none of them filtered; false on a failure.
// The buffer is the caller's: a local grown after setjmp is indeterminate after libpng's longjmp.
bool encodeUnfiltered(const png_image& header, const std::vector<uint8_t>& rgba, bool opaque,
                      std::vector<uint8_t>& bytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp returns 0 at first; an error in any later libpng call jumps back here with another
    // value, so one branch cleans up after both failed setup and failed writing.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, appendWritten, nullptr);
    png_set_IHDR(png, info, header.width, header.height, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // On writing, a filler makes libpng drop the fourth byte of every pixel, so RGBA rows can feed
    // an RGB image without a copy.
    if (opaque)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (png_uint_32 y = 0; y < header.height; ++y)
        png_write_row(png, rgba.data() + static_cast<size_t>(y) * header.width * kChannels);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Flat pictures compress as well without row filters, and undoing the filters is about half of
// what decoding them costs otherwise.
std::vector<uint8_t> unfiltered(const png_image& header, const std::vector<uint8_t>& rgba) {
    bool opaque = true;
    // Starts at the first alpha byte and stops at the first pixel that is not fully opaque.
    for (size_t i = kChannels - 1; i < rgba.size() && opaque; i += kChannels)
        opaque = rgba[i] == 255;
    std::vector<uint8_t> bytes;
    if (!encodeUnfiltered(header, rgba, opaque, bytes))
        return {};
    return bytes;
}

} // namespace

std::string writePng(cairo_surface_t* surface, const std::string& path) {
    std::vector<uint8_t> drawn;
    if (cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendBytes, &drawn);
        status != CAIRO_STATUS_SUCCESS)
        return path + ": " + cairo_status_to_string(status);
    png_image header;
    std::vector<uint8_t> rgba;
    // palette and indices are built from the decoded pixels, not from the surface, whose colours
    // are premultiplied.
    if (decode(drawn, header, rgba)) {
        Palette palette;
        std::vector<uint8_t> faster =
            paletteOf(rgba, palette) ? paletted(header, palette) : unfiltered(header, rgba);
        // Only when it reads back as the very same pixels.
        std::vector<uint8_t> again;
        png_image check;
        if (!faster.empty() && decode(faster, check, again) && again == rgba)
            drawn = std::move(faster);
    }
    return writeBytes(path, drawn) ? "" : "cannot write " + path;
}

} // namespace assetgen
