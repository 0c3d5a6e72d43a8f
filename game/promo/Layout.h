#pragma once

#include "game/app/DesignSpace.h"

#include <memory>

namespace engine {
class Sprite;
}

// What the two cross-promotion pop-ups lay out by.
namespace promo {

// deviceOrientation is 1.
bool isLandscape();

// The design space of the orientation: 768 x 1024 in portrait and 1024 x 768 in landscape, so
// that the landscape pictures and places land in the middle of a landscape screen.
DesignSpace designSpace();

// A full-screen picture over the whole visible screen at its centre, whatever the orientation
// (the dimmer, the connecting cover).
std::shared_ptr<engine::Sprite> screenCover(const char* picture, int opacity);

} // namespace promo
