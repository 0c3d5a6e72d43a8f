#pragma once

#include "engine/core/Node.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

// A picture in the scene graph, drawn as one quad. Its content size is the picture's (or the
// part of it shown), so hit areas follow the picture; it is anchored at its centre.
class Sprite : public Node {
public:
    // A missing picture gives an empty sprite: content size 0, nothing drawn, a log line.
    static std::shared_ptr<Sprite> create(const std::string& file);
    static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture> texture);
    explicit Sprite(std::shared_ptr<Texture> texture = nullptr);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // A change of picture shows all of the new one and takes its size as the content size.
    void setTexture(const std::string& file);
    void setTexture(std::shared_ptr<Texture> texture);

    // The part of the picture shown, in its pixels from its top-left corner; the content size
    // becomes the part's size.
    Rect textureRect() const { return rect_; }
    void setTextureRect(const Rect& rect);
    // The texture coordinate at a point of the content given as fractions of it from its
    // bottom-left corner, flips applied.
    Vec2 textureCoordinate(Vec2 at) const;

    // Unless set, the blend that suits the texture's alpha (premultiplied or straight).
    BlendFunc blendFunc() const;
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    ColorMask colorMask() const { return mask_; }
    void setColorMask(ColorMask mask) { mask_ = mask; }

    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    void setFlippedX(bool on) { flipX_ = on; }
    void setFlippedY(bool on) { flipY_ = on; }

    void draw(Renderer& renderer, const Affine& world, float opacity) override;
    // The quad draw() hands the renderer at that transform and opacity; none when nothing would
    // show.
    std::optional<Quad> quad(const Affine& world, float opacity) const;

    // The part of the content draw() shows, in content space: all of it, less the picture's
    // wholly transparent margins where the blend leaves the destination under them as it was.
    // Empty when nothing would show.
    Rect shownArea() const;

private:
    // That part as fractions of the content from its bottom-left corner.
    Rect shownPart() const;
    // A part given as fractions of the content, in content space.
    Rect inContent(const Rect& part) const;

    std::shared_ptr<Texture> texture_;
    Rect rect_;
    std::optional<BlendFunc> blend_;
    ColorMask mask_;
    bool flipX_ = false;
    bool flipY_ = false;
};

} // namespace engine
