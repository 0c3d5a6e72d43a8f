#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <cstddef>

// Drawing a list's batches: one GL draw call each, with only the state that changes set.
namespace engine {

void Renderer::drawBatches(const Pass& pass) {
    for (const SpriteProgram& p : {programs_.tinted, programs_.plain}) {
        glUseProgram(p.name);
        glUniform4f(p.ortho, 2.0f / pass.points.width, 2.0f / pass.points.height, -1.0f, -1.0f);
    }
    const SpriteProgram* program = &programs_.plain;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glActiveTexture(GL_TEXTURE0);

    // Every picture new to its page is written there before the first draw: a write into a page
    // that a queued draw samples makes the driver wait for that draw to finish.
    for (const Batch& b : batches_)
        for (uint32_t ci = b.firstCommand; ci != kNoCommand; ci = nextCommand_[ci])
            pass.commands[ci].texture->glName();
    buffers_.upload(batchVertices_, batchIndices_);
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kTexCoordAttribute);
    for (const Batch& b : batches_) {
        // Each picture of a page writes itself there at its first use. A picture whose pixels
        // never came (broken past its header) draws nothing: alone it has no name, on a page it
        // wrote itself transparent.
        unsigned name = 0;
        for (uint32_t ci = b.firstCommand; ci != kNoCommand; ci = nextCommand_[ci])
            name = pass.commands[ci].texture->glName();
        if (!name)
            continue;
        glBindTexture(GL_TEXTURE_2D, name);
        if (const SpriteProgram* wanted = b.white ? &programs_.plain : &programs_.tinted; wanted != program) {
            program = wanted;
            glUseProgram(program->name);
            if (b.white)
                glDisableVertexAttribArray(kColorAttribute);
            else
                glEnableVertexAttribArray(kColorAttribute);
        }
        if (b.blended()) {
            glEnable(GL_BLEND);
            glBlendFunc(b.blend.src, b.blend.dst);
        } else {
            glDisable(GL_BLEND);
        }
        glColorMask(b.mask.r, b.mask.g, b.mask.b, b.mask.a);
        if (b.clip) {
            const ClipBox& box = pass.clips[b.clip - 1];
            glEnable(GL_SCISSOR_TEST);
            glScissor(pass.x + box.x, pass.y + box.y, box.width, box.height);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        buffers_.bindIndices(b.quads);
        // GL ES 2 has no base vertex: each batch's indices start at 0 and the attributes move.
        const size_t first = b.firstVertex * sizeof(Vertex);
        auto at = [first](size_t member) { return reinterpret_cast<const void*>(first + member); };
        glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              at(offsetof(Vertex, x)));
        glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              at(offsetof(Vertex, u)));
        if (!b.white)
            glVertexAttribPointer(kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                  at(offsetof(Vertex, color)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(b.firstIndex * sizeof(uint16_t)));
        ++drawCalls_;
    }
    glDisableVertexAttribArray(kPositionAttribute);
    glDisableVertexAttribArray(kTexCoordAttribute);
    glDisableVertexAttribArray(kColorAttribute);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    // Clears cover the whole framebuffer.
    glDisable(GL_SCISSOR_TEST);
}

} // namespace engine
