#pragma once

#include "engine/core/Math.h"
#include "engine/render/AlphaCut.h"
#include "engine/render/Image.h"
#include "engine/render/PictureLoader.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/Vertex.h"
#include "engine/render/VisibleRows.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace engine {

// How far beyond a texel linear filtering may carry it, in texels, with room to spare.
inline constexpr int kFilterReach = 1;

// A picture on the GL side. Its size is known from the start and the upload waits for the first
// draw, so code that only lays things out by picture size (hit areas, tests that do not draw)
// needs no GL context. Where the pixels come from is this class's business: a picture given
// whole, or one still decoding on the picture loader, waited for only by the first use that
// needs its pixels (the upload, opaque()). Textures are made and used on the main thread, the
// GL context's thread.
// When the GL context is lost (glContextLost) a texture uploads itself again at its next use: from
// its source when it has one, else from the copy it kept of what it uploaded.
// A picture of the texture cache may lie on a shared page (TextureAtlas.h): it is still a texture
// of its own size to every node; only the renderer sees the page, through sheet() and
// mapToSheet(), and the picture uploads its own pixels into its place on the page.
class Texture {
public:
    // Makes the picture again (decodes its file once more).
    using Source = std::function<Image()>;

    // A picture: uploaded with its colour multiplied by its alpha, filtered linearly, clamped.
    // Without a source it keeps its pixels after the upload, for a lost context.
    explicit Texture(Image image, Source source = {});
    // A picture whose size its file's header gave and whose pixels `decoding` brings. When they
    // do not come (the data past the header is broken), the texture draws nothing.
    Texture(int width, int height, std::shared_ptr<PendingPicture> decoding, Source source);
    // A picture file as it is now, outside the texture cache, for a file the game rewrites under
    // one name (a photograph, a saved poster): its bytes are read at once and decoded on the
    // picture loader, so a later write cannot change what this texture shows. Null, with a log
    // line, when the file is missing or its header is no picture's within `maxBytes`.
    static std::shared_ptr<Texture> snapshotOf(const std::string& path, size_t maxBytes = kMaxPictureBytes);
    // A texture the GL draws into (render targets): straight alpha, rows counted from the bottom.
    // Made at once, so it needs a current context; after a lost context it is made again empty.
    static std::shared_ptr<Texture> createRenderable(int width, int height);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    bool premultipliedAlpha() const { return premultiplied_; }
    // Every pixel's alpha is 255, decided once from the picture: it may be drawn without blending.
    // Never for what the GL draws into.
    bool opaque() const;
    // The pixels past a good header did not decode: the texture draws nothing. Waits for the
    // decode, so ask only where the answer decides what to build.
    bool broken() const;
    // Where the picture is not wholly transparent, in its pixels from the top-left; all of it for
    // what the GL draws into and for a replaced picture. What lies outside draws nothing under a blend that
    // keeps the destination where the source is transparent, so a sprite leaves it out.
    TexelBox visibleBox() const;
    // Whether any texel of `box` (in pixels from the top-left) may show: false only where each is
    // wholly transparent, row by row as the picture was decoded (VisibleRows.h).
    bool mayShow(const TexelBox& box) const;
    // What mayShow() asks beyond the visible box: null where that box tells all. Another one
    // once the picture changes.
    const std::shared_ptr<const VisibleRows>& visibleRows() const;
    // True for what the GL drew: the first row is the bottom one, so a quad's v runs 0 to 1 upwards.
    bool rowsFromBottom() const { return fromBottom_; }

    // A new picture of the same size in place of the old, for a picture that grows piece by piece
    // (a page of glyphs): drawing takes it from the next upload on, under the same texture.
    // Another size is refused with a log line.
    void replace(Image image);

    // The picture's alpha, for a stamp that cuts holes on the CPU (RenderTarget::erase): taken
    // once, at the first call (waiting for the decode, or decoding the file again once the pixels
    // went to the GL), and kept. Empty for what the GL draws into and for pixels that never came.
    const AlphaPicture& alphaPicture() const;

    // The GL texture name, uploading the picture the first time, after replace() and after a
    // lost context. 0 for an empty texture.
    unsigned glName() const;
    bool uploaded() const;
    // Bytes its next use writes to the GL: the first upload, after replace(), into a page that
    // holds no copy of it, after a lost context. 0 when there is nothing to write.
    size_t pendingUploadBytes() const;
    // Its pixels can be written without waiting for their decode.
    bool pixelsReady() const { return !decoding_ || decoding_->ready(); }

    // What the GL binds to draw it: its page when it lies on one, else itself. Commands of one
    // sheet may go out in one draw call.
    const void* sheet() const { return page_ ? static_cast<const void*>(page_.get()) : this; }
    // Carries texture coordinates of the picture (0..1) to those of its sheet.
    void mapToSheet(std::span<Vertex> vertices) const;
    bool onPage() const { return page_ != nullptr; }

    // Bytes of the pictures alive that have a GL texture of their own (pages count apart).
    static size_t bytesAlone();

private:
    friend class TextureAtlas;

    Texture() = default;
    // Takes `rect` of `page` from now on, leaving the page it lay on: copied on the GL side when
    // it was written there, else written again at its next use.
    void moveToPage(std::shared_ptr<AtlasPage> page, const AtlasRect& rect);
    unsigned regionName() const;
    // The name of a lost context is forgotten, not deleted; the picture waits for its upload again.
    void restore() const;
    // Takes the decoded pixels, waiting for them if need be.
    void settle() const;

    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = true;
    bool fromBottom_ = false;
    mutable bool opaque_ = false;
    mutable bool broken_ = false;
    mutable TexelBox visible_;
    mutable std::shared_ptr<const VisibleRows> rows_;
    // Lazy upload: the picture waits here and is freed once it is on the GL side, or moved to
    // kept_ when there is no source to make it again.
    mutable std::shared_ptr<PendingPicture> decoding_;
    mutable Image pending_;
    mutable Image kept_;
    mutable AlphaPicture alpha_;
    mutable bool alphaTaken_ = false;
    Source source_;
    mutable unsigned name_ = 0;
    mutable unsigned generation_ = 0;
    std::shared_ptr<AtlasPage> page_;
    AtlasRect region_;
    // The page's epoch this picture was last written in (pages count theirs from 1).
    mutable unsigned pageEpoch_ = 0;
};

} // namespace engine
