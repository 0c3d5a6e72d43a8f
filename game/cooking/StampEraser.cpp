/*
 * Erases a target with a hidden stamp's quad, built from its world transform and opacity; a stamp
 * that yields no quad cuts nothing.
 */
#include "game/cooking/StampEraser.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"

using namespace engine;

void StampEraser::prepare(Sprite& stamp) {
    stamp.setVisible(false);
    if (stamp.texture())
        stamp.texture()->alphaPicture();
}

void StampEraser::erase(RenderTarget& target, const Sprite& stamp) {
    if (const std::optional<Quad> quad = stamp.quad(stamp.nodeToWorldTransform(), stamp.worldOpacity()))
        target.erase(*stamp.texture(), *quad);
}
