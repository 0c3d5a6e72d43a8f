#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace platform {

// Timed input for runs without a hand on the mouse. One command a line:
//
//   design                       later points are in the 768 x 1024 design, scaled to the visible size
//   screen                       later points are screen points of the visible size
//   at 3.5 tap 384 200           press and release (the release comes one frame later)
//   at 4 drag 100 100 300 300 0.5   press, move there over 0.5 s, release
//   at 6 back                    the back key
//
// Points count from the bottom-left corner, as the game places its nodes. Times are seconds of
// game time, in order; '#' starts a comment. Points are in design space until a mode line says
// otherwise.
enum class ScriptCoords { Design, Screen };

struct ScriptEvent {
    enum class Kind { Tap, Drag, Back };
    Kind kind = Kind::Tap;
    double time = 0;
    engine::Vec2 from;
    engine::Vec2 to;
    double duration = 0;
    ScriptCoords coords = ScriptCoords::Design;
    int line = 0;

    bool operator==(const ScriptEvent&) const = default;
};

struct ScriptError {
    int line = 0;
    std::string message;

    bool operator==(const ScriptError&) const = default;
};

struct InputScript {
    std::vector<ScriptEvent> events;
    // Every bad line, not just the first, so one edit fixes them all.
    std::vector<ScriptError> errors;
};

InputScript parseInputScript(const std::string& text);

// Where played input goes, in view coordinates (from the top-left corner, y down).
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void touchBegan(engine::Vec2 view) = 0;
    virtual void touchMoved(engine::Vec2 view) = 0;
    virtual void touchEnded(engine::Vec2 view) = 0;
    virtual void backKey() = 0;
};

// Plays a script against game time on a screen of the visible size. A gesture still under way
// holds back the events after it, so the one finger never jumps.
class ScriptPlayer {
public:
    ScriptPlayer(std::vector<ScriptEvent> events, engine::Size visible, InputSink& sink);

    // Call before the step that brings game time to `time`: hands the sink what is due by then.
    void advanceTo(double time);
    bool finished() const { return next_ == events_.size() && !active_; }

private:
    engine::Vec2 toView(engine::Vec2 p, ScriptCoords coords) const;
    void start(const ScriptEvent& e, double time);
    void carryOn(double time);

    std::vector<ScriptEvent> events_;
    engine::Size visible_;
    InputSink& sink_;
    size_t next_ = 0;
    // The finger is in the gesture of the last event started: a tap waiting for its release or
    // a drag under way.
    bool active_ = false;
    // A drag lasts its full duration from the frame its finger went down, however late that was.
    double startedAt_ = 0;
};

} // namespace platform
