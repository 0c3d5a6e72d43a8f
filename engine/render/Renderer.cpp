/*
 * Records what nodes submit as commands, vertices and indices, and has them drawn only when their
 * list closes. beginFrame() opens the screen's pass, begun render targets stack theirs above it,
 * and submissions and clips go to the topmost. endFrame() closes what was left above the screen's
 * pass, draws that pass and takes it off the stack. Groups drawn whole and textures asked for
 * ahead spend one upload budget, topped up at each beginFrame().
 */
#include "engine/render/Renderer.h"

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/GlContext.h"
#include "engine/render/TextureCache.h"
#include "engine/system/Log.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

// The renderer's life, its viewport, the frame, and what nodes submit into the open list. How a
// list is batched and drawn: RendererBatching.cpp, RendererDraw.cpp; render targets' lists:
// RendererPasses.cpp; covers and fill: RendererCoverage.cpp.
namespace engine {
namespace {

constexpr const char* kTag = "Renderer";
// Two triangles that share the edge between corners 1 and 2.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

Renderer* activeRenderer = nullptr;

// Solid layers are the white texture tinted.
void fillLayer(Renderer& renderer, const Node& node, const Affine& world, float opacity) {
    const Texture& white = *TextureCache::get().white();
    Size s = node.contentSize();
    // Both texture corners are the same point, the middle of the white picture, so each pixel
    // samples there however large the layer is.
    Quad quad = Quad::make(world, {0, 0, s.width, s.height}, {0.5f, 0.5f}, {0.5f, 0.5f},
                           vertexColor(node.color(), opacity, true));
    renderer.submitQuad(node.globalZOrder(), white, quad);
}

// An opaque picture laid over the destination at full opacity replaces it: drawn unblended, the
// rasteriser does less and may skip what it covers.
bool unblended(const Texture& texture, BlendFunc blend, std::span<const Vertex> vertices) {
    // At source alpha 1 both of these blends come to the source plus nothing of the destination.
    // Other functions may still need what lies below, and one corner at alpha 254 is enough to
    // keep blending on.
    if (!texture.opaque() || (blend != kBlendPremultiplied && blend != kBlendStraight))
        return false;
    return std::all_of(vertices.begin(), vertices.end(), [](const Vertex& v) { return v.color.a == 255; });
}

// The picture times this colour is the picture itself.
bool white(std::span<const Vertex> vertices) {
    return std::all_of(vertices.begin(), vertices.end(),
                       [](const Vertex& v) { return v.color == VertexColor{}; });
}

} // namespace

// Needs a current context, as the steps below call the GL. The viewport found there serves until
// setViewport() is called, and the newest renderer takes over as the active one.
Renderer::Renderer() : generation_(glContextGeneration()) {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    waitsForTargets_ = name && waitsForTargets(name);
    programs_ = SpritePrograms::build();
    buffers_.create();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    viewportWidth_ = viewport[2];
    viewportHeight_ = viewport[3];
    activeRenderer = this;
    LayerColor::setFillFunction(fillLayer);
}

Renderer::~Renderer() {
    // A newer renderer may already have taken over, as when one is made before the old one goes;
    // its registration must then stay.
    if (activeRenderer == this) {
        activeRenderer = nullptr;
        LayerColor::setFillFunction(nullptr);
    }
    // The names of a lost context may already belong to something of the new one.
    if (generation_ != glContextGeneration())
        return;
    buffers_.destroy();
    programs_.destroy();
}

bool Renderer::waitsForTargets(std::string_view glRenderer) {
    // Searched for anywhere in the string, because drivers put version details around the name.
    return glRenderer.find("llvmpipe") != std::string_view::npos ||
           glRenderer.find("softpipe") != std::string_view::npos;
}

Renderer* Renderer::active() {
    return activeRenderer;
}

void Renderer::setViewport(int widthPx, int heightPx, Size points, int originX, int originY) {
    // These values reach a list only through beginFrame(), which copies them into the screen's
    // pass; a change in mid-frame waits for the next one.
    viewportWidth_ = std::max(widthPx, 0);
    viewportHeight_ = std::max(heightPx, 0);
    viewportX_ = std::max(originX, 0);
    viewportY_ = std::max(originY, 0);
    points_ = points;
}

void Renderer::setSurfaceSize(int widthPx, int heightPx) {
    surfaceWidth_ = std::max(widthPx, 0);
    surfaceHeight_ = std::max(heightPx, 0);
}

void Renderer::drawScene(Scene& scene) {
    beginFrame();
    scene.visit(*this, Affine{}, 1.0f);
    endFrame();
}

void Renderer::beginFrame() {
    // Sends off the writes made into targets since the last screen list, so the GL works on them
    // while the scene is walked.
    if (targetWritten_ && waitsForTargets_)
        glFlush();
    drawCalls_ = 0;
    quads_ = 0;
    wholeDepth_ = 0;
    // Debt carries over but savings do not. With 2 MiB a frame, a balance of -3 MiB becomes -1 now
    // and 1 at the next frame, while an untouched 2 MiB stays at 2.
    wholeBytesLeft_ = std::min(wholeBytesLeft_ + kWholeUploadBytesPerFrame, kWholeUploadBytesPerFrame);
    wholeLeftOut_ = 0;
    // Runs after the top-up and before any node is visited, so textures asked for ahead get the
    // first share.
    writeAhead();
    GLint bound = 0;
    // Asked anew each frame, since the platform may bind another framebuffer between frames.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    screenFramebuffer_ = static_cast<unsigned>(bound);
    Size points = points_.width > 0 && points_.height > 0
                      ? points_
                      : Size(static_cast<float>(viewportWidth_), static_cast<float>(viewportHeight_));
    pushPass(this, screenFramebuffer_, viewportWidth_, viewportHeight_, points);
    // Taken after pushPass(), which may grow passes_ and move its elements.
    Pass& screen = passes_[depth_ - 1];
    screen.x = viewportX_;
    screen.y = viewportY_;
    screen.clearPending = true;
    screen.clearColor = {0, 0, 0, 1};
    // With no surface size set, the framebuffer is taken to end at the viewport's far corner. An
    // 800 x 600 viewport at (100, 0) in a 1000 x 600 surface does not fill it, so a cover cannot
    // stand in for the clear.
    const int surfaceWidth = surfaceWidth_ > 0 ? surfaceWidth_ : viewportX_ + viewportWidth_;
    const int surfaceHeight = surfaceHeight_ > 0 ? surfaceHeight_ : viewportY_ + viewportHeight_;
    screen.fillsFramebuffer = viewportX_ == 0 && viewportY_ == 0 && surfaceWidth == viewportWidth_ &&
                              surfaceHeight == viewportHeight_;
}

void Renderer::endFrame() {
    Pass* screen = openPass(this);
    if (!screen) {
        log(kTag, "endFrame without beginFrame");
        return;
    }
    // A render target begun during the frame and never ended is closed here, so the frame's
    // own list is the one drawn to the screen.
    while (&passes_[depth_ - 1] != screen) {
        // Each pass is popped in its own owner's name, from the top down, because popPass() tells
        // mismatched calls apart by owner.
        log(kTag, "a render target was left begun at the end of the frame");
        popPass(passes_[depth_ - 1].owner);
    }
    // Comes after the loop, since closing a target there writes into it too, and before execute(),
    // while nothing of the screen's list is queued.
    if (targetWritten_ && waitsForTargets_)
        glFinish();
    targetWritten_ = false;
    execute(*screen);
    takeCaptures();
    // Only the count drops: the pass stays in passes_, so its vectors keep their storage for the
    // next frame.
    --depth_;
}

void Renderer::submitQuad(float globalZ, const Texture& texture, const Quad& quad, BlendFunc blend,
                          ColorMask mask) {
    if (depth_ == 0 || texture.empty())
        return;
    Pass& pass = passes_[depth_ - 1];
    // Indices are stored relative to the command's own first vertex, not to the list. A third quad
    // has firstVertex 8 and still the indices 0 to 3, so whoever draws it must add the offset.
    const auto first = static_cast<uint32_t>(pass.vertices.size());
    // The command holds a plain pointer, so the texture must outlive the drawing of this list. The
    // sequence number is the command's place in the list, which settles the order among equal z,
    // and the clip is the one open now.
    pass.commands.push_back({globalZ, static_cast<uint32_t>(pass.commands.size()), &texture, texture.sheet(),
                             blend, unblended(texture, blend, quad.v), white(quad.v), true, mask,
                             openClip(pass), first, 4, static_cast<uint32_t>(pass.indices.size()), 6});
    pass.vertices.insert(pass.vertices.end(), std::begin(quad.v), std::end(quad.v));
    // Works on the list's copy, so the caller's quad is unchanged, and only from `first` on, so
    // earlier vertices are not mapped twice.
    texture.mapToSheet(std::span<Vertex>(pass.vertices).subspan(first));
    pass.indices.insert(pass.indices.end(), std::begin(kQuadIndices), std::end(kQuadIndices));
    ++quads_;
}

void Renderer::submitTriangles(float globalZ, const Texture& texture, std::span<const Vertex> vertices,
                               std::span<const uint16_t> indices, BlendFunc blend, ColorMask mask) {
    if (depth_ == 0 || texture.empty() || vertices.empty() || indices.size() < 3)
        return;
    // Checked here because the indices are later used as they stand. 65536 vertices make 65535 the
    // highest index, the largest 16 bits hold. The test above has already ruled out an empty span,
    // which max_element could not be dereferenced for.
    if (vertices.size() > kMaxBatchVertices || indices.size() % 3 != 0 ||
        *std::max_element(indices.begin(), indices.end()) >= vertices.size()) {
        log(kTag, "mesh dropped: %zu vertices, %zu indices out of range or not whole triangles",
            vertices.size(), indices.size());
        return;
    }
    Pass& pass = passes_[depth_ - 1];
    const auto first = static_cast<uint32_t>(pass.vertices.size());
    pass.commands.push_back({globalZ, static_cast<uint32_t>(pass.commands.size()), &texture, texture.sheet(),
                             blend, unblended(texture, blend, vertices), white(vertices), false, mask,
                             openClip(pass), first, static_cast<uint32_t>(vertices.size()),
                             static_cast<uint32_t>(pass.indices.size()),
                             static_cast<uint32_t>(indices.size())});
    pass.vertices.insert(pass.vertices.end(), vertices.begin(), vertices.end());
    texture.mapToSheet(std::span<Vertex>(pass.vertices).subspan(first));
    pass.indices.insert(pass.indices.end(), indices.begin(), indices.end());
}

void Renderer::pushClip(const Rect& box) {
    if (depth_ == 0)
        return;
    Pass& pass = passes_[depth_ - 1];
    const float kx = pass.points.width > 0 ? static_cast<float>(pass.width) / pass.points.width : 1;
    const float ky = pass.points.height > 0 ? static_cast<float>(pass.height) / pass.points.height : 1;
    // The edges are rounded, not the size, so boxes that share an edge in points share it in
    // pixels. At 1.5 pixels a point, 11 to 21 gives 16.5 and 31.5, rounded to 17 and 32: 15 pixels
    // wide.
    int x0 = static_cast<int>(std::lround(box.minX() * kx)),
        x1 = static_cast<int>(std::lround(box.maxX() * kx));
    int y0 = static_cast<int>(std::lround(box.minY() * ky)),
        y1 = static_cast<int>(std::lround(box.maxY() * ky));
    // The outer box was itself cut to those around it when pushed, so one intersection is enough.
    if (uint32_t outer = openClip(pass)) {
        const ClipBox& o = pass.clips[outer - 1];
        x0 = std::max(x0, o.x), y0 = std::max(y0, o.y);
        x1 = std::min(x1, o.x + o.width), y1 = std::min(y1, o.y + o.height);
    }
    // Boxes that do not meet end up with the right edge left of the left one: 150 to 200 within 0
    // to 100 gives 100 - 150, held at 0, since a scissor takes no negative size.
    pass.clips.push_back({x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)});
    pass.clipStack.push_back(static_cast<uint32_t>(pass.clips.size()));
}

void Renderer::popClip() {
    // Only the stack shrinks. The box stays in clips, because commands already submitted refer to
    // it by number. A pop too many does nothing.
    if (depth_ > 0 && !passes_[depth_ - 1].clipStack.empty())
        passes_[depth_ - 1].clipStack.pop_back();
}

void Renderer::beginWhole() {
    if (wholeDepth_++ > 0)
        return;
    // The mark stays at depth 0 when no list is open, which makes endWhole() return false.
    whole_ = {};
    if (depth_ == 0)
        return;
    const Pass& pass = passes_[depth_ - 1];
    whole_ = {depth_, pass.commands.size(), pass.vertices.size(), pass.indices.size()};
}

bool Renderer::endWhole(bool atOnce) {
    // The order of the tests matters: the count drops only when above 0, and an inner call stops
    // right after lowering it. A group that ends in another list than it began in is left as it
    // is.
    if (wholeDepth_ == 0 || --wholeDepth_ > 0 || whole_.depth == 0 || whole_.depth != depth_)
        return false;
    Pass& pass = passes_[depth_ - 1];
    const size_t first = whole_.commands;
    bool ready = true;
    // Goes on after a picture has to wait, so that the others use what budget there is. With 2 MiB
    // left and pictures of 1.5, 1 and 0.5 MiB, the first two go and leave -0.5; the third waits,
    // and the next frame's 1.5 lets it in.
    for (size_t i = first; i < pass.commands.size(); ++i) {
        const Texture& texture = *pass.commands[i].texture;
        const size_t bytes = texture.pendingUploadBytes();
        if (bytes == 0)
            continue;
        if (!atOnce && (!texture.pixelsReady() || wholeBytesLeft_ <= 0)) {
            ready = false;
            continue;
        }
        // Called for its upload, not for the name; the bytes were read beforehand, while they were
        // still pending.
        texture.glName();
        wholeBytesLeft_ -= static_cast<std::ptrdiff_t>(bytes);
    }
    if (ready)
        return pass.commands.size() > first;
    ++wholeLeftOut_;
    // Cuts the list back to the mark, so nothing of the group is drawn. Pictures already uploaded
    // stay so, and the group needs less next time.
    pass.commands.resize(first);
    pass.vertices.resize(whole_.vertices);
    pass.indices.resize(whole_.indices);
    return false;
}

void Renderer::uploadAhead(const std::shared_ptr<Texture>& texture) {
    // Held weakly, so that waiting in line does not keep a texture alive.
    if (texture && texture->pendingUploadBytes() > 0)
        ahead_.push_back(texture);
}

void Renderer::writeAhead() {
    // True drops the entry, false keeps it for a later frame. A texture that went in by another
    // way, such as being drawn, has nothing pending and leaves the line without cost.
    std::erase_if(ahead_, [this](const std::weak_ptr<Texture>& held) {
        const std::shared_ptr<Texture> texture = held.lock();
        if (!texture || texture->pendingUploadBytes() == 0)
            return true;
        if (!texture->pixelsReady() || wholeBytesLeft_ <= 0)
            return false;
        wholeBytesLeft_ -= static_cast<std::ptrdiff_t>(texture->pendingUploadBytes());
        texture->glName();
        return true;
    });
}

uint32_t Renderer::openClip(const Pass& pass) {
    return pass.clipStack.empty() ? 0 : pass.clipStack.back();
}

} // namespace engine
