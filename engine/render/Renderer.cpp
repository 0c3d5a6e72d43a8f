#include "engine/render/Renderer.h"

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/Coverage.h"
#include "engine/render/GlContext.h"
#include "engine/render/TextureCache.h"
#include "engine/system/Log.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace engine {
namespace {

constexpr const char* kTag = "Renderer";
constexpr uint32_t kMaxBatchVertices = 65536;
static_assert(DrawBuffers::kMaxQuads * 4 == kMaxBatchVertices,
              "a batch of quads draws from the quads' indices");
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
// How far a command looks back for a batch of its state: batches passed over, and box tests
// against the commands of those whose whole box it overlaps.
constexpr size_t kBatchLookBack = 64;
constexpr int kOverlapTests = 256;

Renderer* activeRenderer = nullptr;

// Solid layers are the white texture tinted.
void fillLayer(Renderer& renderer, const Node& node, const Affine& world, float opacity) {
    const Texture& white = *TextureCache::get().white();
    Size s = node.contentSize();
    Quad quad = Quad::make(world, {0, 0, s.width, s.height}, {0.5f, 0.5f}, {0.5f, 0.5f},
                           vertexColor(node.color(), opacity, true));
    renderer.submitQuad(node.globalZOrder(), white, quad);
}

// An opaque picture laid over the destination at full opacity replaces it: drawn unblended, the
// rasteriser does less and may skip what it covers.
bool unblended(const Texture& texture, BlendFunc blend, std::span<const Vertex> vertices) {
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

void Renderer::Bounds::add(const Bounds& o) {
    minX = std::min(minX, o.minX);
    minY = std::min(minY, o.minY);
    maxX = std::max(maxX, o.maxX);
    maxY = std::max(maxY, o.maxY);
}

Renderer::Renderer() : generation_(glContextGeneration()) {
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

Renderer* Renderer::active() {
    return activeRenderer;
}

void Renderer::setViewport(int widthPx, int heightPx, Size points, int originX, int originY) {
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
    drawCalls_ = 0;
    quads_ = 0;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    screenFramebuffer_ = static_cast<unsigned>(bound);
    Size points = points_.width > 0 && points_.height > 0
                      ? points_
                      : Size(static_cast<float>(viewportWidth_), static_cast<float>(viewportHeight_));
    pushPass(this, screenFramebuffer_, viewportWidth_, viewportHeight_, points);
    Pass& screen = passes_[depth_ - 1];
    screen.x = viewportX_;
    screen.y = viewportY_;
    screen.clearPending = true;
    screen.clearColor = {0, 0, 0, 1};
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
        log(kTag, "a render target was left begun at the end of the frame");
        popPass(passes_[depth_ - 1].owner);
    }
    execute(*screen);
    takeCaptures();
    --depth_;
}

void Renderer::submitQuad(float globalZ, const Texture& texture, const Quad& quad, BlendFunc blend,
                          ColorMask mask) {
    if (depth_ == 0 || texture.empty())
        return;
    Pass& pass = passes_[depth_ - 1];
    const auto first = static_cast<uint32_t>(pass.vertices.size());
    pass.commands.push_back({globalZ, static_cast<uint32_t>(pass.commands.size()), &texture, texture.sheet(),
                             blend, unblended(texture, blend, quad.v), white(quad.v), true, mask,
                             openClip(pass), first, 4, static_cast<uint32_t>(pass.indices.size()), 6});
    pass.vertices.insert(pass.vertices.end(), std::begin(quad.v), std::end(quad.v));
    texture.mapToSheet(std::span<Vertex>(pass.vertices).subspan(first));
    pass.indices.insert(pass.indices.end(), std::begin(kQuadIndices), std::end(kQuadIndices));
    ++quads_;
}

void Renderer::submitTriangles(float globalZ, const Texture& texture, std::span<const Vertex> vertices,
                               std::span<const uint16_t> indices, BlendFunc blend, ColorMask mask) {
    if (depth_ == 0 || texture.empty() || vertices.empty() || indices.size() < 3)
        return;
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
    int x0 = static_cast<int>(std::lround(box.minX() * kx)),
        x1 = static_cast<int>(std::lround(box.maxX() * kx));
    int y0 = static_cast<int>(std::lround(box.minY() * ky)),
        y1 = static_cast<int>(std::lround(box.maxY() * ky));
    if (uint32_t outer = openClip(pass)) {
        const ClipBox& o = pass.clips[outer - 1];
        x0 = std::max(x0, o.x), y0 = std::max(y0, o.y);
        x1 = std::min(x1, o.x + o.width), y1 = std::min(y1, o.y + o.height);
    }
    pass.clips.push_back({x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)});
    pass.clipStack.push_back(static_cast<uint32_t>(pass.clips.size()));
}

void Renderer::popClip() {
    if (depth_ > 0 && !passes_[depth_ - 1].clipStack.empty())
        passes_[depth_ - 1].clipStack.pop_back();
}

uint32_t Renderer::openClip(const Pass& pass) {
    return pass.clipStack.empty() ? 0 : pass.clipStack.back();
}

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
    execute(pass);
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
    pass->clearPending = true;
    pass->clearColor = color;
    return true;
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

void Renderer::execute(Pass& pass) {
    auto before = [](const Command& a, const Command& b) {
        return a.z < b.z || (a.z == b.z && a.seq < b.seq);
    };
    // The sequence number makes the order total, so this sort keeps equal z in submission order.
    if (!std::is_sorted(pass.commands.begin(), pass.commands.end(), before))
        std::sort(pass.commands.begin(), pass.commands.end(), before);
    const uint32_t cover = valid() ? topmostCover(pass) : kNoCommand;
    const uint32_t first = cover == kNoCommand ? 0 : cover;

    glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);
    glViewport(pass.x, pass.y, pass.width, pass.height);
    if (pass.clearPending && (cover == kNoCommand || !pass.fillsFramebuffer))
        clearNow(pass.clearColor, pass.owner == this, pass.width, pass.height);
    pass.clearPending = false;
    if (pass.commands.empty() || !valid())
        return;

    batches_.clear();
    nextCommand_.assign(pass.commands.size(), kNoCommand);
    commandBounds_.resize(pass.commands.size());
    for (uint32_t ci = first; ci < pass.commands.size(); ++ci) {
        const Command& c = pass.commands[ci];
        countFill(pass, c);
        const Vertex* v = pass.vertices.data() + c.firstVertex;
        Bounds box{v->x, v->y, v->x, v->y};
        for (uint32_t i = 1; i < c.vertexCount; ++i)
            box.add({v[i].x, v[i].y, v[i].x, v[i].y});
        commandBounds_[ci] = box;
        // Drawing this command before a command of b would change the pixels they share.
        int tests = 0;
        auto blocks = [&](const Batch& b) {
            if (!b.bounds.overlaps(box))
                return false;
            for (uint32_t m = b.firstCommand; m != kNoCommand; m = nextCommand_[m])
                if (++tests > kOverlapTests || commandBounds_[m].overlaps(box))
                    return true;
            return false;
        };
        Batch* join = nullptr;
        const size_t stop = batches_.size() > kBatchLookBack ? batches_.size() - kBatchLookBack : 0;
        for (size_t k = batches_.size(); k-- > stop;) {
            Batch& b = batches_[k];
            if (b.sheet == c.sheet && b.blend == c.blend && b.mask == c.mask && b.clip == c.clip &&
                b.vertexCount + c.vertexCount <= kMaxBatchVertices) {
                join = &b;
                break;
            }
            if (blocks(b))
                break;
        }
        if (!join) {
            batches_.push_back({c.sheet, c.blend, c.unblended, c.white, c.quad, c.mask, c.clip, 0,
                                c.vertexCount, 0, 0, ci, ci, box});
            continue;
        }
        nextCommand_[join->lastCommand] = ci;
        join->lastCommand = ci;
        join->vertexCount += c.vertexCount;
        join->unblended = join->unblended && c.unblended;
        join->white = join->white && c.white;
        join->quads = join->quads && c.quad;
        join->bounds.add(box);
    }

    batchVertices_.clear();
    batchIndices_.clear();
    for (Batch& b : batches_) {
        b.firstVertex = static_cast<uint32_t>(batchVertices_.size());
        // Batches of quads alone draw from the index buffer made once.
        b.firstIndex = b.quads ? 0 : static_cast<uint32_t>(batchIndices_.size());
        uint32_t base = 0;
        for (uint32_t ci = b.firstCommand; ci != kNoCommand; ci = nextCommand_[ci]) {
            const Command& c = pass.commands[ci];
            batchVertices_.insert(batchVertices_.end(), pass.vertices.begin() + c.firstVertex,
                                  pass.vertices.begin() + c.firstVertex + c.vertexCount);
            if (!b.quads)
                for (uint32_t i = 0; i < c.indexCount; ++i)
                    batchIndices_.push_back(static_cast<uint16_t>(pass.indices[c.firstIndex + i] + base));
            base += c.vertexCount;
        }
        b.indexCount =
            b.quads ? b.vertexCount / 4 * 6 : static_cast<uint32_t>(batchIndices_.size()) - b.firstIndex;
    }
    drawBatches(pass);
}

uint32_t Renderer::topmostCover(const Pass& pass) const {
    const PixelBox whole{0, 0, pass.points.width, pass.points.height};
    for (size_t i = pass.commands.size(); i-- > 0;) {
        const Command& c = pass.commands[i];
        // A picture whose pixels never came draws nothing and so hides nothing.
        if (!(c.unblended || c.blend == kBlendNone) || c.mask != ColorMask{} || !c.texture->glName())
            continue;
        if (c.clip) {
            const ClipBox& box = pass.clips[c.clip - 1];
            if (box.x > 0 || box.y > 0 || box.x + box.width < pass.width || box.y + box.height < pass.height)
                continue;
        }
        if (quadFillsBox({pass.vertices.data() + c.firstVertex, c.vertexCount},
                         {pass.indices.data() + c.firstIndex, c.indexCount}, whole))
            return static_cast<uint32_t>(i);
    }
    return kNoCommand;
}

void Renderer::countFill(const Pass& pass, const Command& c) {
    const float kx = pass.points.width > 0 ? static_cast<float>(pass.width) / pass.points.width : 1;
    const float ky = pass.points.height > 0 ? static_cast<float>(pass.height) / pass.points.height : 1;
    PixelBox box{0, 0, static_cast<float>(pass.width), static_cast<float>(pass.height)};
    if (c.clip) {
        const ClipBox& clip = pass.clips[c.clip - 1];
        box = {std::max(box.minX, static_cast<float>(clip.x)), std::max(box.minY, static_cast<float>(clip.y)),
               std::min(box.maxX, static_cast<float>(clip.x + clip.width)),
               std::min(box.maxY, static_cast<float>(clip.y + clip.height))};
        if (box.minX >= box.maxX || box.minY >= box.maxY)
            return;
    }
    const double area = coveredArea({pass.vertices.data() + c.firstVertex, c.vertexCount},
                                    {pass.indices.data() + c.firstIndex, c.indexCount}, kx, ky, box);
    (c.unblended || c.blend == kBlendNone ? fillStats_.opaquePixels : fillStats_.blendedPixels) += area;
}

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
        if (b.unblended || b.blend == kBlendNone) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(b.blend.src, b.blend.dst);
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
