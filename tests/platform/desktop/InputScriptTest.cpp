/*
 * Checks a text script of timed taps, drags and back keys twice over: first how its text parses
 * into events and errors, then how a player turns those events into touch calls. The playing tests
 * run through play(), which parses the text, steps a clock frame by frame and returns what the
 * sink recorded. Each recorded string carries its frame number, so the tests pin down both the
 * order of the calls and the frame each one falls on.
 */
#include "platform/desktop/InputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;
using Kind = ScriptEvent::Kind;

// A tap starts and ends on the same point and lasts 0 seconds, so both points are filled from one
// pair.
ScriptEvent tap(double t, float x, float y, int line, ScriptCoords c = ScriptCoords::Design) {
    return {Kind::Tap, t, {x, y}, {x, y}, 0, c, line};
}

TEST(InputScriptParse, LinesBecomeEvents) {
    auto s = parseInputScript("# a comment\n"
                              "\n"
                              "at 0 tap 384 512\n"
                              "  at 1.5   drag 10 20 30 40 0.25   # trailing comment\n"
                              "screen\n"
                              "at 2 tap -5 2000\n"
                              "at 2 back\n"
                              "design\n"
                              "at 3 tap 1 2\n");
    ASSERT_EQ(s.errors, std::vector<ScriptError>{});
    std::vector<ScriptEvent> expected = {
        tap(0, 384, 512, 3),
        {Kind::Drag, 1.5, {10, 20}, {30, 40}, 0.25, ScriptCoords::Design, 4},
        tap(2, -5, 2000, 6, ScriptCoords::Screen),
        {Kind::Back, 2, {}, {}, 0, ScriptCoords::Screen, 7},
        tap(3, 1, 2, 9),
    };
    EXPECT_EQ(s.events, expected);
}

// One bad line doesn't stop the parse: the errors come in file order and the good lines still give
// events. A drag keeps the finger busy for its duration: the one at 3 for 2 seconds blocks a tap
// at 4.5, while a tap at exactly 5 is accepted.
TEST(InputScriptParse, EveryBadLineIsReportedWithItsNumber) {
    auto s = parseInputScript("at 1 tap 1 2\n"        // 1 fine
                              "tap 1 2\n"             // 2
                              "at x tap 1 2\n"        // 3
                              "at -1 tap 1 2\n"       // 4
                              "at 2 tap 1\n"          // 5
                              "at 2 tap 1 2 3\n"      // 6
                              "at 2 tap 1 two\n"      // 7
                              "at 2 drag 1 2 3 4\n"   // 8
                              "at 2 drag 1 2 3 4 0\n" // 9
                              "at 2 back now\n"       // 10
                              "at 2 click 1 2\n"      // 11
                              "at 0.5 tap 1 2\n"      // 12
                              "at 3 drag 0 0 9 9 2\n" // 13 fine, busy until 5
                              "at 4.5 tap 1 2\n"      // 14
                              "at 5 tap 1 2\n"        // 15 fine
                              "Design\n"              // 16
                              "at\n"                  // 17
                              "at 6 tap 1e39 2\n");   // 18 infinite once a float
    std::vector<int> lines;
    for (auto& e : s.errors)
        lines.push_back(e.line);
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 17, 18}));
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[2].line, 15);

    auto message = [&](int line) {
        for (auto& e : s.errors)
            if (e.line == line)
                return e.message;
        // A line without an error gives an empty text, which fails the comparison. It is spelled
        // std::string() because both returns of the lambda must have the same type.
        return std::string();
    };
    EXPECT_EQ(message(3), "\"x\" is not a time of 0 seconds or more");
    EXPECT_EQ(message(5), "expected \"at SECONDS tap X Y\"");
    EXPECT_EQ(message(7), "\"two\" is not a number");
    EXPECT_EQ(message(18), "\"1e39\" is not a number");
    EXPECT_EQ(message(9), "a drag needs a duration above 0 seconds");
    EXPECT_EQ(message(11), "unknown command \"click\" (tap, drag or back)");
    EXPECT_EQ(message(12), "time 0.5 comes before the line above it");
    EXPECT_EQ(message(14), "starts before the drag of line 13 ends");
}

// Records what the player hands on, one string per call, prefixed with the frame.
struct RecordingSink : InputSink {
    std::vector<std::string> calls;
    int frame = 0;
    void add(const char* what, engine::Vec2 p) {
        // The casts cut off the fraction, so a point a hair under 20 would be recorded as 19.
        calls.push_back(std::to_string(frame) + " " + what + " " + std::to_string(int(p.x)) + "," +
                        std::to_string(int(p.y)));
    }
    void touchBegan(engine::Vec2 p) override { add("began", p); }
    void touchMoved(engine::Vec2 p) override { add("moved", p); }
    void touchEnded(engine::Vec2 p) override { add("ended", p); }
    void backKey() override { calls.push_back(std::to_string(frame) + " back"); }
};

// Steps 1/60 s frames the way the runner does: the time handed over is the time after the step.
std::vector<std::string> play(const std::string& text, engine::Size visible, int frames) {
    auto script = parseInputScript(text);
    EXPECT_EQ(script.errors, std::vector<ScriptError>{});
    RecordingSink sink;
    ScriptPlayer player(script.events, visible, sink);
    double time = 0;
    // The sink's own frame number is the loop counter, so each call is stamped with the frame
    // being played, counted from 1.
    for (sink.frame = 1; sink.frame <= frames; ++sink.frame) {
        time += 1.0 / 60;
        player.advanceTo(time);
    }
    // The frames asked for must be enough for the last gesture to be released, or the play fails
    // here.
    EXPECT_TRUE(player.finished());
    return sink.calls;
}

TEST(InputScriptPlay, TapReleasesOnTheNextFrameAtTheSamePoint) {
    // Design points scale to the visible size and flip to view coordinates (y down).
    EXPECT_EQ(play("at 0.05 tap 384 256", {1080, 1920}, 5),
              (std::vector<std::string>{"3 began 540,1440", "4 ended 540,1440"}));
    // Time 0 is already past at the end of the first step, so the touch begins on frame 1. Screen
    // points aren't scaled, only flipped: 1920 - 20 = 1900.
    EXPECT_EQ(play("screen\nat 0 tap 10 20", {1080, 1920}, 2),
              (std::vector<std::string>{"1 began 10,1900", "2 ended 10,1900"}));
}

TEST(InputScriptPlay, TimesLandOnTheFrameThatReachesThem) {
    // 3.5 s is frame 210, though 210 sums of 1/60 fall a hair short of 3.5.
    auto calls = play("at 3.5 back", {768, 1024}, 211);
    EXPECT_EQ(calls, (std::vector<std::string>{"210 back"}));
}

TEST(InputScriptPlay, DragMovesEachFrameAndEndsExactlyOnItsPoint) {
    // The points flip to a way from 0,0 to 60,60, and 0.05 s is three frames. Progress counts from
    // the frame the touch began, so frames 2, 3 and 4 stand at 20, 40 and 60. The last move and
    // the release share frame 4.
    auto calls = play("screen\nat 0 drag 0 1024 60 964 0.05", {768, 1024}, 6);
    EXPECT_EQ(calls, (std::vector<std::string>{"1 began 0,0", "2 moved 20,20", "3 moved 40,40",
                                               "4 moved 60,60", "4 ended 60,60"}));
}

TEST(InputScriptPlay, EventsDueDuringAGestureWaitForTheFingerToLift) {
    // The back key and the second tap fall due while the first tap still waits for its release.
    auto calls = play("screen\nat 0 tap 1 1024\nat 0 back\nat 0.01 tap 2 1024", {768, 1024}, 3);
    // Frame 2 first lifts the finger, then runs what had waited, in script order. The second tap
    // begins on that same frame and is released on the next.
    EXPECT_EQ(calls, (std::vector<std::string>{"1 began 1,0", "2 ended 1,0", "2 back", "2 began 2,0",
                                               "3 ended 2,0"}));
}

} // namespace
