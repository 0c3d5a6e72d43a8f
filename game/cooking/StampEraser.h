#pragma once

namespace engine {
class RenderTarget;
class Sprite;
} // namespace engine

// One erase of a render target by a stamp: wherever the stamp's picture is opaque the target's
// alpha drops, so what lies beneath it shows through (rubbing an icing in, a bite out of the
// photograph). The stamp's alpha is cut out of the target's pixels on the CPU and only the rows
// it touched are uploaded (RenderTarget::erase), so a finger that moves every frame costs the
// stamp's pixels, never a copy of the target nor a GL pass into it.
struct StampEraser {
    // Hides the stamp, which is never drawn on the screen (nobody would see it there, and it
    // would cost a draw every frame), and takes its alpha now, while the step is built, rather
    // than at the first move.
    static void prepare(engine::Sprite& stamp);
    // Cuts the stamp, where it stands in its own tree, out of `target` at once.
    static void erase(engine::RenderTarget& target, const engine::Sprite& stamp);
};
