/*
 * Turns touches on the donut into a bite, a dragged cream piece, a new topping or a rub of the
 * brush that erases the reveal texture. Each handler first calls readTouch, which stores the first
 * finger's point in the layer's space and in the donut's, and the later steps work from those two
 * points. The tag of nextButton decides the phase, and currentCategory decides what a tap or a rub
 * does. A drag lasts as long as dragIndex is not negative.
 */
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/cooking/StampEraser.h"
#include "game/cooking/step4/Donut_Level4.h"

#include <cstdio>

using namespace engine;
using namespace decorating;

namespace {

constexpr const char* kTag = "Donut_Level4";
// A topping springs up from nothing, turned at random.
constexpr float kPieceScale = 0.55f, kSprinkleScale = 0.6f;
constexpr double kPieceGrows = 0.35;
constexpr int kFullTurn = 360;
constexpr int kToppingZ = 11;
// Input waits this long after a topping, so one tap places one piece.
constexpr float kInputBack = 0.1f;

// The categories whose choice a tap on the ring places: its picture, size and chosen number.
struct ToppingRow {
    int category;
    const char* picture;
    float scale;
    // A pointer to member, not a value, so a tap reads the number chosen at that moment.
    int Donut_Level4::*choice;
};
constexpr ToppingRow kToppings[] = {
    {kCandy, kCandyPicture, kPieceScale, &Donut_Level4::candyIndex},
    {kFruit, kFruitPicture, kPieceScale, &Donut_Level4::fruitIndex},
    {kSprinkles, "screen6_sprinkles_thumb%d.png", kSprinkleScale, &Donut_Level4::sprinkleIndex},
};

const ToppingRow* toppingOf(int categoryTag) {
    for (const ToppingRow& row : kToppings)
        if (row.category == categoryTag)
            return &row;
    return nullptr;
}

} // namespace

void Donut_Level4::readTouch(const Touch& touch) {
    touchWorld = convertToNodeSpace(touch.location);
    touchOnDonut = donut->convertToNodeSpace(touchWorld);
}

bool Donut_Level4::onRing() const {
    for (Sprite* marker : placementMarkers)
        if (marker->boundingBox().containsPoint(touchWorld))
            return true;
    return false;
}

void Donut_Level4::onTouchesBegan(const std::vector<Touch*>& touches) {
    readTouch(*touches.front());
    // While eating, a touch only bites; neither a drag nor a topping may start.
    if (nextButton->tag() == kEating) {
        bite();
        return;
    }
    const bool inRing = onRing();
    for (size_t i = 0; i < creamPieces.size(); ++i) {
        if (creamPieces[i]->boundingBox().containsPoint(touchOnDonut)) {
            dragEnabled = true;
            dragIndex = static_cast<int>(i);
            break;
        }
    }
    if (nextButton->tag() == kDecorating && inRing && toppingOf(currentCategory))
        placeTopping();
}

void Donut_Level4::placeTopping() {
    // The category must have a row, because toppingOf gives null for the others; onTouchesBegan
    // tests this before the call.
    const ToppingRow& row = *toppingOf(currentCategory);
    const int number = this->*row.choice;
    TouchStatus(false);
    audio().playEffect("decoration_tap.mp3");
    handHint->setVisible(false);

    char picture[64];
    std::snprintf(picture, sizeof picture, row.picture, number);
    Sprite* piece = addChild(Sprite::create(picture), kToppingZ);
    piece->setPosition(touchWorld);
    piece->setScale(0);
    piece->setRotation(0);
    toppingPieces.push_back(piece);
    const float turn = static_cast<float>(random32() % kFullTurn);
    // The piece grows to the row's scale times scaleMin: a sprinkle with scaleMin 1.5 ends at 0.6
    // * 1.5 = 0.9. The turn is a whole number of degrees from 0 to 359.
    run(piece, together(scaleTo(kPieceGrows, row.scale * scaleMin), rotateTo(kPieceGrows, turn)));
    scheduleOnce([this](float) { TouchStatus(true); }, kInputBack, "toppingPlaced");
}

void Donut_Level4::onTouchesMoved(const std::vector<Touch*>& touches) {
    readTouch(*touches.front());
    if ((currentCategory == kIcing || currentCategory == kPattern) && nextButton->tag() != kEating) {
        // The brush must move before the erasing, which takes the brush itself as its stamp.
        brush->setPosition(touchWorld);
        drawTextureRendering();
        if (!soundVar && brush->boundingBox().intersectsRect(donut->boundingBox()))
            soapSound(1);
    }
    // Outside kCreamBounds the piece stays at its last point inside; the bounds and the piece's
    // position are both in the donut's space.
    if (dragEnabled && dragIndex >= 0 && kCreamBounds.containsPoint(touchOnDonut))
        creamPieces[static_cast<size_t>(dragIndex)]->setPosition(touchOnDonut);
}

void Donut_Level4::onTouchesEnded(const std::vector<Touch*>& touches) {
    readTouch(*touches.front());
    log(kTag, "nodeStick: X= %f  and  Y=%f", touchOnDonut.x, touchOnDonut.y);
    // Ends the drag, since onTouchesMoved needs an index of 0 or more.
    dragIndex = -1;
}

void Donut_Level4::drawTextureRendering() {
    if (revealCount > 0 && revealTexture)
        StampEraser::erase(*revealTexture, *brush);
}
