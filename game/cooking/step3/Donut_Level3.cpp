/*
 * Lays out the frying scene and keeps the state of each pooled donut in node tags, which the touch
 * and timeline code read and write through the accessors here. Background and sprites are built
 * first, and closing the pop-up then starts the hint. The accessors need the pool built and an
 * index from 0 to kPoolSize - 1.
 */
#include "game/cooking/step3/Donut_Level3.h"

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "game/cooking/step3/FryingTables.h"

using namespace engine;
using namespace frying;

std::shared_ptr<Scene> Donut_Level3::createScene() {
    return makeStepScene<Donut_Level3>();
}

Donut_Level3::Donut_Level3() : SceneFrame(3) {}

// ChangeTag writes the same tag from the frying timer, so this sees timed changes too.
DonutStage Donut_Level3::stageOf(int i) const {
    return static_cast<DonutStage>(donuts[i]->tag());
}

// Kept apart from the stage: a donut stays kFried while its stage moves from frying to ready.
FryMark Donut_Level3::markOf(int i) const {
    return static_cast<FryMark>(progressFrames[i]->tag());
}

void Donut_Level3::setStage(int i, DonutStage stage) {
    donuts[i]->setTag(static_cast<int>(stage));
}

void Donut_Level3::setMark(int i, FryMark mark) {
    progressFrames[i]->setTag(static_cast<int>(mark));
}

void Donut_Level3::addBackground() {
    bg = addChild(Sprite::create("scene2_bg.png"), 0);
    bg->setPosition(screen(kBgPlace));
    bg->setScale(scaleX, scaleY);
    bg->setGlobalZOrder(kFloorBand);
    // As a child of the background, the dust uses unscaled design points and stretches with it.
    auto* dust = bg->addChild(ParticleSystem::create("backDustyParticles.plist"));
    dust->setPosition(kBgPlace);
    dust->setGlobalZOrder(kDustBand);
}

void Donut_Level3::addSprites() {
    // Never drawn; plating tests a fried donut's box against this strip's box.
    plateStrip = addChild(Sprite::create("detect_Verticle.png"), kStripZOrder);
    plateStrip->setPosition(screen(kStripPlace));
    plateStrip->setScale(kStripStretch.x * scaleX, kStripStretch.y * scaleY);
    plateStrip->setVisible(false);
    plateStrip->setOpacity(kStripOpacity);

    handHint = addChild(Sprite::create("Indication_Hand.png"), kHandZOrder);
    handHint->setScale(scaleMin);
    handHint->setVisible(false);

    auto addFloor = [this](const char* picture, Vec2 place, float scale) {
        Sprite* sprite = addChild(Sprite::create(picture), 0);
        sprite->setPosition(uniform(place));
        sprite->setScale(scale);
        sprite->setGlobalZOrder(kFloorBand);
        return sprite;
    };
    fryer = addFloor("fry_machine.png", kFryerPlace, scaleMin);
    // A hidden copy at 35% size, so a raw donut must reach the fryer's middle to drop in.
    fryerArea = addFloor("fry_machine.png", kFryerPlace, kFryerAreaScale * scaleMin);
    fryerArea->setVisible(false);
    fryerArea->setTag(0);
    leftPlate = addFloor("plate_1.png", kLeftPlatePlace, scaleMin);
    rightPlate = addFloor("plate_2.png", kRightPlatePlace, scaleMin);

    // Both place lists must be filled before the pool and the plated donuts are added, as those
    // copy their positions from them.
    for (size_t k = 0; k < leftPlaces.size(); ++k)
        leftPlaces[k] = uniform(kLeftPoints[k]);
    for (size_t k = 0; k < rightPlaces.size(); ++k)
        rightPlaces[k] = uniform(kRightX, kRightHeights[k]);

    addDonutPool();
    addPlatedDonuts();
}

void Donut_Level3::onPopUpClosed() {
    // Later closings must not bring the hint back.
    if (isStarted)
        return;
    isStarted = true;
    // The hand, upside down, bobs over the top raw donut.
    ArrowMove(handHint, uniform(kHandPlace), kHandAngle, kHandBobs);
}
