#include "game/cooking/StampEraser.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/RenderTarget.h"

using namespace engine;

void StampEraser::prepare(Sprite& stamp) {
    stamp.setBlendFunc(kBlendErase);
    stamp.setColorMask(kMaskAlphaOnly);
}

void StampEraser::erase(RenderTarget& target, Sprite& stamp) {
    target.begin();
    target.visit(stamp);
    target.end();
}
