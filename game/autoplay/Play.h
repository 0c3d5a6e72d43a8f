#pragma once

#include "engine/core/Math.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// What one screen's player does, as a child would: gestures of one finger (tap, press, drag
// along a path over time, hold still over a point, let go), waits for the screen to be ready,
// each with a time limit and the name of the moment, and named screenshots. A player writes the
// whole sequence when its screen comes up; points are read when their move starts, so they aim
// at where things stand then. The finger's touches go into the engine's dispatcher, the way a
// real finger's do.
class Play {
public:
    // A world point (from the bottom-left corner), read when the move that uses it starts.
    using Point = std::function<engine::Vec2()>;
    using Condition = std::function<bool()>;

    // Finished: the player has ended the whole run where it stands, the game played through.
    enum class Status { Running, Done, Stuck, Finished };

    Play& press(Point at);
    // With the finger down: moves it in a straight line to `to` over `seconds`.
    Play& dragTo(Point to, double seconds);
    // With the finger down: through the points in turn, `seconds` in all.
    Play& dragAlong(std::vector<Point> path, double seconds);
    // With the finger down: keeps it over `at`, stirring a little every frame, for `seconds`.
    Play& holdAt(Point at, double seconds);
    // As holdAt, until `done` holds; stuck at `moment` after `timeout` seconds.
    Play& holdUntil(std::string moment, Point at, Condition done, double timeout);
    Play& release();
    // Press and let go one frame later.
    Play& tap(Point at);
    // Press at `from`, move to `to` over `seconds`, let go.
    Play& drag(Point from, Point to, double seconds);

    Play& wait(double seconds);
    // Waits until `ready` holds; stuck at `moment` after `timeout` seconds of game time.
    Play& waitUntil(std::string moment, Condition ready, double timeout);
    // Writes the next drawn frame as NAME.png (when shots are asked for).
    Play& shot(std::string name);
    // Ends the run with status 0, saying `what` was reached; the last screen's last move.
    Play& finish(std::string what);

    // One frame of play at game time `now`, before the engine steps.
    Status frame(double now);
    // The shot the last frame asked for, taken once; empty when none.
    std::string takeShot();
    bool wantsShot() const { return !shot_.empty(); }
    // Where the player got stuck.
    const std::string& stuckAt() const { return stuckAt_; }
    // What the run reached when the player finished it.
    const std::string& finishedWith() const { return finishedWith_; }

private:
    struct Move {
        enum class Kind { Press, Path, Hold, Release, Wait, WaitUntil, Shot, Finish };
        Kind kind = Kind::Wait;
        std::vector<Point> points = {};
        double seconds = 0;
        Condition condition = {};
        std::string name = {};
    };

    Play& add(Move move);
    // True when the move has ended by `now`.
    bool step(Move& move, double now);
    bool walk(const Move& move, double elapsed);
    void touch(int phase, engine::Vec2 world);

    std::deque<Move> moves_;
    bool started_ = false;
    double startedAt_ = 0;
    std::vector<engine::Vec2> path_;
    engine::Vec2 finger_;
    int stir_ = 0;
    std::string shot_;
    std::string stuckAt_;
    std::string finishedWith_;
};
