/*
 * Plays the game unattended. Before each engine step it finds the running screen, has that
 * screen's player fill a fresh Play with moves, and advances it by one frame; after the step it
 * saves the shot asked for, if any. Time limits catch a run that hangs between screens or stays on
 * a screen whose moves are used up. Once finish has set the status and the report, beforeStep does
 * nothing more.
 */
#include "game/autoplay/Autoplay.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/system/Log.h"
#include "game/autoplay/Players.h"

#include <cstdio>

using namespace engine;

namespace {

constexpr const char* kTag = "autoplay";
// A screen whose player has played everything must leave within this time.
constexpr double kLeaveLimit = 30;
// Nothing stays between two screens longer than this (the fades last 0.25 s).
constexpr double kBetweenLimit = 5;

} // namespace

Autoplay::Autoplay(Setup setup) : setup_(std::move(setup)) {}

// A fade is itself the running scene while it lasts, so it has to be told apart by type. The first
// child stands for the screen, and a scene without children counts as between screens.
Node* Autoplay::runningLayer() {
    Scene* scene = Director::get().runningScene();
    if (!scene || dynamic_cast<FadeTransition*>(scene) || scene->children().empty())
        return nullptr;
    return scene->children().front().get();
}

void Autoplay::finish(int status, std::string line) {
    finished_ = true;
    status_ = status;
    report_ = std::move(line);
    log(kTag, "%s", report_.c_str());
    // Success goes to stdout and failure to stderr, flushed at once so that the line is out even
    // if the program ends right after.
    std::fprintf(status == 0 ? stdout : stderr, "%s\n", report_.c_str());
    std::fflush(status == 0 ? stdout : stderr);
}

void Autoplay::beforeStep() {
    if (finished_)
        return;
    const double now = Director::get().time();
    Node* layer = runningLayer();
    if (!layer) {
        // A negative value means the clock is not running. Started at 12 s, it fails the run on
        // the first frame past 17 s.
        if (betweenSince_ < 0)
            betweenSince_ = now;
        else if (now - betweenSince_ > kBetweenLimit)
            finish(1, "autoplay: stuck in " + screen_ + " at the way to the next screen");
        return;
    }
    betweenSince_ = -1;

    if (layer != layer_.lock().get()) {
        // Held weakly, so that a screen the game has left can be freed.
        layer_ = layer->weak_from_this();
        screen_ = screenName(*layer);
        const Player* player = playerFor(*layer);
        if (!player) {
            finish(0, "autoplay: reached " + screen_ + ", which has no player yet: stopped there");
            return;
        }
        log(kTag, "playing %s", screen_.c_str());
        // A new Play drops whatever moves and shot the previous screen left over.
        play_ = std::make_unique<Play>();
        player->play(*play_, *layer);
        doneAt_ = -1;
    }

    switch (play_->frame(now)) {
    case Play::Status::Stuck:
        finish(1, "autoplay: stuck in " + screen_ + " at " + play_->stuckAt());
        break;
    case Play::Status::Done:
        // Done comes back every frame until the screen changes, and only the first one starts the
        // clock: done at 40 s, the run fails past 70 s.
        if (doneAt_ < 0)
            doneAt_ = now;
        else if (now - doneAt_ > kLeaveLimit)
            finish(1, "autoplay: stuck in " + screen_ + " at the end of its player");
        break;
    case Play::Status::Finished:
        finish(0, "autoplay: finished in " + screen_ + ": " + play_->finishedWith());
        break;
    case Play::Status::Running:
        break;
    }
}

void Autoplay::afterStep() {
    if (!play_)
        return;
    // Taken before the checks, so that a request is cleared even when no shot can be written.
    const std::string name = play_->takeShot();
    if (name.empty() || setup_.shotsDir.empty() || !setup_.capture)
        return;
    const std::string path = setup_.shotsDir + "/" + name + ".png";
    if (!setup_.capture(path))
        log(kTag, "could not write the shot %s", path.c_str());
}
