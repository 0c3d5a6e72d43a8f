/*
 * Builds the picture of step 2 and sends touches to the tool whose turn it is. The sprites are set
 * at their starting places, several of them hidden until they are needed, and the closing of the
 * first pop-up starts the flour task. A touch picks up the roller or the mold only when taskNumber
 * gives it the turn. From then on selectedTool decides whether moves go to roll or cut, and which
 * return runs when the finger lifts.
 */
#include "game/cooking/step2/Donut_Level2.h"

#include "engine/input/Touch.h"
#include "engine/nodes/GridNode.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/system/Log.h"
#include "game/cooking/Celebrations.h"
#include "game/cooking/step2/Layout.h"

using namespace engine;
using namespace step2;

std::shared_ptr<Scene> Donut_Level2::createScene() {
    return makeStepScene<Donut_Level2>();
}

Donut_Level2::Donut_Level2() : SceneFrame(2) {}

Sprite* Donut_Level2::addSprite(const char* picture, Vec2 design, float scale, int zOrder) {
    Sprite* sprite = addChild(Sprite::create(picture), zOrder);
    sprite->setPosition(screen(design));
    sprite->setScale(scale);
    return sprite;
}

void Donut_Level2::addBackground() {
    bg = addSprite("scene2_bg.png", kBackgroundPlace, 1);
    // Replaces the even scale given to addSprite, so that the picture stretches along each axis on
    // its own.
    bg->setScale(scaleX, scaleY);
    backDust = bg->addChild(ParticleSystem::create("backDustyParticles.plist"));
    backDust->setPosition(kBackDustPlace);
    backDust->setGlobalZOrder(1);
}

void Donut_Level2::addSprites() {
    doughArea = addSprite("detectDiff.png", kDoughPlace, 1, kProbeZOrder);
    doughArea->setScale(scaleX, scaleY);
    doughArea->setVisible(false);
    toolProbe = addSprite("detectSpr_img.png", kProbeStart, 1, kProbeZOrder);
    toolProbe->setScale(scaleX, scaleY);
    toolProbe->setVisible(false);
    handHint = addChild(Sprite::create("Indication_Hand.png"), kHandZOrder);
    handHint->setScale(scaleMin);
    handHint->setVisible(false);

    tableFloor = addSprite("scene2_table_floor.png", kTableFloorPlace, 0);
    // It starts with neither size nor opacity, so both have to be raised before it can be seen.
    tableFloor->setOpacity(0);

    bowlBack = addSprite("scene2_bowl_back.png", kBowlStart, kBowlScale * scaleMin);
    bowlFront = addSprite("scene2_bowl_front.png", kBowlStart, kBowlScale * scaleMin);
    // Behind the bowl's front, in front of its back: the dough sits inside the bowl.
    bowlDough = bowlFront->addChild(Sprite::create("scene2_bowl_ani9.png"), kInsideBowlZOrder);
    bowlDough->setPosition(cooking::centreOf(bowlFront));

    // The grid frames the flat sheet with room for the waves, not the whole screen: its picture
    // is drawn afresh every frame the dough ripples.
    doughGrid = addChild(GridNode::create());
    const Size area{kRippleArea.width * scaleMin, kRippleArea.height * scaleMin};
    doughGrid->setContentSize(area);
    // Places the grid by its corner. An area of 400 by 300 around (500, 400) starts at (300, 250),
    // and the dough at (200, 150) inside it is centred on (500, 400) again.
    doughGrid->setPosition(screen(kDoughPlace) - Vec2{area.width / 2, area.height / 2});
    dough = doughGrid->addChild(Sprite::create(kDoughPictures[0]));
    dough->setPosition(area.width / 2, area.height / 2);
    dough->setScale(scaleMin);
    dough->setVisible(false);

    flourSpoon = addSprite("scene2_flour_spoon.png", kSpoonStart, scaleMin);
    flourSpoonFill = flourSpoon->addChild(Sprite::create("scene2_flour_spoon1.png"));
    flourSpoonFill->setPosition(cooking::centreOf(flourSpoon));
    flourParticle = flourSpoon->addChild(ParticleSystem::create("pourFlour.plist"));
    // This place is in the spoon's own coordinates, so the flour falls from the same spot of the
    // spoon wherever it moves.
    flourParticle->setPosition(kFlourSpout);
    flourParticle->setScale(kFlourScale);
    flourParticle->setVisible(false);
    flourParticle->stopSystem();

    roller = addSprite("scene2_roller.png", kRollerStart, scaleMin);
    rollerTool = DraggableTool(roller, screen(kRollerHome), "");

    for (int i = 0; i < kShapes; ++i) {
        cutMarks[i] = addSprite(kMarkPicture, kShapePlaces[i], scaleMin);
        cutMarks[i]->setVisible(false);
    }
    for (int i = 0; i < kShapes; ++i) {
        // The areas use the same places as the marks, so index i means the same shape in both
        // arrays.
        cutAreas[i] = addSprite(kMarkPicture, kShapePlaces[i], kCutAreaScale * scaleMin);
        // Hiding does not take an area out of play: cut still tests the probe against it and reads
        // its tag.
        cutAreas[i]->setVisible(false);
        cutAreas[i]->setTag(kNotCut);
    }
    cutter = addSprite("scene2_mold1.png", kCutterStart, scaleMin);
    cutterTool = DraggableTool(cutter, screen(kCutterHome), "");
    // The probe follows the finger along with the mold and is what cut tests against the areas, so
    // the size of the mold's picture does not decide a cut.
    probe = DraggableTool(toolProbe, screen(kProbeStart), "");
}

void Donut_Level2::onPopUpClosed() {
    // Only the intro starts the step; later pop-ups (the menu's) just give touch back.
    if (isStarted)
        return;
    isStarted = true;
    DelayTask(kFlourTask);
}

// The ripple is looked up by its tag at each call instead of being kept in a field, so no pointer
// to a finished or replaced one can go stale.
Action* Donut_Level2::waveEffect() const {
    return doughGrid->getActionByTag(kRippleTag);
}

void Donut_Level2::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (touches.empty())
        return;
    const Vec2 point = touches.front()->location;
    if (rollerTool.contains(point) && taskNumber == kRollerTurn)
        pickUp(kRoller);
    if (cutterTool.contains(point) && taskNumber == kCutterTurn)
        pickUp(kCutter);
}

void Donut_Level2::onTouchesMoved(const std::vector<Touch*>& touches) {
    if (touches.empty())
        return;
    const Vec2 point = touches.front()->location;
    const Vec2 inBowl = bowlFront->convertToNodeSpace(point);
    const Vec2 inLayer = convertToNodeSpace(point);
    log(kLogTag, "Move: X= %f  and  Y=%f", inLayer.x, inLayer.y);
    log(kLogTag, "temploc loc: X= %f  and  Y=%f", inBowl.x, inBowl.y);
    if (selectedTool == kRoller)
        roll(point);
    else if (selectedTool == kCutter)
        cut(point);
}

// After a cut selectedTool is kToolDone, so neither return runs and the mold finishes the press
// that cutShape started; returnCutter would start a second move on it.
void Donut_Level2::onTouchesEnded(const std::vector<Touch*>& touches) {
    if (touches.empty())
        return;
    if (selectedTool == kRoller)
        returnRoller();
    else if (selectedTool == kCutter)
        returnCutter();
    selectedTool = kNoTool;
}
