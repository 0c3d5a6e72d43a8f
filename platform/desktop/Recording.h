#pragma once

#include "engine/input/EventDispatcher.h"
#include "engine/storage/Settings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A recorded play-through (--record, --replay), as text, one line a frame or an event:
//
//   donut-kitchen-recording 1 game 1.0.0     format name, format version, the game's version
//   seed 1234567                             the random source's seed
//   size 768 1024                            the device size
//   calm 0                                   calm mode, the grown-ups' gate and the debug mode
//   gate 0                                     for the run (0 or 1)
//   debug 0
//   zoom 1.5                                 the window zoom given with --zoom, when one was
//   setting int isSound 1                    every saved setting as the run began
//   setting text someKey some%20text         (keys and texts %-escaped: '%', spaces, controls)
//   file webPoster1.png iVBORw0KGgo...       a file of the data folder the play reads, in base64,
//                                              split over lines of the same name
//   touch began 0 384.5 512                  input as the engine received it: touch ID X Y in
//   touch moved 0 390 500                      view points (from the top-left), or a key
//   key released back
//   step 0.016666666666666666                one step of the engine: the events above it are
//   background                                 delivered in it; the app leaving and coming back
//   foreground
//   end                                      the play ended here, not cut short
//
// A file cut short (the program killed) ends without "end", often in the middle of a line: what
// is there up to its last whole line plays.
struct RecordedFile {
    std::string name;
    std::vector<uint8_t> bytes;

    bool operator==(const RecordedFile&) const = default;
};

struct RecordingHeader {
    uint32_t seed = 0;
    int width = 768;
    int height = 1024;
    bool calm = false;
    bool parentalGate = false;
    bool debug = false;
    // The window zoom the run was given: a replay opens at it unless it is given one itself.
    std::optional<double> zoom;
    std::vector<engine::Settings::Entry> settings;
    // What the data folder held for the play to read (the saved posters).
    std::vector<RecordedFile> files;

    bool operator==(const RecordingHeader&) const = default;
};

struct RecordedLine {
    enum class Kind { Step, Input, Background, Foreground };
    Kind kind = Kind::Step;
    double dt = 0;
    engine::EventDispatcher::RawEvent input{};
    // Its line in the file.
    int line = 0;
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedLine> lines;
    // It reached its "end" line; otherwise it was cut short.
    bool complete = false;
    // The last whole line read.
    int lastLine = 0;
};

struct RecordingResult {
    Recording recording;
    // "NAME:LINE: what is wrong", or empty when it can be played.
    std::string error;
};

// A play-through at 60 frames a second with a finger on the screen all along writes about
// 5 MB an hour; a recording past this is no recording of ours.
constexpr size_t kMaxRecordingBytes = size_t{64} << 20;
// A line longer than this is damage (the longest are settings texts).
constexpr size_t kMaxRecordingLine = size_t{16} << 10;
// A file's base64 goes over lines of at most this many characters.
constexpr size_t kMaxFileChunk = size_t{12} << 10;
// A touch id past this is none a screen of ours makes.
constexpr int kMaxTouchId = 63;
// However far a dragged mouse leaves the window, its points stay well inside this.
constexpr float kMaxPointDistance = 1e6f;

// Reads a recording named `name` (for the messages). Outside input: every line is checked.
RecordingResult parseRecording(std::string_view text, const std::string& name);

// What the recording's writer puts into the file, line by line, each ending in '\n'.
std::string formatHeader(const RecordingHeader& header);
// The body's lines, into `out` (a line is far shorter than its size): their length.
size_t formatStep(char (&out)[128], double dt);
size_t formatInput(char (&out)[128], const engine::EventDispatcher::RawEvent& e);
constexpr const char* kBackgroundLine = "background\n";
constexpr const char* kForegroundLine = "foreground\n";
constexpr const char* kEndLine = "end\n";

} // namespace platform
