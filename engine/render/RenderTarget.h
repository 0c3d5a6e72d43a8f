#pragma once

#include "engine/core/Node.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

#include <memory>
#include <string>

namespace engine {

// A picture the game draws into (the rubbing snapshot, the photograph), and a node that shows it.
// Between begin() and end() nodes are drawn into it instead of the screen; end() draws them at
// once. Its texture holds straight alpha: an erase drawn with the alpha-only colour mask lowers
// the alpha and keeps the colour, and showing the texture with straight-alpha blending turns that
// into a clean hole. Anchored at its centre, one point per pixel. After a lost GL context its
// framebuffer and texture are made again at their next use, cleared: its owner draws it anew.
class RenderTarget : public Node {
public:
    using Format = ImageFormat;

    // A size below 1, or a framebuffer the GL refuses, gives an empty target with one log line,
    // as every node factory fails: not valid(), size 0, it draws and saves nothing.
    static std::shared_ptr<RenderTarget> create(int widthPx, int heightPx);
    RenderTarget(int widthPx, int heightPx);
    ~RenderTarget() override;

    bool valid() const { return framebuffer_ != 0; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }

    // Opens a command list of the active renderer for this target. Nesting targets is fine;
    // begin twice without end is ignored.
    void begin();
    // Draws what was drawn since begin() into the target and goes back to the previous one.
    void end();
    bool isBegun() const { return begun_; }
    // Not begun, at once. Begun, it drops what was drawn since begin() and clears as the target's
    // list is drawn (not at all when that list's first visible draw covers the whole target).
    void clear(Color4F color);
    // Draws `node` (and its children) where it stands in its own tree: its parents' transforms
    // and opacities apply, as on the screen, with the world point `viewOrigin()` at the target's
    // lower-left pixel. Only while begun.
    using Node::visit;
    void visit(Node& node);

    // Cuts `stamp`'s alpha out of the target where `quad` (in world points, as a sprite's own)
    // lies, as drawing it with kBlendErase and kMaskAlphaOnly would (cutAlpha), but on the CPU:
    // into a copy of the pixels read back once after the GL last drew here, and then only the rows
    // it changed go to the GL. The GL draws nothing into the target for it, so a finger that rubs
    // every frame costs no list of the GL's and no wait for one. Ignored while begun.
    void erase(const Texture& stamp, const Quad& quad);

    // A target smaller than the screen holds the part of the world from this point up and right
    // (the origin by default), so it need only be as large as what is drawn into it.
    void setViewOrigin(Vec2 world) { viewOrigin_ = world; }
    Vec2 viewOrigin() const { return viewOrigin_; }

    // Rows from the bottom, as the GL drew them; Sprite shows it the right way up.
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // The pixels as stored, rows from the top.
    Image readPixels();
    // Relative names go to the writable folder. PNG keeps the alpha, JPEG drops it.
    bool saveToFile(const std::string& name, Format format);

    void draw(Renderer& renderer, const Affine& world, float opacity) override;

private:
    bool makeFramebuffer(int widthPx, int heightPx);
    // Makes the framebuffer again after a lost context; false when it is not to be had.
    bool restored();

    int width_ = 0, height_ = 0;
    unsigned generation_ = 0;
    unsigned framebuffer_ = 0;
    std::shared_ptr<Texture> texture_;
    bool begun_ = false;
    Vec2 viewOrigin_;
    // What erase() works on, rows from the bottom; dropped whenever the GL draws into the target.
    Image copy_;
};

} // namespace engine
