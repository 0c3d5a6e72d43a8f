#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class VisibleRows;

enum class ImageFormat { Png, Jpeg };

// A box of a picture's pixels, counted from its top-left corner.
struct TexelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    constexpr bool operator==(const TexelBox&) const = default;
};

// The most bytes a decoded picture may take, checked from its header before anything is
// decoded: a few hundred bytes of file can claim gigabytes. Pictures of the asset pack may be
// up to 4096 x 4096; pictures from the network, which anyone may send, up to 2048 x 2048.
inline constexpr size_t kMaxPictureBytes = size_t{4096} * 4096 * 4;
inline constexpr size_t kMaxDownloadedPictureBytes = size_t{2048} * 2048 * 4;

// A decoded picture: RGBA, 8 bits a channel, rows from the top, alpha not multiplied in until
// premultiply().
// A picture that is missing or does not decode is an empty image (and a log line), so that
// callers go on without one instead of failing.
class Image {
public:
    Image() = default;
    // `rgba` holds width * height * 4 bytes; anything else gives an empty image.
    Image(int width, int height, std::vector<uint8_t> rgba);
    // The same of colours already multiplied by their alpha, which premultiply() leaves as they
    // are: a picture made on the main thread in that form (a page of glyphs) costs no pass over
    // its pixels at its upload.
    static Image premultiplied(int width, int height, std::vector<uint8_t> rgba);

    // The name is looked up through Files (asset folders, or a path as it is).
    static Image fromFile(const std::string& name, size_t maxBytes = kMaxPictureBytes);
    // PNG or JPEG, told apart by their first bytes. `what` names the source in log lines.
    static Image fromBytes(std::span<const uint8_t> bytes, const std::string& what = "bytes",
                           size_t maxBytes = kMaxPictureBytes);
    // The same without logging: why it failed goes to `error`, for a decode off the main thread
    // whose line is logged where the picture is taken.
    static Image decode(std::span<const uint8_t> bytes, const std::string& what, size_t maxBytes,
                        std::string& error);

    bool empty() const { return pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Writing through it after opaque(), visibleBox(), visibleRows() or premultiply() leaves what
    // they found stale.
    std::vector<uint8_t>& pixels() { return pixels_; }
    // (x, y) from the top-left corner; no bounds check beyond an assertion.
    std::array<uint8_t, 4> pixel(int x, int y) const;

    // Every alpha is 255 (not for an empty image); counted once, then remembered.
    bool opaque() const;
    // The smallest box holding every pixel whose alpha is not 0: nothing outside it shows. Empty
    // when nothing shows. Found once (from the edges inwards), then remembered.
    TexelBox visibleBox() const;
    // Row by row where the picture shows (VisibleRows.h); null when it is empty or opaque. Found
    // once, then remembered.
    const std::shared_ptr<const VisibleRows>& visibleRows() const;
    // Multiplies each colour by its alpha, once, as textures are drawn; a decoder thread does it
    // so that the main thread only uploads. Straight alpha until then.
    void premultiply();
    bool premultiplied() const { return premultiplied_; }

    // PNG keeps the alpha; JPEG (quality 0..100) leaves it out. Empty on failure.
    std::vector<uint8_t> encode(ImageFormat format, int jpegQuality = 90) const;
    // Writes to `path` as given, through a temporary file; false (logged) on failure.
    bool save(const std::string& path, ImageFormat format, int jpegQuality = 90) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    enum class Alpha : uint8_t { Unknown, Opaque, Translucent };
    mutable Alpha alpha_ = Alpha::Unknown;
    mutable std::optional<TexelBox> visible_;
    mutable std::shared_ptr<const VisibleRows> rows_;
    mutable bool rowsFound_ = false;
    bool premultiplied_ = false;
};

} // namespace engine
