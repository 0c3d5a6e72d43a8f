/*
 * Turns a text script into a list of timed events and plays them into a sink as one finger and a
 * back key. The parser checks each line by itself and against the accepted events before it, so
 * the player can walk the list once, front to back. The player keeps one gesture at a time:
 * advanceTo first carries on the one under way, then starts what is due. Points stay in the
 * script's own coordinates until they are handed to the sink.
 */
#include "platform/desktop/InputScript.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace platform {

namespace {

constexpr float kDesignWidth = 768;
constexpr float kDesignHeight = 1024;

// Game time is a sum of frame steps, so "at 3.5" must not miss the frame that lands a hair short.
constexpr double kTimeSlack = 1e-6;

// Points are narrowed to float: a number must stay finite there too (1e39 is no point).
bool toNumber(const std::string& text, double& out) {
    // The whole word must be used up, so "12px" is refused. from_chars also reads "inf" and "nan",
    // which the isfinite test turns away.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(static_cast<float>(out));
}

std::vector<std::string> words(const std::string& line) {
    // Without a '#', find gives npos and substr keeps the whole line.
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Reads the numbers after the command; the error names what the command needs.
bool numbers(const std::vector<std::string>& w, size_t first, size_t count, std::vector<double>& out,
             const char* usage, std::string& error) {
    // The count must match exactly: "at 3.5 tap 384 200" is five words, the three before the
    // numbers and the two numbers.
    if (w.size() != first + count) {
        error = std::string("expected \"") + usage + "\"";
        return false;
    }
    out.clear();
    for (size_t i = first; i < w.size(); ++i) {
        double v = 0;
        if (!toNumber(w[i], v)) {
            error = "\"" + w[i] + "\" is not a number";
            return false;
        }
        out.push_back(v);
    }
    return true;
}

} // namespace

InputScript parseInputScript(const std::string& text) {
    InputScript script;
    ScriptCoords coords = ScriptCoords::Design;
    double lastTime = 0;
    // When the finger of the last drag lifts; nothing may start before it.
    double busyUntil = 0;
    int busyLine = 0;

    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::vector<std::string> w = words(line);
        if (w.empty())
            continue;
        // A bad line is noted and skipped. It leaves lastTime and busyUntil alone, so it cannot
        // make the lines after it fail the order checks.
        auto fail = [&](std::string message) { script.errors.push_back({number, std::move(message)}); };

        if (w.size() == 1 && w[0] == "design") {
            coords = ScriptCoords::Design;
            continue;
        }
        if (w.size() == 1 && w[0] == "screen") {
            coords = ScriptCoords::Screen;
            continue;
        }
        if (w[0] != "at" || w.size() < 3) {
            fail("expected \"at SECONDS tap|drag|back ...\", \"design\" or \"screen\"");
            continue;
        }
        ScriptEvent e;
        e.line = number;
        // Each event keeps the mode in force at its line, so a later mode line does not change it.
        e.coords = coords;
        if (!toNumber(w[1], e.time) || e.time < 0) {
            fail("\"" + w[1] + "\" is not a time of 0 seconds or more");
            continue;
        }
        std::vector<double> v;
        std::string error;
        const std::string& command = w[2];
        if (command == "tap") {
            if (!numbers(w, 3, 2, v, "at SECONDS tap X Y", error)) {
                fail(error);
                continue;
            }
            e.kind = ScriptEvent::Kind::Tap;
            e.from = e.to = {static_cast<float>(v[0]), static_cast<float>(v[1])};
        } else if (command == "drag") {
            if (!numbers(w, 3, 5, v, "at SECONDS drag X1 Y1 X2 Y2 SECONDS", error)) {
                fail(error);
                continue;
            }
            if (v[4] <= 0) {
                fail("a drag needs a duration above 0 seconds");
                continue;
            }
            e.kind = ScriptEvent::Kind::Drag;
            e.from = {static_cast<float>(v[0]), static_cast<float>(v[1])};
            e.to = {static_cast<float>(v[2]), static_cast<float>(v[3])};
            e.duration = v[4];
        } else if (command == "back") {
            if (w.size() != 3) {
                fail("expected \"at SECONDS back\"");
                continue;
            }
            e.kind = ScriptEvent::Kind::Back;
        } else {
            fail("unknown command \"" + command + "\" (tap, drag or back)");
            continue;
        }

        // Equal times pass; such events play in the order of their lines.
        if (e.time < lastTime) {
            fail("time " + w[1] + " comes before the line above it");
            continue;
        }
        // After "at 4 drag" with 0.5 seconds, an event at 4.4 is refused and one at 4.5 accepted.
        // Taps set no such limit: the player holds back what follows until the release.
        if (e.time < busyUntil) {
            fail("starts before the drag of line " + std::to_string(busyLine) + " ends");
            continue;
        }
        lastTime = e.time;
        if (e.kind == ScriptEvent::Kind::Drag) {
            busyUntil = e.time + e.duration;
            busyLine = number;
        }
        script.events.push_back(e);
    }
    return script;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events, engine::Size visible, InputSink& sink)
    : events_(std::move(events)), visible_(visible), sink_(sink) {}

engine::Vec2 ScriptPlayer::toView(engine::Vec2 p, ScriptCoords coords) const {
    // Each axis scales by itself. On a visible size of 960 x 640, the design point 384, 200
    // becomes 480, 125, and the flip below makes it 480, 515 from the top.
    if (coords == ScriptCoords::Design)
        p = {p.x * visible_.width / kDesignWidth, p.y * visible_.height / kDesignHeight};
    return {p.x, visible_.height - p.y};
}

void ScriptPlayer::advanceTo(double time) {
    // Carrying on comes before starting, so a gesture begun in this call gets its release or first
    // move in the next one at the earliest. A tap and a back both at 1.0 give the press in one
    // frame, then the release and the back key together in the next.
    if (active_)
        carryOn(time);
    while (!active_ && next_ < events_.size() && events_[next_].time <= time + kTimeSlack)
        start(events_[next_++], time);
}

void ScriptPlayer::start(const ScriptEvent& e, double time) {
    switch (e.kind) {
    case ScriptEvent::Kind::Back:
        sink_.backKey();
        break;
    case ScriptEvent::Kind::Tap:
    case ScriptEvent::Kind::Drag:
        sink_.touchBegan(toView(e.from, e.coords));
        active_ = true;
        startedAt_ = time;
        break;
    }
}

void ScriptPlayer::carryOn(double time) {
    // advanceTo moved next_ on when it started this event, so the active one is just behind it.
    const ScriptEvent& e = events_[next_ - 1];
    if (e.kind == ScriptEvent::Kind::Tap) {
        sink_.touchEnded(toView(e.to, e.coords));
        active_ = false;
        return;
    }
    // Measured from the real start: a 0.5 s drag that began on the frame at 4.01 ends on the first
    // frame at 4.51 or later.
    if (time + kTimeSlack >= startedAt_ + e.duration) {
        engine::Vec2 end = toView(e.to, e.coords);
        // Frames seldom land on the exact end, so a last move puts the finger there before it
        // lifts.
        sink_.touchMoved(end);
        sink_.touchEnded(end);
        active_ = false;
        return;
    }
    // Below 1 here, since a drag that has run its time returned above. Halfway from 100, 100 to
    // 300, 300 the finger is at 200, 200, worked out in script coordinates and only then
    // converted.
    auto t = static_cast<float>((time - startedAt_) / e.duration);
    engine::Vec2 p = e.from + (e.to - e.from) * t;
    sink_.touchMoved(toView(p, e.coords));
}

} // namespace platform
