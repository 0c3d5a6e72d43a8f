#include "tools/assetgen/PngWriter.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace assetgen {
namespace {

constexpr size_t kMaxPaletteColours = 256;
constexpr size_t kChannels = 4;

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
        std::memcpy(&colour, rgba.data() + i, kChannels);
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

bool writeBytes(const std::vector<uint8_t>& bytes, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

std::string writePng(cairo_surface_t* surface, const std::string& path) {
    std::vector<uint8_t> drawn;
    if (cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendBytes, &drawn);
        status != CAIRO_STATUS_SUCCESS)
        return path + ": " + cairo_status_to_string(status);
    png_image header;
    std::vector<uint8_t> rgba;
    Palette palette;
    if (decode(drawn, header, rgba) && paletteOf(rgba, palette)) {
        png_image out{};
        out.version = PNG_IMAGE_VERSION;
        out.width = header.width;
        out.height = header.height;
        out.format = PNG_FORMAT_RGBA_COLORMAP;
        out.colormap_entries = static_cast<png_uint_32>(palette.colours.size() / kChannels);
        png_alloc_size_t size = 0;
        std::vector<uint8_t> paletted;
        if (png_image_write_get_memory_size(out, size, 0, palette.indices.data(), 0,
                                            palette.colours.data())) {
            paletted.resize(size);
            png_image_write_to_memory(&out, paletted.data(), &size, 0, palette.indices.data(), 0,
                                      palette.colours.data());
            paletted.resize(size);
        }
        // Only when it reads back as the very same pixels.
        std::vector<uint8_t> again;
        png_image check;
        if (!paletted.empty() && decode(paletted, check, again) && again == rgba)
            drawn = std::move(paletted);
    }
    return writeBytes(drawn, path) ? "" : "cannot write " + path;
}

} // namespace assetgen
