// The dough step's timed tasks, in the order the child sees them, and their sounds and bursts.

#include "engine/actions/Actions.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/MenuItemImage.h"
#include "game/cooking/Celebrations.h"
#include "game/cooking/CueTable.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step2/Layout.h"

using namespace engine;
using namespace step2;

namespace {

// A task is named by number so that timed callbacks and other parts of the step can start it
// through DelayTask. The flour task starts the dough task itself and the shapes-out task starts
// the finish, while cutting waits until rollingDone asks for it.
struct TaskCue {
    int number;
    void (Donut_Level2::*task)();
};
constexpr TaskCue kTasks[] = {
    {Donut_Level2::kFlourTask, &Donut_Level2::flourTask},
    {Donut_Level2::kDoughTask, &Donut_Level2::doughTask},
    {Donut_Level2::kCuttingTask, &Donut_Level2::cuttingTask},
    {Donut_Level2::kShapesOutTask, &Donut_Level2::shapesOutTask},
    {Donut_Level2::kMarkCutTask, &Donut_Level2::markCutTask},
    {Donut_Level2::kFinishTask, &Donut_Level2::finishTask},
};

constexpr SoundCue kSounds[] = {
    {.number = Donut_Level2::kCutSound, .file = "cut.mp3"},
    {.number = Donut_Level2::kWhooshSound, .file = "whoo_came.mp3"},
    {.number = Donut_Level2::kFlourSound, .file = "flourPouring.mp3"},
};

// Each row must point to a celebration, since DelayParticle dereferences it without a test.
struct BurstCue {
    int number;
    const cooking::Celebration* kind;
};
constexpr BurstCue kBursts[] = {
    {Donut_Level2::kStarsBurst, &cooking::kClothStars},
    {Donut_Level2::kFireworkBurst, &cooking::kFirework},
    {Donut_Level2::kFinishBurst, &cooking::kFinish},
};

} // namespace

// A number with no row in kTasks does nothing.
void Donut_Level2::DelayTask(int n) {
    if (const TaskCue* cue = cueFor(kTasks, n))
        (this->*cue->task)();
}

// The lookup result goes straight on, so an id without a row is left for playCue to handle.
void Donut_Level2::DelaySound(int id) {
    playCue(cueFor(kSounds, id));
}

void Donut_Level2::DelayParticle(int type, Node* node, Vec2 position) {
    if (const BurstCue* cue = cueFor(kBursts, type))
        cooking::celebrate(*this, *cue->kind, node, position);
}

// Touch goes off here and stays off until the roller has arrived in doughTask. The three sequences
// run side by side and are matched only by their times: the spoon arrives at 1 s, the stream shows
// from 1.2 to 1.7 s, and the spoon is gone at 2.5 s.
void Donut_Level2::flourTask() {
    TouchStatus(false);
    run(flourSpoon,
        sequence(moveTo(1, screen(kSpoonOverTable)), jumpTo(0.5, screen(kSpoonOverTable), kSpoonHop, 1),
                 call([this] { DelaySound(kFlourSound); }),
                 jumpTo(0.5, screen(kSpoonOverTable), kSpoonHop, 1), moveTo(0.5, screen(kSpoonGone)),
                 hide()));
    // The stream starts as it shows, from the spoon's lip, and stops emitting once hidden.
    run(flourParticle, sequence(wait(1.2), call([this] { flourParticle->resetSystem(); }), show(), wait(0.5),
                                hide(), call([this] { flourParticle->stopSystem(); })));
    // The pair lasts as long as its longer half, so the dough task starts at 1.2 + 1 = 2.2 s,
    // while the spoon is still leaving.
    run(tableFloor, sequence(wait(1.2), together(fadeTo(0.5, 255), scaleTo(1, scaleMin)),
                             call([this] { DelayTask(kDoughTask); })));
}

// Back and front get identical sequences so that the bowl moves as one piece around its dough. It
// is tipped by 2 s, rests until 4 s and is gone at 5 s; changing one of these times means retiming
// the dough and the roller below.
void Donut_Level2::doughTask() {
    for (Sprite* part : {bowlBack, bowlFront})
        run(part, sequence(moveTo(1, screen(kBowlPour)),
                           together(moveTo(1, screen(kBowlTipped)), rotateTo(0.5, kBowlTilt)), wait(2),
                           together(moveTo(0.5, screen(kBowlPour)), rotateTo(0.2, 0)),
                           moveTo(0.5, screen(kBowlGone)), hide()));
    // These points are in the bowl's space, so they skip screen(). The lump leaves once the bowl
    // is tipped and hides at 2 + 0.5 + 0.5 = 3 s.
    run(bowlDough, sequence(wait(2), moveTo(0.5, kDoughOverRim), call([this] { DelaySound(kWhooshSound); }),
                            moveTo(0.5, kDoughOut), rotateTo(0, 0), hide()));
    // The sheet on the table appears at 3 s, just as the lump from the bowl hides, so the two read
    // as one dough.
    run(dough, sequence(wait(3), show()));
    // The roller is home at 4.5 s, and only then can the child touch it.
    run(roller, sequence(wait(3.5), moveTo(1, screen(kRollerHome)), call([this] { pointAtRoller(); }),
                         call([this] { TouchStatus(true); })));
}

// Touch is still off from rollingDone. The marks appear at 1 s, as the cutter arrives and touch
// returns.
void Donut_Level2::cuttingTask() {
    run(cutter, sequence(moveTo(1, screen(kCutterArrive)), call([this] { pointAtCutter(); }),
                         call([this] { TouchStatus(true); })));
    for (Sprite* mark : cutMarks)
        run(mark, sequence(wait(1), show()));
}

// Each shape jumps up and lands where it stood, because the target is its own position. They land
// at 1 s, and the finish follows half a second later.
void Donut_Level2::shapesOutTask() {
    for (Sprite* mark : cutMarks) {
        mark->setTexture(kMarkOutPicture);
        run(mark, jumpTo(1, mark->position(), kShapeJump, 1));
    }
    run(dough, sequence(wait(0.2), hide()));
    run(this, sequence(wait(1.5), call([this] { DelayTask(kFinishTask); })));
}

// cutIndex is read when the task runs, so it must still hold the index of the shape just cut.
void Donut_Level2::markCutTask() {
    cutMarks[cutIndex]->setTexture(kMarkCutPicture);
}

// The button is enabled at once but shows only after 1 s; touch comes back after that.
void Donut_Level2::finishTask() {
    nextButton->setEnabled(true);
    run(nextButton,
        sequence(call([this] { DelayParticle(kFinishBurst, bg, cooking::centreOf(bg)); }), wait(1), show(),
                 call([this] { DelayParticle(kFireworkBurst, nextButton, cooking::centreOf(nextButton)); }),
                 call([this] { TouchStatus(true); }), call([this] { onFeedBackSound(); })));
}

// Also called by returnRoller, once an unfinished roller is back home.
void Donut_Level2::pointAtRoller() {
    ArrowMove(handHint, screen(kRollerHint), 0, kHandBobs);
}

void Donut_Level2::pointAtCutter() {
    ArrowMove(handHint, screen(kCutterHint), 0, kHandBobs);
}
