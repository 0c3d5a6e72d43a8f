/*
 * Brings the containers of step 1 on and off the table in turn and plays the small changes that go
 * with them. ToolEntry counts toolNumber up and starts the moves for that number; a tool that has
 * arrived calls HandIndication, which marks it ready, bobs the hint hand and gives touch back.
 * ToolTapCommon then runs when the child picks the tool up. The remaining methods turn a cue
 * number into a picture, a draw order, a sound or a burst.
 */
#include "game/cooking/step1/Donut_Level1.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/MenuItemImage.h"
#include "game/cooking/Celebrations.h"
#include "game/cooking/CueTable.h"
#include "game/cooking/step1/Step1Places.h"

using namespace engine;
using namespace step1;

namespace {

// A touch may come 0.3 s after a tool has arrived.
constexpr double kTouchDelay = 0.3;
// The pick hand bobs by this many points (times scaleY) every 0.7 s.
constexpr float kHandBob = 20;
constexpr double kHandBobTime = 0.7;
// The mixer's last short slide down into the bowl.
constexpr double kMixerSettle = 0.2;

struct HandRow {
    int number;
    NodeOf<Donut_Level1> node;
    Vec2 hand;
};
// Tools that share a node share its hand place too: soda uses the sugar's tray, the eggs use the
// butter's plate, and both mixings use the mixer.
constexpr HandRow kHands[] = {
    {Donut_Level1::kSugar, member<&Donut_Level1::sugarTray>, {588, 396}},
    {Donut_Level1::kSoda, member<&Donut_Level1::sugarTray>, {588, 396}},
    {Donut_Level1::kButter, member<&Donut_Level1::eggPlate>, {592, 365}},
    {Donut_Level1::kEggs, member<&Donut_Level1::eggPlate>, {592, 365}},
    {Donut_Level1::kWater, member<&Donut_Level1::waterJug>, {568, 520}},
    {Donut_Level1::kFirstMixing, member<&Donut_Level1::mixer>, {267, 699}},
    {Donut_Level1::kFlour, member<&Donut_Level1::flourBag>, {589, 526}},
    {Donut_Level1::kSalt, member<&Donut_Level1::saltJar>, {572, 410}},
    {Donut_Level1::kMilk, member<&Donut_Level1::milkJug>, {572, 420}},
    {Donut_Level1::kSecondMixing, member<&Donut_Level1::mixer>, {267, 699}},
};

constexpr SoundCue kSounds[] = {
    {1, "add_powder.mp3", true}, {2, "whoo_came.mp3"},          {3, "pour1.mp3", true},
    {4, "crack_egg.mp3"},        {5, "machine_stir.mp3", true}, {Donut_Level1::kStopSounds, nullptr},
};

// changeTexture 1, 2 and 3 do more than change a picture and are told in the code.
constexpr PictureCue<Donut_Level1> kPictures[] = {
    {4, member<&Donut_Level1::waterJug>, "scene1_jug.png"},
    {5, member<&Donut_Level1::flourBag>, "scene1_flour1.png"},
    {6, member<&Donut_Level1::saltJar>, "scene1_salt1.png"},
    {7, member<&Donut_Level1::milkJug>, "scene1_milk_back.png"},
    {8, [](const Donut_Level1& s) { return s.eggs[1]; }, "scene1_egg1_3.png"},
    {9, [](const Donut_Level1& s) { return s.eggs[2]; }, "scene1_egg2_3.png"},
};
constexpr const char* kSodaBox = "scene1_soda_back.png";
constexpr const char* kEggsPlate = "scene1_egg_plate.png";
constexpr const char* kWholeEggs[] = {"", "scene1_egg1_1.png", "scene1_egg2_1.png"};

// Behind the bowl's front while pouring, in front of it again afterwards.
constexpr int kBehindBowl = 3;
constexpr int kInFront = 10;
// The numbers go in pairs, odd to send a container behind and the next even one to bring it back:
// ChangeOrder(5) gives the jug z order 3, ChangeOrder(6) gives it 10 again.
constexpr ZOrderCue<Donut_Level1> kOrders[] = {
    {1, member<&Donut_Level1::sugarTray>, kBehindBowl}, {2, member<&Donut_Level1::sugarTray>, kInFront},
    {3, member<&Donut_Level1::eggPlate>, kBehindBowl},  {4, member<&Donut_Level1::eggPlate>, kInFront},
    {5, member<&Donut_Level1::waterJug>, kBehindBowl},  {6, member<&Donut_Level1::waterJug>, kInFront},
    {7, member<&Donut_Level1::flourBag>, kBehindBowl},  {8, member<&Donut_Level1::flourBag>, kInFront},
    {9, member<&Donut_Level1::saltJar>, kBehindBowl},   {10, member<&Donut_Level1::saltJar>, kInFront},
    {11, member<&Donut_Level1::milkJug>, kBehindBowl},  {12, member<&Donut_Level1::milkJug>, kInFront},
};

// DelayParticle: the burst over the bowl after each ingredient, and the next button's sparkle.
constexpr int kBowlBurst = 1;
constexpr int kNextButtonSparkle = 2;

// Containers wait off-screen hidden, so that they cost no drawing there: each is shown as it
// starts to come in and hidden once it has left.
ActionPtr comeIn(Donut_Level1& s, Vec2 to) {
    // HandIndication is last in the chain, so the container is marked ready only after its slide;
    // touch follows 0.7 + 0.3 = 1 s after the start.
    return sequence(show(), moveTo(kComeIn, to), call([&s] { s.HandIndication(); }));
}

ActionPtr leave(Vec2 to) {
    return sequence(moveTo(kLeave, to), hide());
}

// The mixer comes in over the bowl and settles into it.
ActionPtr mixerIn(Donut_Level1& s) {
    return sequence(show(), moveTo(kComeIn, s.design.uniform(kMixerOverBowl)),
                    moveTo(kMixerSettle, s.design.uniform(kMixerReady)), call([&s] { s.HandIndication(); }));
}

} // namespace

// Each call moves on by one tool, so it must run once per turn. Where one container gives way to
// another, both moves start at once. A number past the last case is counted but moves nothing.
void Donut_Level1::ToolEntry() {
    ++toolNumber;
    switch (toolNumber) {
    case kSugar:
        run(sugarTray, comeIn(*this, screen(kTrayRest)));
        break;
    case kSoda:
        // The tray leaves, turns into the soda box off-screen and comes back.
        run(sugarTray, sequence(moveTo(kLeave, screen(kTrayAway)), call([this] { changeTexture(1); })));
        // Both runs start together on the same tray, so this one first waits the 0.5 s the other
        // needs; without that, two moves would pull at the tray at once. HandIndication follows
        // after 0.5 + 0.7 = 1.2 s.
        run(sugarTray, sequence(wait(kLeave), comeIn(*this, screen(kTrayRest))));
        break;
    case kButter:
        plateButter->setVisible(true);
        run(sugarTray, leave(screen(kTrayAway)));
        run(eggPlate, comeIn(*this, screen(kTrayRest)));
        break;
    case kEggs:
        // The plate leaves with the butter's picture and comes back with the eggs on it.
        run(eggPlate, moveTo(kLeave, screen(kTrayAway)));
        run(eggPlate,
            sequence(wait(kLeave), call([this] { changeTexture(2); }), comeIn(*this, screen(kTrayRest))));
        // The eggs are moved separately but with the plate's timing, a 0.5 s wait and a 0.7 s
        // slide, so that they land together with it.
        for (int i : {1, 2})
            run(eggs[i], sequence(wait(kLeave), show(), moveTo(kComeIn, eggHome[i])));
        break;
    case kWater:
        run(eggPlate, leave(screen(kTrayAway)));
        run(waterJug, comeIn(*this, screen(kJugRest)));
        break;
    case kFirstMixing:
        dropZone->setPosition(screen(kDropZoneLater));
        run(waterJug, leave(screen(kJugAway)));
        run(mixer, mixerIn(*this));
        break;
    case kFlour:
        dropZone->setPosition(screen(kDropZoneLater));
        run(flourBag, comeIn(*this, screen(kFlourRest)));
        break;
    case kSalt:
        run(flourBag, leave(screen(kFlourAway)));
        run(saltJar, comeIn(*this, screen(kSaltRest)));
        break;
    case kMilk:
        run(saltJar, leave(screen(kSaltAway)));
        run(milkJug, comeIn(*this, screen(kMilkRest)));
        break;
    case kSecondMixing:
        dropZone->setPosition(screen(kDropZoneLater));
        run(milkJug, leave(screen(kMilkAway)));
        run(mixer, mixerIn(*this));
        break;
    default:
        break;
    }
}

// Opens the turn of the current tool, on its arrival and again after it was let go. The wait runs
// on the scene, apart from the hand's bob, so touch comes back even for a number without a row.
void Donut_Level1::HandIndication() {
    run(this, sequence(wait(kTouchDelay), call([this] { TouchStatus(true); })));
    const HandRow* row = cueFor(kHands, toolNumber);
    if (!row)
        return;
    // pickTool takes a container only with this tag; at the eggs' turn it is the plate that
    // carries it, not the eggs.
    row->node(*this)->setTag(kReady);
    const Vec2 place = screen(row->hand);
    const Vec2 raised{place.x, place.y + kHandBob * scaleY};
    // A bob left from an earlier call does not end by itself and would fight the new one over the
    // hand's place.
    pickHand->stopAllActions();
    pickHand->setPosition(place);
    // One round takes 1.4 s, and with a scaleY of 0.5 the hand rises 10 points. The show in each
    // round also brings the hand back after ToolTapCommon has hidden it.
    run(pickHand, repeatForever(sequence(show(), moveTo(kHandBobTime, raised), moveTo(kHandBobTime, place))));
}

void Donut_Level1::ToolTapCommon() {
    audio().playEffect("button.mp3", false, 1, 0, 1);
    // Hiding alone would not last: the bob calls show in each round and would bring the hand back.
    pickHand->stopAllActions();
    pickHand->setVisible(false);
    if (toolNumber != kFirstMixing && toolNumber != kSecondMixing)
        bowlHand->setVisible(true);
    // onTouchesMoved drags and onTouchesEnded lets go only while this is 1.
    toolInHand = 1;
}

// Numbers 1 to 3 are handled in the switch, the others are looked up in kPictures, and a number
// without a row changes nothing.
void Donut_Level1::changeTexture(int n) {
    switch (n) {
    case 1:
        sugarTray->setTexture(kSodaBox);
        trayFront->setOpacity(0);
        return;
    case 2:
        eggPlate->setScale(scaleMin);
        eggPlate->setTexture(kEggsPlate);
        return;
    case 3:
        // Until an egg has been picked heldEgg is 0, which would index the empty filler entry of
        // kWholeEggs.
        if (heldEgg == 1 || heldEgg == 2)
            eggs[heldEgg]->setTexture(kWholeEggs[heldEgg]);
        return;
    default:
        if (const auto* cue = cueFor(kPictures, n))
            cue->node(*this)->setTexture(cue->picture);
    }
}

void Donut_Level1::ChangeOrder(int n) {
    if (const auto* cue = cueFor(kOrders, n))
        cue->node(*this)->setLocalZOrder(cue->zOrder);
}

void Donut_Level1::DelaySound(int n) {
    playCue(cueFor(kSounds, n));
}

void Donut_Level1::DelayParticle(int kind, Node* parent, Vec2 position) {
    if (kind == kBowlBurst) {
        cooking::celebrate(*this, cooking::kSuccess, parent, position);
    } else if (kind == kNextButtonSparkle) {
        nextButton->setEnabled(true);
        nextButton->setVisible(true);
        cooking::celebrate(*this, cooking::kSmallSparkle, parent, position);
    }
}
