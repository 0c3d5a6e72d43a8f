/*
 * Wraps a texture in a framebuffer, so that nodes can be drawn into it and the result shown like
 * any picture. begin() opens a list in the active renderer, visit() fills it and end() has it
 * drawn, while clear() and erase() can change the pixels outside that pair. Before they touch the
 * framebuffer, begin(), clear(), erase() and readPixels() go through restored(), which rebuilds it
 * when the context generation has moved on. Whatever lets the GL write here also drops copy_, the
 * pixels erase() keeps between calls.
 */
#include "engine/render/RenderTarget.h"

#include "engine/render/BlendFunc.h"
#include "engine/render/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Vertex.h"
#include "engine/storage/Files.h"
#include "engine/system/Log.h"

#include <GLES2/gl2.h>

namespace engine {
namespace {
constexpr const char* kTag = "RenderTarget";
}

std::shared_ptr<RenderTarget> RenderTarget::create(int widthPx, int heightPx) {
    return std::make_shared<RenderTarget>(widthPx, heightPx);
}

RenderTarget::RenderTarget(int widthPx, int heightPx) {
    setAnchorPoint({0.5f, 0.5f});
    if (widthPx <= 0 || heightPx <= 0) {
        log(kTag, "bad size %d x %d", widthPx, heightPx);
        return;
    }
    texture_ = Texture::createRenderable(widthPx, heightPx);
    if (!makeFramebuffer(widthPx, heightPx))
        return;
    // Set only once the framebuffer is complete, so a refused one leaves the size at 0.
    width_ = widthPx;
    height_ = heightPx;
    setContentSize({static_cast<float>(widthPx), static_cast<float>(heightPx)});
}

bool RenderTarget::makeFramebuffer(int widthPx, int heightPx) {
    copy_ = Image();
    GLint previous = 0;
    // The caller's binding is put back at the end, because restored() can lead here in the middle
    // of a frame.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // Remembered with the names made under it: a later mismatch tells restored() and the
    // destructor that those names went with their context.
    generation_ = glContextGeneration();
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->glName(), 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        Renderer* renderer = Renderer::active();
        if (renderer)
            renderer->beforeTargetWrite();
        // A new texture's content is undefined until written.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The mask is opened first because glClear obeys it: one left at alpha only would leave
        // the colour channels undefined.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        if (renderer)
            renderer->afterTargetWrite();
    } else {
        log(kTag, "framebuffer %d x %d incomplete (0x%x)", widthPx, heightPx, status);
        glDeleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return framebuffer_ != 0;
}

bool RenderTarget::restored() {
    if (!valid())
        return false;
    if (generation_ == glContextGeneration())
        return true;
    // What was drawn into it went with the context: it comes back cleared, for its owner to draw
    // again (the nodes that draw into a target every frame do so anyway).
    framebuffer_ = 0;
    // The old name was zeroed without being deleted: in the new context that number may belong to
    // another framebuffer, which is why the destructor compares generations too.
    if (makeFramebuffer(width_, height_))
        return true;
    width_ = height_ = 0;
    return false;
}

RenderTarget::~RenderTarget() {
    // An open list names this object as its owner and draws into its framebuffer, so it is closed
    // before either goes.
    if (begun_)
        end();
    if (generation_ != glContextGeneration())
        return;
    if (framebuffer_)
        glDeleteFramebuffers(1, &framebuffer_);
}

void RenderTarget::begin() {
    Renderer* renderer = Renderer::active();
    // restored() comes first because it may rebuild the framebuffer or give it up; the message
    // below then reads the outcome through valid().
    if (!restored() || begun_ || !renderer) {
        log(kTag, "begin ignored: %s",
            !valid() ? "no framebuffer"
            : begun_ ? "already begun"
                     : "no renderer");
        return;
    }
    begun_ = true;
    copy_ = Image();
    renderer->pushPass(this, framebuffer_, width_, height_,
                       {static_cast<float>(width_), static_cast<float>(height_)});
}

void RenderTarget::end() {
    if (!begun_)
        return;
    // Cleared before the pop, so the target counts as closed even when the renderer refuses it,
    // and begin() and draw() are open to it again.
    begun_ = false;
    Renderer* renderer = Renderer::active();
    if (!renderer || !renderer->popPass(this))
        log(kTag, "end: the target's list is not the innermost one; nothing drawn");
}

void RenderTarget::clear(Color4F color) {
    if (!restored())
        return;
    copy_ = Image();
    Renderer* renderer = Renderer::active();
    // Begun, the clear waits for the list to be drawn: a cover drawn over it makes it needless.
    if (begun_ && renderer && renderer->clearPass(this, color))
        return;
    // Reached when not begun, with no renderer, or when the renderer has no open list for this
    // target: the clear is then made at once.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (renderer) {
        renderer->beforeTargetWrite();
        renderer->clearNow(color, false, width_, height_);
        renderer->afterTargetWrite();
    } else {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(color.r, color.g, color.b, color.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

void RenderTarget::visit(Node& node) {
    Renderer* renderer = Renderer::active();
    if (!begun_ || !renderer) {
        log(kTag, "visit outside begin/end: nothing drawn");
        return;
    }
    // Moves the view origin to the target's corner: with an origin of (100, 50), the world point
    // (130, 70) lands on pixel (30, 20).
    const Affine toTarget{1, 0, 0, 1, -viewOrigin_.x, -viewOrigin_.y};
    Affine parentWorld = toTarget;
    float parentOpacity = 1;
    if (Node* parent = node.parent()) {
        // The parent's transform applies first and the shift last, since the view origin is a
        // world point. The node's own transform is left to its visit().
        parentWorld = toTarget * parent->nodeToWorldTransform();
        parentOpacity = parent->worldOpacity();
    }
    node.visit(*renderer, parentWorld, parentOpacity);
}

void RenderTarget::erase(const Texture& stamp, const Quad& quad) {
    if (begun_ || !restored())
        return;
    const AlphaPicture& alpha = stamp.alphaPicture();
    if (alpha.empty())
        return;
    // Read back only if the GL has drawn since the last erase. Otherwise the copy still matches
    // the texture, because each erase uploads the rows it changed.
    if (copy_.empty())
        copy_ = Renderer::readFramebufferAsStored(framebuffer_, width_, height_);
    Quad local = quad;
    for (Vertex& v : local.v) {
        v.x -= viewOrigin_.x;
        v.y -= viewOrigin_.y;
    }
    const RowBand band = cutAlpha(copy_, alpha, local);
    if (band.empty())
        return;
    // Whole rows are one run of the copy: GLES 2 has no row length to upload a part of each.
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    glBindTexture(GL_TEXTURE_2D, texture_->glName());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Copy and texture both run from the bottom row up, so band.first is the row in each: at width
    // 100 and first row 10 the upload starts at byte 400 * 10 = 4000.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, band.first, width_, band.count, GL_RGBA, GL_UNSIGNED_BYTE,
                    copy_.pixels().data() + rowBytes * static_cast<size_t>(band.first));
}

Image RenderTarget::readPixels() {
    if (!restored())
        return {};
    return Renderer::readFramebuffer(framebuffer_, width_, height_);
}

bool RenderTarget::saveToFile(const std::string& name, Format format) {
    Image image = readPixels();
    if (image.empty() || name.empty())
        return false;
    // front() needs a non-empty name, which the test above ensures. Nothing is put between the
    // folder and a relative name.
    std::string path = name.front() == '/' ? name : Files::get().writablePath() + name;
    return image.save(path, format);
}

void RenderTarget::draw(Renderer& renderer, const Affine& world, float opacity) {
    // Drawing the target into itself would read the pixels being written.
    if (!valid() || begun_)
        return;
    Quad quad = Quad::make(world, {0, 0, contentSize().width, contentSize().height}, {0, 0}, {1, 1},
                           vertexColor(color(), opacity, false));
    renderer.submitQuad(globalZOrder(), *texture_, quad, kBlendStraight);
}

} // namespace engine
