/*
 * Turns the child's touches in step 1 into picking up, dragging and letting go. A touch that
 * begins looks for a ready container or egg under the finger. While toolInHand is 1, moves drag it
 * until it meets the drop zone and pour takes over; lifting the finger before that sends it home.
 * Tags decide what can be picked, while toolNumber and heldEgg decide which node is dragged. The
 * mixer branches off to moveMixer and letGoOfMixer.
 */
#include "game/cooking/step1/Donut_Level1.h"

#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/system/Log.h"
#include "game/cooking/CueTable.h"
#include "game/cooking/step1/Step1Places.h"

using namespace engine;
using namespace step1;

namespace {

constexpr const char* kLogTag = "Donut_Level1";

// The pick order of a touch that begins: the first row whose container holds the point and is
// ready wins. Some containers ask for more.
enum class Also { Nothing, EmptyHand, Idle };
struct PickRow {
    NodeOf<Donut_Level1> node;
    Also also;
    // The picture it shows once held; null: it keeps its own.
    const char* held;
};
constexpr PickRow kPicks[] = {
    {member<&Donut_Level1::sugarTray>, Also::Nothing, nullptr},
    {member<&Donut_Level1::eggPlate>, Also::Nothing, nullptr},
    {member<&Donut_Level1::waterJug>, Also::Nothing, nullptr},
    {member<&Donut_Level1::mixer>, Also::Nothing, nullptr},
    {member<&Donut_Level1::flourBag>, Also::Nothing, "scene1_flour2.png"},
    {member<&Donut_Level1::saltJar>, Also::EmptyHand, "scene1_salt.png"},
    {member<&Donut_Level1::milkJug>, Also::Idle, "scene1_milk_back1.png"},
};
// The tray held as the sugar (tool 1) or the soda box (tool 2).
constexpr const char* kTrayHeld[] = {"", "scene1_suger_back1.png", "scene1_soda_back1.png"};
constexpr const char* kEggHeld[] = {"", "scene1_egg1_2.png", "scene1_egg2_2.png"};

// How a let-go tool shows its resting picture on the way back.
struct ReturnRow {
    int number;
    DraggableTool::Restore restore;
};
// The butter has nothing to restore, since its plate keeps its picture when picked. The two
// mixings have no row because returnTool branches off to letGoOfMixer before the lookup.
constexpr ReturnRow kReturns[] = {
    {Donut_Level1::kSugar, DraggableTool::Restore::AtOnce},
    {Donut_Level1::kSoda, DraggableTool::Restore::AtOnce},
    {Donut_Level1::kButter, DraggableTool::Restore::None},
    {Donut_Level1::kEggs, DraggableTool::Restore::OnArrival},
    {Donut_Level1::kWater, DraggableTool::Restore::AtOnce},
    {Donut_Level1::kFlour, DraggableTool::Restore::OnArrival},
    {Donut_Level1::kSalt, DraggableTool::Restore::OnArrival},
    {Donut_Level1::kMilk, DraggableTool::Restore::AtOnce},
};

bool holds(const Node* node, Vec2 world) {
    return worldBoxOf(*node).containsPoint(world);
}

bool isMixing(int tool) {
    return tool == Donut_Level1::kFirstMixing || tool == Donut_Level1::kSecondMixing;
}

} // namespace

// touches must hold at least one entry; the first is the one followed.
void Donut_Level1::readTouch(const std::vector<Touch*>& touches) {
    const Vec2 point = touches.front()->location;
    touchInMilk = milkJug->convertToNodeSpace(point);
    touchWorld = convertToWorldSpace(point);
}

void Donut_Level1::onTouchesBegan(const std::vector<Touch*>& touches) {
    readTouch(touches);
    pickTool();
    pickEgg();
}

// Takes at most one container per touch: a row that fails its box, tag or extra test is passed
// over, and the first that passes ends the search.
void Donut_Level1::pickTool() {
    for (const PickRow& row : kPicks) {
        Sprite* node = row.node(*this);
        if (!holds(node, touchWorld) || node->tag() != kReady)
            continue;
        if (row.also == Also::EmptyHand && toolInHand != 0)
            continue;
        if (row.also == Also::Idle && node->numberOfRunningActions() != 0)
            continue;
        // Before any egg was picked, the plate itself holds nothing to drag.
        const bool onAnEgg = holds(eggs[1], touchWorld) || holds(eggs[2], touchWorld);
        if (node == eggPlate && toolNumber == kEggs && heldEgg == 0 && !onAnEgg)
            return;
        ToolTapCommon();
        // The tray serves two tools, so its held picture depends on toolNumber and cannot come
        // from its kPicks row: soda is tool 2 and takes kTrayHeld[2].
        if (node == sugarTray && (toolNumber == kSugar || toolNumber == kSoda))
            sugarTray->setTexture(kTrayHeld[toolNumber]);
        if (row.held)
            node->setTexture(row.held);
        return;
    }
}

void Donut_Level1::pickEgg() {
    for (int i : {1, 2}) {
        if (holds(eggs[i], touchWorld) && eggPlate->tag() == kReady) {
            ToolTapCommon();
            heldEgg = i;
            eggs[i]->setTexture(kEggHeld[i]);
        }
    }
}

// Null means there is nothing to drag this way: no egg picked yet, a mixing turn, or a number
// outside kSugar to kMilk.
DraggableTool* Donut_Level1::dragged() {
    if (toolNumber == kEggs)
        return heldEgg == 0 ? nullptr : &eggTools_[heldEgg];
    if (toolNumber < kSugar || toolNumber > kMilk || isMixing(toolNumber))
        return nullptr;
    return &tools_[toolNumber];
}

void Donut_Level1::onTouchesMoved(const std::vector<Touch*>& touches) {
    readTouch(touches);
    if (toolInHand != 1)
        return;
    if (isMixing(toolNumber)) {
        moveMixer();
        return;
    }
    DraggableTool* tool = dragged();
    if (!tool)
        return;
    tool->follow(touchWorld);
    Sprite* node = tool->sprite();
    // An egg's own tag works the other way round: kReady on it means it has already been dropped.
    // Dropping egg 1 marks the plate done, which blocks further picks until HandIndication marks
    // the plate ready again, and the tag left on egg 1 stops a second drop.
    const bool ready = toolNumber == kEggs ? node->tag() != kReady : node->tag() == kReady;
    if (!ready || !tool->meets(*dropZone))
        return;
    if (toolNumber == kEggs) {
        eggPlate->setTag(kDone);
        node->setTag(kReady);
    } else {
        node->setTag(kDone);
    }
    // The drag is closed before pour, so that lifting the finger later finds toolInHand at 0 and
    // does not send the tool home in the middle of pouring.
    TouchStatus(false);
    toolInHand = 0;
    bowlHand->setVisible(false);
    pour();
}

void Donut_Level1::onTouchesEnded(const std::vector<Touch*>& touches) {
    readTouch(touches);
    log(kLogTag, "Move: X= %f  and  Y=%f", touchWorld.x, touchWorld.y);
    log(kLogTag, "temploc loc: X= %f  and  Y=%f", touchInMilk.x, touchInMilk.y);
    if (toolInHand != 1)
        return;
    TouchStatus(false);
    toolInHand = 0;
    bowlHand->setVisible(false);
    returnTool();
}

void Donut_Level1::returnTool() {
    if (isMixing(toolNumber)) {
        letGoOfMixer();
        return;
    }
    const ReturnRow* row = cueFor(kReturns, toolNumber);
    DraggableTool* tool = dragged();
    if (!row || !tool) {
        // onTouchesEnded has just turned touch off; with no way home to run, the turn is reopened
        // here, or touch would stay off.
        HandIndication();
        return;
    }
    tool->returnHome(kGoBack, row->restore, [this] { HandIndication(); });
}
