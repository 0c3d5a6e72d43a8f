#include "game/cooking/StampEraser.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/RenderTarget.h"

using namespace engine;

void StampEraser::prepare(Sprite& stamp) {
    stamp.setBlendFunc(kBlendErase);
    stamp.setColorMask(kMaskAlphaOnly);
    stamp.setVisible(false);
}

void StampEraser::erase(RenderTarget& target, Sprite& stamp) {
    stamp.setVisible(true);
    target.begin();
    target.visit(stamp);
    target.end();
    stamp.setVisible(false);
}
