#include "game/cooking/step1/Donut_Level1.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/GridNode.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "game/cooking/Celebrations.h"

using namespace engine;

namespace {

using Member = Sprite* Donut_Level1::*;

// An object added straight to the layer. Positions are screen points unless `uniform`.
struct LayerRow {
    Member member;
    const char* picture;
    Vec2 place;
    bool uniform = false;
    // Times scaleMin.
    float scale = 1;
    int zOrder = 10;
    bool visible = true;
    float rotation = 0;
};

constexpr float kButterPlateScale = 0.81f;
constexpr float kHandTurn = 210;

// Before the eggs, in the order they are made (a later one lies over an earlier one of equal z).
constexpr LayerRow kBeforeEggs[] = {
    {&Donut_Level1::bowlBack, "scene1_bowl_back.png", {208, 298}, false, 1, 1},
    {&Donut_Level1::bowlFront, "scene1_bowl_front.png", {208, 298}, false, 1, 5},
    {&Donut_Level1::sugarTray, "scene1_suger_back.png", {1367, 261}, false, 1, 10, false},
    {&Donut_Level1::eggPlate, "scene1_egg_plate.png", {1367, 261}, false, kButterPlateScale, 10, false},
};

// After the eggs. The drop zone's box is the target over the bowl; it is never seen, so it is
// never drawn either. Containers off-screen wait hidden (ToolEntry shows each as it comes in).
constexpr LayerRow kAfterEggs[] = {
    {&Donut_Level1::waterJug, "scene1_jug_shadow.png", {1369, 318}, false, 1, 10, false},
    {&Donut_Level1::flourBag, "scene1_flour1.png", {1368, 308}, false, 1, 0, false},
    {&Donut_Level1::saltJar, "scene1_salt1.png", {1359, 255}, false, 1, 10, false},
    {&Donut_Level1::milkJug, "scene1_milk_back.png", {1359, 270}, false, 1, 10, false},
    {&Donut_Level1::mixer, "scene1_mixer1.png", {1025, 527}, false, 1, 3, false},
    {&Donut_Level1::dropZone, "web_close.png", {324, 476}, true, 1, -10, false},
    {&Donut_Level1::pickHand, "Indication_Hand.png", {384, 842}, false, 1, 11, false, kHandTurn},
    {&Donut_Level1::bowlHand, "Indication_Hand.png", {208, 521}, false, 1, 10, false, kHandTurn},
};

// The eggs on their plate, indexed as heldEgg: off-screen, then at home on the plate.
struct EggRow {
    const char* picture;
    Vec2 offScreen;
    Vec2 home;
    float rotation;
};
constexpr EggRow kEggRows[] = {
    {},
    {"scene1_egg1_1.png", {1317, 265}, {549, 265}, -12},
    {"scene1_egg2_1.png", {1413, 252}, {645, 252}, 12},
};

// What waits inside the bowl, in local points of the bowl's back. Scale 0 grows when poured; it
// waits hidden as well, so that it costs no drawing before (its pour shows it).
struct InsideRow {
    Member member;
    const char* picture;
    Vec2 place;
    float scale = 0;
    bool visible = false;
    float rotation = 0;
};
constexpr InsideRow kDryInBowl[] = {
    {&Donut_Level1::bowlSugar, "scene1_suger.png", {125, 165}},
    {&Donut_Level1::bowlSoda, "scene1_soda.png", {258, 173}},
    {&Donut_Level1::bowlButter, "scene1_butter.png", {236, 217}, 1, false, -50},
};
constexpr const char* kEggCrack = "scne1_egg_ani1.png";
constexpr Vec2 kEggCrackPlaces[] = {{}, {152, 310}, {228, 316}};
constexpr InsideRow kWaterRow{&Donut_Level1::bowlWater, "scene1_bowl_water.png", {183, 180}};
constexpr InsideRow kFlourAndSalt[] = {
    {&Donut_Level1::bowlFlour, "scene1_bowl_flour.png", {189, 230}},
    {&Donut_Level1::bowlSalt, "scene1_jug_salt.png", {135, 206}},
};
constexpr InsideRow kMilkRow{&Donut_Level1::bowlMilk, "scene1_milk_bowl.png", {180, 210}};

// The emitters inside the containers, in the container's local points; hidden until they pour.
struct EmitterRow {
    ParticleSystem* Donut_Level1::*member;
    const char* file;
    Vec2 place;
    float rotation;
    float scaleX = 1, scaleY = 1;
};
constexpr EmitterRow kSugarEmitter{&Donut_Level1::sugarEmitter, "sugar.plist", {21, 124}, 50};
constexpr EmitterRow kSodaEmitter{&Donut_Level1::sodaEmitter, "sugar.plist", {36, 179}, 50};
constexpr EmitterRow kFlourEmitter{&Donut_Level1::flourEmitter, "pourFlour.plist", {58, 302}, 50};
constexpr EmitterRow kSaltEmitter{
    &Donut_Level1::saltEmitter, "sw_salt_d1.plist", {79, 225}, -180, 0.8f, 0.8f};
constexpr EmitterRow kMilkEmitter{&Donut_Level1::milkEmitter, "milk (2).plist", {0, 225}, 60, 1, 0.8f};

// The hand over the bowl bobs by this many points (times scaleY) every 0.7 s.
constexpr float kHandBob = 20;
constexpr double kHandBobTime = 0.7;

template <size_t N>
void addRows(Donut_Level1& step, const LayerRow (&rows)[N]) {
    for (const LayerRow& row : rows) {
        Sprite* sprite = step.addChild(Sprite::create(row.picture), row.zOrder);
        sprite->setPosition(row.uniform ? step.design.uniform(row.place) : step.design.screen(row.place));
        sprite->setScale(row.scale * step.scaleMin);
        sprite->setVisible(row.visible);
        sprite->setRotation(row.rotation);
        step.*row.member = sprite;
    }
}

} // namespace

void Donut_Level1::addBackground() {
    background = addChild(Sprite::create("scene1_bg.png"), 0);
    background->setPosition(screen(384, 512));
    background->setScale(scaleX, scaleY);
}

void Donut_Level1::addSprites() {
    addRows(*this, kBeforeEggs);
    addEggs();
    addRows(*this, kAfterEggs);
    addTools();
    addBowlContents();
    addContainerInsides();
    addHands();
}

void Donut_Level1::addEggs() {
    for (int i : {1, 2})
        eggHome[i] = screen(kEggRows[i].home);
    for (int i : {1, 2})
        eggs[i] = addChild(Sprite::create(kEggRows[i].picture), 10);
    for (int i : {1, 2}) {
        eggs[i]->setScale(scaleMin);
        eggs[i]->setPosition(screen(kEggRows[i].offScreen));
        eggs[i]->setRotation(kEggRows[i].rotation);
        eggs[i]->setVisible(false);
        eggTools_[i] = DraggableTool(eggs[i], eggHome[i], kEggRows[i].picture);
    }
}

void Donut_Level1::addTools() {
    // Where each container rests once it has come in, and its resting picture.
    tools_[kSugar] = DraggableTool(sugarTray, screen(599, 261), "scene1_suger_back.png");
    tools_[kSoda] = DraggableTool(sugarTray, screen(599, 261), "scene1_soda_back.png");
    tools_[kButter] = DraggableTool(eggPlate, screen(599, 261), "");
    tools_[kWater] = DraggableTool(waterJug, screen(601, 318), "scene1_jug_shadow.png");
    tools_[kFlour] = DraggableTool(flourBag, screen(600, 308), "scene1_flour1.png");
    tools_[kSalt] = DraggableTool(saltJar, screen(591, 255), "scene1_salt1.png");
    tools_[kMilk] = DraggableTool(milkJug, screen(591, 270), "scene1_milk_back.png");
}

void Donut_Level1::addBowlContents() {
    auto addInside = [this](Node* holder, const InsideRow& row) {
        Sprite* sprite = holder->addChild(Sprite::create(row.picture));
        sprite->setPosition(row.place);
        sprite->setScale(row.scale);
        sprite->setVisible(row.visible);
        sprite->setRotation(row.rotation);
        this->*row.member = sprite;
    };
    for (const InsideRow& row : kDryInBowl)
        addInside(bowlBack, row);
    for (int i : {1, 2}) {
        eggCracks[i] = bowlBack->addChild(Sprite::create(kEggCrack));
        eggCracks[i]->setVisible(false);
    }
    for (int i : {1, 2})
        eggCracks[i]->setPosition(kEggCrackPlaces[i]);
    waterGrid = bowlBack->addChild(GridNode::create());
    waterGrid->setPosition(0, 0);
    addInside(waterGrid, kWaterRow);
    for (const InsideRow& row : kFlourAndSalt)
        addInside(bowlBack, row);
    milkGrid = bowlBack->addChild(GridNode::create());
    milkGrid->setPosition(0, 0);
    addInside(milkGrid, kMilkRow);
}

void Donut_Level1::addContainerInsides() {
    auto addEmitter = [this](Node* parent, const EmitterRow& row) {
        ParticleSystem* emitter = parent->addChild(ParticleSystem::create(row.file));
        emitter->setPosition(row.place);
        emitter->setRotation(row.rotation);
        emitter->setScale(row.scaleX, row.scaleY);
        emitter->setVisible(false);
        this->*row.member = emitter;
    };
    traySugar = sugarTray->addChild(Sprite::create("scene1_suger.png"));
    traySugar->setPosition(cooking::centreOf(sugarTray));
    trayFront = sugarTray->addChild(Sprite::create("scene1_suger_front.png"));
    trayFront->setPosition(cooking::centreOf(sugarTray));
    addEmitter(trayFront, kSugarEmitter);
    addEmitter(trayFront, kSodaEmitter);
    plateButter = eggPlate->addChild(Sprite::create("scene1_butter.png"));
    plateButter->setPosition(cooking::centreOf(eggPlate));
    plateButter->setVisible(false);
    addEmitter(flourBag, kFlourEmitter);
    addEmitter(saltJar, kSaltEmitter);
    addEmitter(milkJug, kMilkEmitter);
}

void Donut_Level1::addHands() {
    const Vec2 rest = bowlHand->position();
    const Vec2 raised{rest.x, rest.y + kHandBob * scaleY};
    run(bowlHand, repeatForever(sequence(moveTo(kHandBobTime, raised), moveTo(kHandBobTime, rest))));
}
