#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// Width and height from a PNG or JPEG header, before a pixel is decoded: layout and hit areas
// need the size at once, the pixels only at the first draw. Nothing when the bytes start no
// picture, or a JPEG's frame header lies past them.
std::optional<PictureSize> pictureSize(std::span<const uint8_t> bytes);

// The same for a file, reading only its first few kilobytes (all of it only for a JPEG whose
// frame header lies further in).
std::optional<PictureSize> pictureSizeOfFile(const std::string& path);

// What the picture takes decoded fits in `maxBytes` (and it is not empty).
bool fitsDecoded(PictureSize size, size_t maxBytes);

// `size` when there is one within `maxBytes`; else nothing, and a log line naming `what`.
std::optional<PictureSize> usableSize(std::optional<PictureSize> size, const std::string& what,
                                      size_t maxBytes);

// The whole file, read without the asset lookup of Files, so that a thread other than the main
// one may read it while the search paths change; nothing when it cannot be read.
std::optional<std::vector<uint8_t>> readPictureFile(const std::string& path);

} // namespace engine
