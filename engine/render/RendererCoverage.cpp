#include "engine/render/Renderer.h"

#include "engine/render/Coverage.h"

#include <algorithm>

// Which pixels a list's commands reach: the cover that hides all below it, and the fill counted.
namespace engine {

uint32_t Renderer::topmostCover(const Pass& pass) const {
    const PixelBox whole{0, 0, pass.points.width, pass.points.height};
    for (size_t i = pass.commands.size(); i-- > 0;) {
        const Command& c = pass.commands[i];
        // A picture whose pixels never came draws nothing and so hides nothing.
        if (c.blended() || c.mask != ColorMask{} || !c.texture->glName())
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

void Renderer::countFill(const Pass& pass) {
    for (const Batch& b : batches_) {
        // A command is filled as its batch is drawn: an opaque picture among translucent ones blends.
        double& filled = b.blended() ? fillStats_.blendedPixels : fillStats_.opaquePixels;
        for (uint32_t ci = b.firstCommand; ci != kNoCommand; ci = nextCommand_[ci])
            filled += filledArea(pass, pass.commands[ci]);
    }
}

double Renderer::filledArea(const Pass& pass, const Command& c) {
    const float kx = pass.points.width > 0 ? static_cast<float>(pass.width) / pass.points.width : 1;
    const float ky = pass.points.height > 0 ? static_cast<float>(pass.height) / pass.points.height : 1;
    PixelBox box{0, 0, static_cast<float>(pass.width), static_cast<float>(pass.height)};
    if (c.clip) {
        const ClipBox& clip = pass.clips[c.clip - 1];
        box = {std::max(box.minX, static_cast<float>(clip.x)), std::max(box.minY, static_cast<float>(clip.y)),
               std::min(box.maxX, static_cast<float>(clip.x + clip.width)),
               std::min(box.maxY, static_cast<float>(clip.y + clip.height))};
        if (box.minX >= box.maxX || box.minY >= box.maxY)
            return 0;
    }
    return coveredArea({pass.vertices.data() + c.firstVertex, c.vertexCount},
                       {pass.indices.data() + c.firstIndex, c.indexCount}, kx, ky, box);
}

} // namespace engine
