#pragma once

#include "engine/render/Vertex.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

// The GL buffers the renderer draws from. Each list drawn (the frame, a render target) writes its
// vertices, and the indices of its meshes, into the next buffers of a small ring, rewriting them
// in place once they are large enough: a buffer is used again only lists later, when the GL is
// long done with it, and nothing is allocated per frame (a software GL would otherwise map and
// fault in fresh memory for every list). Quads draw from one index buffer made once.
// Needs a current GL context; main thread only.
class DrawBuffers {
public:
    // The most quads one draw call takes: their corners are counted by 16-bit indices.
    static constexpr size_t kMaxQuads = 16384;

    void create();
    // Deletes the GL buffers; only while their context lives.
    void destroy();

    // Writes one list's vertices and mesh indices into the next buffers of the ring and binds
    // the vertices'.
    void upload(std::span<const Vertex> vertices, std::span<const uint16_t> indices);
    // Binds the quads' index buffer (indices from 0, for kMaxQuads quads) or the list's.
    void bindIndices(bool quads);

private:
    // Lists drawn between two uses of one buffer.
    static constexpr size_t kRing = 8;
    struct Buffer {
        unsigned name = 0;
        size_t capacity = 0;
    };
    static void write(unsigned target, Buffer& buffer, const void* data, size_t bytes);

    Buffer vertices_[kRing], indices_[kRing];
    size_t next_ = 0;
    unsigned quadIndices_ = 0;
    // The last list's mesh indices, and what GL_ELEMENT_ARRAY_BUFFER has bound.
    unsigned listIndices_ = 0;
    unsigned boundIndices_ = 0;
};

} // namespace engine
