#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

// Command lists: the frame's, and each begun render target's, nested; and their clears.
namespace engine {

void Renderer::pushPass(const void* owner, unsigned framebuffer, int width, int height, Size points) {
    if (depth_ == passes_.size())
        passes_.emplace_back();
    Pass& pass = passes_[depth_++];
    pass.owner = owner;
    pass.framebuffer = framebuffer;
    pass.x = pass.y = 0;
    pass.width = width;
    pass.height = height;
    pass.points = points;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &pass.previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, pass.previousViewport);
    pass.commands.clear();
    pass.vertices.clear();
    pass.indices.clear();
    pass.clips.clear();
    pass.clipStack.clear();
    pass.clearPending = false;
    pass.fillsFramebuffer = true;
}

bool Renderer::popPass(const void* owner) {
    if (depth_ == 0 || passes_[depth_ - 1].owner != owner)
        return false;
    Pass& pass = passes_[depth_ - 1];
    const bool target = owner != this;
    if (target)
        beforeTargetWrite();
    execute(pass);
    if (target)
        afterTargetWrite();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(pass.previousFramebuffer));
    glViewport(pass.previousViewport[0], pass.previousViewport[1], pass.previousViewport[2],
               pass.previousViewport[3]);
    --depth_;
    return true;
}

bool Renderer::clearPass(const void* owner, Color4F color) {
    Pass* pass = openPass(owner);
    if (!pass)
        return false;
    pass->commands.clear();
    pass->vertices.clear();
    pass->indices.clear();
    // What a group drawn whole began with in this list is gone: all that follows is the group's.
    if (wholeDepth_ > 0 && whole_.depth == static_cast<size_t>(pass - passes_.data()) + 1)
        whole_ = {whole_.depth, 0, 0, 0};
    pass->clearPending = true;
    pass->clearColor = color;
    return true;
}

void Renderer::beforeTargetWrite() {
    // Later writes of the frame join the first one's list, and so wait for nothing.
    if (waitsForTargets_ && !targetWritten_)
        glFinish();
}

void Renderer::afterTargetWrite() {
    targetWritten_ = true;
}

void Renderer::clearNow(Color4F color, bool screen, int widthPx, int heightPx) {
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    // Nothing draws with depth or stencil: the surfaces have none.
    glClear(GL_COLOR_BUFFER_BIT);
    if (screen) {
        ++fillStats_.screenClears;
        return;
    }
    ++fillStats_.targetClears;
    fillStats_.targetClearedPixels += static_cast<double>(widthPx) * heightPx;
}

Renderer::Pass* Renderer::openPass(const void* owner) {
    for (size_t i = depth_; i-- > 0;)
        if (passes_[i].owner == owner)
            return &passes_[i];
    return nullptr;
}

} // namespace engine
