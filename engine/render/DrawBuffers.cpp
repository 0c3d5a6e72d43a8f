/*
 * Feeds each list through the next pair of buffers in a ring, plus one fixed index buffer for
 * quads. create() comes first; then for each list upload() fills a pair, and bindIndices() picks
 * between its mesh indices and the quads' before a draw.
 */
#include "engine/render/DrawBuffers.h"

#include <GLES2/gl2.h>

#include <vector>

namespace engine {

void DrawBuffers::create() {
    for (size_t i = 0; i < kRing; ++i) {
        glGenBuffers(1, &vertices_[i].name);
        glGenBuffers(1, &indices_[i].name);
    }
    std::vector<uint16_t> quads = quadIndices(kMaxQuads);
    glGenBuffers(1, &quadIndices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(uint16_t)),
                 quads.data(), GL_STATIC_DRAW);
}

void DrawBuffers::destroy() {
    for (size_t i = 0; i < kRing; ++i) {
        glDeleteBuffers(1, &vertices_[i].name);
        glDeleteBuffers(1, &indices_[i].name);
        // Capacity goes back to 0 with the name, so that after another create() the first write
        // allocates storage instead of updating a buffer that has none.
        vertices_[i] = indices_[i] = {};
    }
    glDeleteBuffers(1, &quadIndices_);
    quadIndices_ = boundIndices_ = 0;
}

void DrawBuffers::write(unsigned target, Buffer& buffer, const void* data, size_t bytes) {
    // Bound even when there is nothing to write, so upload() leaves the vertex buffer bound.
    glBindBuffer(target, buffer.name);
    // Storage only grows; a smaller list overwrites the start and leaves old bytes after it.
    if (bytes > buffer.capacity) {
        buffer.capacity = bytes;
        glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    } else if (bytes > 0) {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }
}

void DrawBuffers::upload(std::span<const Vertex> vertices, std::span<const uint16_t> indices) {
    const size_t slot = next_;
    next_ = (next_ + 1) % kRing;
    write(GL_ARRAY_BUFFER, vertices_[slot], vertices.data(), vertices.size_bytes());
    listIndices_ = indices_[slot].name;
    if (!indices.empty())
        write(GL_ELEMENT_ARRAY_BUFFER, indices_[slot], indices.data(), indices.size_bytes());
    // Others may bind index buffers between lists: the first batch binds its own.
    boundIndices_ = 0;
}

void DrawBuffers::bindIndices(bool quads) {
    const unsigned wanted = quads ? quadIndices_ : listIndices_;
    if (wanted != boundIndices_) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, wanted);
        boundIndices_ = wanted;
    }
}

} // namespace engine
