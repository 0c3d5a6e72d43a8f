/*
 * Finds the size of a PNG or JPEG from its header bytes without a codec, and checks it against a
 * limit on decoded bytes. pictureSizeOfFile() probes the head of a file and reads the rest only
 * when a JPEG may need it. There is no shared state; usableSize() is the step that logs, and the
 * others just return nothing.
 */
#include "engine/render/PictureHeader.h"

#include "engine/system/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace engine {
namespace {

constexpr const char* kTag = "Picture";

// A PNG's size is in its first 24 bytes; a JPEG's frame header follows its tables and whatever
// metadata the camera wrote, almost always within this.
constexpr size_t kHeaderProbeBytes = 16 * 1024;

// Most significant byte first: 0x01 0xE0 gives 480. The caller makes sure that at + bytes lies
// within the data.
uint32_t bigEndian(std::span<const uint8_t> b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k)
        v = (v << 8) | b[at + static_cast<size_t>(k)];
    return v;
}

// Walks from marker to marker, starting after the two bytes of the start marker.
std::optional<PictureSize> jpegSize(std::span<const uint8_t> b) {
    // Segments up to the first frame header, which holds the size.
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF)
            return std::nullopt;
        const uint8_t marker = b[i + 1];
        // Extra FF bytes may pad the space before a marker; step over one at a time.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone, with no length field after them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += 2;
            continue;
        }
        // Start of frame: the C0 to CF markers less the tables (C4, C8, CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // From the marker on come 2 bytes of marker, 2 of length, 1 of precision, 2 of height,
            // then 2 of width, so 9 bytes must be there. Height comes before width.
            if (i + 9 > b.size())
                return std::nullopt;
            return PictureSize{bigEndian(b, i + 7, 2), bigEndian(b, i + 5, 2)};
        }
        // A scan or the end of the picture before any frame header: there is no size to find.
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;
        // The length counts its own two bytes but not the marker's. A segment at 2 with length 16
        // is followed by one at 20. Even a length of 0 moves on by 2, so the walk ends.
        i += 2 + bigEndian(b, i + 2, 2);
    }
    return std::nullopt;
}

// Reads at most `limit` bytes; a shorter file gives what it has. The unique_ptr closes the file on
// each return.
std::optional<std::vector<uint8_t>> readUpTo(const std::string& path, size_t limit) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    while (bytes.size() < limit) {
        const size_t got = std::fread(chunk, 1, std::min(sizeof chunk, limit - bytes.size()), file.get());
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread gives 0 at the end of the file and on an error alike; only ferror tells them apart.
    if (std::ferror(file.get()))
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<PictureSize> pictureSize(std::span<const uint8_t> b) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // After the 8-byte signature come a 4-byte chunk length and the name IHDR at 12, then the
    // width at 16 and the height at 20, which makes 24 bytes.
    if (b.size() >= 24 && std::equal(png, png + 8, b.begin()) && b[12] == 'I' && b[13] == 'H' &&
        b[14] == 'D' && b[15] == 'R')
        return PictureSize{bigEndian(b, 16, 4), bigEndian(b, 20, 4)};
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8)
        return jpegSize(b);
    return std::nullopt;
}

std::optional<PictureSize> pictureSizeOfFile(const std::string& path) {
    std::optional<std::vector<uint8_t>> head = readUpTo(path, kHeaderProbeBytes);
    if (!head)
        return std::nullopt;
    if (auto size = pictureSize(*head))
        return size;
    const bool jpeg = head->size() >= 2 && (*head)[0] == 0xFF && (*head)[1] == 0xD8;
    // A head shorter than the probe was already the whole file, so reading again would find
    // nothing new.
    if (!jpeg || head->size() < kHeaderProbeBytes)
        return std::nullopt;
    std::optional<std::vector<uint8_t>> whole = readUpTo(path, SIZE_MAX);
    return whole ? pictureSize(*whole) : std::nullopt;
}

// Divides the limit instead: 67108864 / 4 is 16777216, so 4096 x 4096 just fits and 4097 x 4096
// does not.
bool fitsDecoded(PictureSize size, size_t maxBytes) {
    // Two 32-bit sides multiply within 64 bits; times four might not.
    return size.width > 0 && size.height > 0 && uint64_t{size.width} * size.height <= maxBytes / 4;
}

std::optional<PictureSize> usableSize(std::optional<PictureSize> size, const std::string& what,
                                      size_t maxBytes) {
    if (!size) {
        log(kTag, "%s is not a PNG or JPEG picture", what.c_str());
        return std::nullopt;
    }
    if (!fitsDecoded(*size, maxBytes)) {
        log(kTag, "%s has a bad size %u x %u (at most %zu bytes decoded)", what.c_str(), size->width,
            size->height, maxBytes);
        return std::nullopt;
    }
    return size;
}

std::optional<std::vector<uint8_t>> readPictureFile(const std::string& path) {
    return readUpTo(path, SIZE_MAX);
}

} // namespace engine
