/*
 * Holds a queue of moves, written in advance, and plays them one after another against the clock
 * passed to frame. The builders append and return the Play itself, so calls can be chained. Each
 * frame gives the front move one turn and drops it once it is done. Moves act through queued
 * events of a single finger, whose last world position is kept: a path starts from it and a
 * release ends at it. Points are called only when their move runs, so a script can be written
 * before the positions are known.
 */
#include "game/autoplay/Play.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <utility>

using namespace engine;

namespace {

enum Phase { kBegan, kMoved, kEnded };

// How far a held finger stirs each frame: a child's finger is never quite still, and moves are
// what a held tool reacts to.
constexpr float kStir = 2;

} // namespace

Play& Play::add(Move move) {
    moves_.push_back(std::move(move));
    return *this;
}

Play& Play::press(Point at) {
    return add({.kind = Move::Kind::Press, .points = {std::move(at)}});
}

Play& Play::dragTo(Point to, double seconds) {
    return add({.kind = Move::Kind::Path, .points = {std::move(to)}, .seconds = seconds});
}

Play& Play::dragAlong(std::vector<Point> path, double seconds) {
    return add({.kind = Move::Kind::Path, .points = std::move(path), .seconds = seconds});
}

Play& Play::holdAt(Point at, double seconds) {
    return add({.kind = Move::Kind::Hold, .points = {std::move(at)}, .seconds = seconds});
}

// The timeout travels in the field that a plain hold uses as its length; the presence of a
// condition tells step which of the two is meant.
Play& Play::holdUntil(std::string moment, Point at, Condition done, double timeout) {
    return add({.kind = Move::Kind::Hold,
                .points = {std::move(at)},
                .seconds = timeout,
                .condition = std::move(done),
                .name = std::move(moment)});
}

Play& Play::release() {
    return add({.kind = Move::Kind::Release});
}

// Makes two moves, so the finger goes down in one frame and up in the next.
Play& Play::tap(Point at) {
    return press(std::move(at)).release();
}

Play& Play::drag(Point from, Point to, double seconds) {
    return press(std::move(from)).dragTo(std::move(to), seconds).release();
}

Play& Play::wait(double seconds) {
    return add({.kind = Move::Kind::Wait, .seconds = seconds});
}

Play& Play::waitUntil(std::string moment, Condition ready, double timeout) {
    return add({.kind = Move::Kind::WaitUntil,
                .seconds = timeout,
                .condition = std::move(ready),
                .name = std::move(moment)});
}

Play& Play::shot(std::string name) {
    return add({.kind = Move::Kind::Shot, .name = std::move(name)});
}

Play& Play::finish(std::string what) {
    return add({.kind = Move::Kind::Finish, .name = std::move(what)});
}

std::string Play::takeShot() {
    // Empties the request as it reads it, so each shot is taken once.
    return std::exchange(shot_, {});
}

void Play::touch(int phase, Vec2 world) {
    // The dispatcher takes view points, from the top-left corner.
    const Vec2 view{world.x, Director::get().visibleSize().height - world.y};
    auto& input = EventDispatcher::get();
    if (phase == kBegan)
        input.queueTouchBegan(0, view);
    else if (phase == kMoved)
        input.queueTouchMoved(0, view);
    else
        input.queueTouchEnded(0, view);
    finger_ = world;
}

// Puts the finger where it belongs at this moment. With two legs in 2 s, at 1.5 s t is 0.75 and
// along 1.5, so the finger is halfway through the second leg. Legs share the time equally whatever
// their length, so a longer one is crossed faster.
bool Play::walk(const Move& move, double elapsed) {
    // A duration of zero jumps to the end in one frame instead of dividing by zero.
    const double t = move.seconds > 0 ? std::min(elapsed / move.seconds, 1.0) : 1.0;
    // The path runs from where the finger was through each point, in equal shares of the time.
    const size_t legs = path_.size() - 1;
    const double along = t * static_cast<double>(legs);
    // At the end along equals the number of legs; the cap keeps the last leg with f at 1, which
    // lands on the final point.
    const size_t leg = std::min(static_cast<size_t>(along), legs - 1);
    const float f = static_cast<float>(along - static_cast<double>(leg));
    touch(kMoved, path_[leg] + (path_[leg + 1] - path_[leg]) * f);
    return t >= 1.0;
}

// Gives a move one frame and returns true once it is over. A timeout returns false and sets
// stuckAt_ instead, so the move stays in the queue.
bool Play::step(Move& move, double now) {
    if (!started_) {
        started_ = true;
        startedAt_ = now;
        if (move.kind == Move::Kind::Path) {
            // The points are read once, as the path starts, so a target that moves meanwhile is
            // not followed. A hold asks for its point every frame.
            path_ = {finger_};
            for (const Point& p : move.points)
                path_.push_back(p());
        }
    }
    const double elapsed = now - startedAt_;
    switch (move.kind) {
    case Move::Kind::Press:
        touch(kBegan, move.points.front()());
        return true;
    case Move::Kind::Path:
        return walk(move, elapsed);
    case Move::Kind::Hold: {
        const Vec2 at = move.points.front()();
        // Alternates between the point and 2 units to its right, so that every frame brings a real
        // move.
        touch(kMoved, stir_++ % 2 ? at : at + Vec2{kStir, 0});
        if (move.condition) {
            // The condition is asked before the time, so one that comes true on the very last
            // frame still counts.
            if (move.condition())
                return true;
            if (elapsed >= move.seconds)
                stuckAt_ = move.name;
            return false;
        }
        return elapsed >= move.seconds;
    }
    case Move::Kind::Release:
        touch(kEnded, finger_);
        return true;
    case Move::Kind::Wait:
        return elapsed >= move.seconds;
    case Move::Kind::WaitUntil:
        if (move.condition())
            return true;
        if (elapsed >= move.seconds)
            stuckAt_ = move.name;
        return false;
    case Move::Kind::Shot:
        // Set before the engine step, so the frame drawn next is the one that takeShot's caller
        // saves.
        shot_ = move.name;
        return true;
    case Move::Kind::Finish:
        finishedWith_ = move.name;
        return true;
    }
    return true;
}

Play::Status Play::frame(double now) {
    // Being stuck is final: no later move is tried. An empty stuckAt_ means all is well, so every
    // moment with a timeout needs a name that is not empty; the same goes for the text given to
    // finish.
    if (!stuckAt_.empty())
        return Status::Stuck;
    if (moves_.empty())
        return Status::Done;
    // At most one move ends per frame, so the engine gets a step to react to each. Clearing
    // started_ makes the next move take its own start time.
    if (step(moves_.front(), now)) {
        moves_.pop_front();
        started_ = false;
    }
    if (!stuckAt_.empty())
        return Status::Stuck;
    // Asked before the queue is, as the finishing move has just been removed and an empty queue
    // would otherwise read as Done.
    if (!finishedWith_.empty())
        return Status::Finished;
    return moves_.empty() ? Status::Done : Status::Running;
}
