/*
 * Turns a pass into GL draws: sorts its commands by z, clears if needed, groups commands of equal
 * state into batches, and lays out vertices batch by batch. A batch stores only the first and last
 * command of a chain linked through nextCommand_. Fill counting, gathering and drawing walk that
 * chain, so batching has to run before them.
 */
#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>

// Putting a list's commands in drawing order and into batches (the rule: Renderer.h).
namespace engine {
namespace {

static_assert(DrawBuffers::kMaxQuads * 4 == Renderer::kMaxBatchVertices,
              "a batch of quads draws from the quads' indices");
// How far a command looks back for a batch of its state: batches passed over, and box tests
// against the commands of those whose whole box it overlaps.
constexpr size_t kBatchLookBack = 64;
constexpr int kOverlapTests = 256;

} // namespace

void Renderer::Bounds::add(const Bounds& o) {
    minX = std::min(minX, o.minX);
    minY = std::min(minY, o.minY);
    maxX = std::max(maxX, o.maxX);
    maxY = std::max(maxY, o.maxY);
}

void Renderer::execute(Pass& pass) {
    auto before = [](const Command& a, const Command& b) {
        return a.z < b.z || (a.z == b.z && a.seq < b.seq);
    };
    // The sequence number makes the order total, so this sort keeps equal z in submission order.
    if (!std::is_sorted(pass.commands.begin(), pass.commands.end(), before))
        std::sort(pass.commands.begin(), pass.commands.end(), before);
    // Found after the sort, since the result is an index into the sorted commands.
    const uint32_t cover = valid() ? topmostCover(pass) : kNoCommand;

    glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);
    glViewport(pass.x, pass.y, pass.width, pass.height);
    // A cover replaces the clear only if the pass spans its framebuffer; otherwise the pixels
    // outside it would keep their old content.
    if (pass.clearPending && (cover == kNoCommand || !pass.fillsFramebuffer))
        clearNow(pass.clearColor, pass.owner == this, pass.width, pass.height);
    pass.clearPending = false;
    if (pass.commands.empty() || !valid())
        return;

    batchCommands(pass, cover == kNoCommand ? 0 : cover);
    countFill(pass);
    gatherBatches(pass);
    drawBatches(pass);
}

void Renderer::batchCommands(const Pass& pass, uint32_t first) {
    batches_.clear();
    nextCommand_.assign(pass.commands.size(), kNoCommand);
    commandBounds_.resize(pass.commands.size());
    for (uint32_t ci = first; ci < pass.commands.size(); ++ci) {
        const Command& c = pass.commands[ci];
        const Vertex* v = pass.vertices.data() + c.firstVertex;
        // Starts from the first vertex, since a zero box would stretch to the origin; a command
        // therefore needs at least one vertex.
        Bounds box{v->x, v->y, v->x, v->y};
        for (uint32_t i = 1; i < c.vertexCount; ++i)
            box.add({v[i].x, v[i].y, v[i].x, v[i].y});
        commandBounds_[ci] = box;
        Batch* join = batchToJoin(c, box);
        if (!join) {
            batches_.push_back({c.sheet, c.blend, c.unblended, c.white, c.quad, c.mask, c.clip, 0,
                                c.vertexCount, 0, 0, ci, ci, box});
            continue;
        }
        nextCommand_[join->lastCommand] = ci;
        join->lastCommand = ci;
        join->vertexCount += c.vertexCount;
        // Each flag stays set only while it holds for all commands joined: one tinted quad among
        // white ones makes the whole batch read vertex colours.
        join->unblended = join->unblended && c.unblended;
        join->white = join->white && c.white;
        join->quads = join->quads && c.quad;
        join->bounds.add(box);
    }
}

// Searches from the newest batch back. Joining an older batch draws the command before the batches
// passed over, so the search ends at the first one whose commands it may overlap.
Renderer::Batch* Renderer::batchToJoin(const Command& c, const Bounds& box) {
    // Drawing this command before a command of b would change the pixels they share.
    int tests = 0;
    auto blocks = [&](const Batch& b) {
        if (!b.bounds.overlaps(box))
            return false;
        // The count runs on across batches for this command; past the limit an overlap is assumed,
        // which costs a batch but keeps the order.
        for (uint32_t m = b.firstCommand; m != kNoCommand; m = nextCommand_[m])
            if (++tests > kOverlapTests || commandBounds_[m].overlaps(box))
                return true;
        return false;
    };
    const size_t stop = batches_.size() > kBatchLookBack ? batches_.size() - kBatchLookBack : 0;
    for (size_t k = batches_.size(); k-- > stop;) {
        Batch& b = batches_[k];
        // Overlap with this batch itself does not matter, as the command is drawn after those
        // already in it. A full batch is passed over like any other.
        if (b.sheet == c.sheet && b.blend == c.blend && b.mask == c.mask && b.clip == c.clip &&
            b.vertexCount + c.vertexCount <= kMaxBatchVertices)
            return &b;
        if (blocks(b))
            return nullptr;
    }
    return nullptr;
}

void Renderer::gatherBatches(const Pass& pass) {
    batchVertices_.clear();
    batchIndices_.clear();
    for (Batch& b : batches_) {
        b.firstVertex = static_cast<uint32_t>(batchVertices_.size());
        // Batches of quads alone draw from the index buffer made once.
        b.firstIndex = b.quads ? 0 : static_cast<uint32_t>(batchIndices_.size());
        // Indices count from their command's first vertex, so they shift by the vertices before it
        // in the batch: after one quad, index 2 becomes 6.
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
        // Three quads have 12 vertices and so 18 indices.
        b.indexCount =
            b.quads ? b.vertexCount / 4 * 6 : static_cast<uint32_t>(batchIndices_.size()) - b.firstIndex;
    }
}

} // namespace engine
