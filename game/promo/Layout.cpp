#include "game/promo/Layout.h"

#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "game/app/Globals.h"

#include <algorithm>

namespace promo {

bool isLandscape() {
    return deviceOrientation == kOrientationLandscape;
}

DesignSpace designSpace() {
    return DesignSpace::of(engine::Director::get().visibleSize(),
                           isLandscape() ? DesignSpace::kLandscape : DesignSpace::kPortrait);
}

std::shared_ptr<engine::Sprite> screenCover(const char* picture, int opacity) {
    const engine::Size visible = engine::Director::get().visibleSize();
    const engine::Vec2 origin = engine::Director::get().visibleOrigin();
    auto cover = engine::Sprite::create(picture);
    cover->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    // One factor both ways, the larger: the picture fills the screen and its writing keeps its
    // shape on a screen of the other orientation.
    const engine::Size size = cover->contentSize();
    if (size.width > 0 && size.height > 0)
        cover->setScale(std::max(visible.width / size.width, visible.height / size.height));
    cover->setOpacity(opacity);
    return cover;
}

} // namespace promo
