/*
 * Lets the self-playing game or a recording drive the engine's steps in place of a hand. In a
 * replay, the loop asks stepLength for the length of the coming step, calls beforeStep to hand
 * over the input recorded ahead of it, and calls afterStep once the frame is drawn. That order
 * matters: stepLength reads the step line that beforeStep then moves past. A shot is chosen before
 * the step, so that drawing can be switched on for it, and is written after.
 */
#include "platform/desktop/Drivers.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/input/EventDispatcher.h"
#include "engine/system/Log.h"
#include "game/autoplay/Autoplay.h"
#include "game/autoplay/Players.h"
#include "platform/desktop/WindowLoop.h"

#include <cstdio>

namespace platform {

namespace {

constexpr const char* kTag = "replay";
// Past the fade a screen comes in with.
constexpr double kScreenShotAfter = 1.0;
constexpr const char* kEndShot = "end";

// The layer of the running screen; null between screens (a fade).
engine::Node* runningLayer() {
    engine::Scene* scene = engine::Director::get().runningScene();
    // A fade is itself the running scene, so without this test its first child would be taken for
    // a screen's layer.
    if (!scene || dynamic_cast<engine::FadeTransition*>(scene) || scene->children().empty())
        return nullptr;
    return scene->children().front().get();
}

std::string runningScreen() {
    engine::Node* layer = runningLayer();
    return layer ? screenName(*layer) : "a change of screens";
}

} // namespace

void AutoplayDriver::beforeStep(double) {
    autoplay_.beforeStep();
    // Asked after the autoplay has had its turn, so the answer counts for the frame this step
    // draws.
    if (drawOnlyShots_)
        engine::Director::get().setDrawingEnabled(autoplay_.wantsShot());
}

void AutoplayDriver::afterStep() {
    autoplay_.afterStep();
}

bool AutoplayDriver::ended() const {
    return autoplay_.finished();
}

ReplayDriver::ReplayDriver(Setup setup) : setup_(std::move(setup)) {
    // With no step line in the recording, findStep gives the line count and ended() is true from
    // the start.
    nextStep_ = findStep(0);
    engine::log(kTag, "replaying %s: %zu lines; the window's mouse and keys are ignored until it ends",
                setup_.name.c_str(), setup_.recording.lines.size());
}

size_t ReplayDriver::findStep(size_t from) const {
    const auto& lines = setup_.recording.lines;
    while (from < lines.size() && lines[from].kind != RecordedLine::Kind::Step)
        ++from;
    return from;
}

double ReplayDriver::stepLength(double) {
    // Valid only while ended() is false; after the last step nextStep_ is one past the lines.
    return setup_.recording.lines[nextStep_].dt;
}

void ReplayDriver::apply(const RecordedLine& line) {
    switch (line.kind) {
    case RecordedLine::Kind::Input:
        engine::EventDispatcher::get().queue(line.input);
        break;
    case RecordedLine::Kind::Background:
        setup_.app.enterBackground();
        break;
    case RecordedLine::Kind::Foreground:
        setup_.app.enterForeground();
        break;
    case RecordedLine::Kind::Step:
        break;
    }
}

void ReplayDriver::beforeStep(double time) {
    for (; cursor_ < nextStep_; ++cursor_)
        apply(setup_.recording.lines[cursor_]);
    cursor_ = nextStep_ + 1;
    nextStep_ = findStep(cursor_);
    ++frames_;
    // Must follow the move of nextStep_: during the last step ended() is then already true, which
    // is how shotFor knows to ask for the end shot.
    pendingShot_ = setup_.shotsDir.empty() ? "" : shotFor(time);
    if (setup_.drawOnlyShots)
        engine::Director::get().setDrawingEnabled(!pendingShot_.empty());
}

std::string ReplayDriver::shotFor(double time) {
    if (ended())
        return kEndShot;
    engine::Node* layer = runningLayer();
    if (!layer)
        return "";
    if (layer != layer_.lock().get()) {
        layer_ = layer->weak_from_this();
        layerSince_ = time;
        layerShot_ = false;
        ++screens_;
    }
    // A layer first seen at 12.0 s gives its shot on the first frame at 13.0 s or later, and only
    // once. One that goes sooner still uses up a number, so the shots' numbers can have gaps.
    if (layerShot_ || time - layerSince_ < kScreenShotAfter)
        return "";
    layerShot_ = true;
    char number[16];
    std::snprintf(number, sizeof number, "%02d-", screens_);
    return number + screenName(*layer);
}

void ReplayDriver::afterStep() {
    if (pendingShot_.empty())
        return;
    // A failed write is only remembered; the replay plays on.
    if (!setup_.capture(setup_.shotsDir + "/" + pendingShot_ + ".png"))
        shotFailed_ = true;
    pendingShot_.clear();
}

std::string ReplayDriver::report() const {
    const auto& r = setup_.recording;
    const double time = engine::Director::get().time();
    const std::string screen = runningScreen();
    char line[512];
    if (!ended())
        std::snprintf(line, sizeof line,
                      "replay: %s stopped before its end, after %lu frames (%.2f s), in %s",
                      setup_.name.c_str(), frames_, time, screen.c_str());
    else
        std::snprintf(line, sizeof line, "replay: %s %s at its line %d, after %lu frames (%.2f s), in %s",
                      setup_.name.c_str(), r.complete ? "ended" : "was cut short: played up to", r.lastLine,
                      frames_, time, screen.c_str());
    return line;
}

} // namespace platform
