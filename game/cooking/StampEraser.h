#pragma once

namespace engine {
class RenderTarget;
class Sprite;
} // namespace engine

// One erase of a render target by a stamp: wherever the stamp's picture is opaque the target's
// alpha drops, so what lies beneath it shows through (rubbing an icing in, a bite out of the
// photograph). Each erase draws the stamp's own quad into the target and nothing else, so a
// finger that moves costs the stamp's pixels a move, never a copy of the target.
struct StampEraser {
    // Gives the stamp the erasing blend and the alpha-only colour mask, and hides it: it is never
    // drawn on the screen (nobody would see it there, and it would cost a draw every frame).
    static void prepare(engine::Sprite& stamp);
    // Cuts the stamp, where it stands in its own tree, out of `target` at once, hidden or not.
    static void erase(engine::RenderTarget& target, engine::Sprite& stamp);
};
