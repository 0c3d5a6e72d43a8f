#pragma once

#include "platform/desktop/InputScript.h"
#include "platform/desktop/Options.h"
#include "platform/desktop/Recorder.h"
#include "platform/desktop/Recording.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Setting a run up to record or to replay, and ending it.
namespace platform {

class ReplayDriver;

// What plays besides the hand: a script, a recording to play back, and what records the play.
struct RunInput {
    std::optional<InputScript> script;
    std::optional<Recording> recording;
    std::unique_ptr<Recorder> recorder;
};

// Reads the script or the recording to replay, which takes the run's options from its header:
// the exit status when they cannot be played, else 0.
int readInput(DesktopOptions& o, RunInput& input);

// Once the settings are open: a replay puts its recording's back, a recording starts with them.
bool startRecordAndReplay(const DesktopOptions& o, RunInput& input);

// The play is over: the recorder and the replay say where it ended. The exit status they make.
int endRecordAndReplay(const DesktopOptions& o, RunInput& input, const ReplayDriver* replay);

// The recording at `path`, or nothing when it cannot be read or is damaged or foreign (the
// one-line reason on standard error).
std::optional<Recording> loadRecording(const std::string& path);

// A replay runs as its recording began: the same size, seed, modes, zoom (unless it is given
// one), and offline.
void takeFromRecording(const RecordingHeader& header, DesktopOptions& o);

// A replay starts from the recording's saved settings, in a folder of its own: a new scratch
// folder unless --data names one, which must not hold a game's settings yet. What is wrong, or
// empty (and o.dataDir is the folder).
std::string replayFolderProblem(DesktopOptions& o);

// Puts the recording's saved settings into the store just opened, and its files into the data
// folder.
void restoreStart(const RecordingHeader& header);

// What a recording of this run begins with; the settings are the store's as it stands, the files
// those of the data folder that the play reads.
RecordingHeader headerFor(const DesktopOptions& o, uint32_t seed);

// A seed for a run that must be repeatable and was given none.
uint32_t freshSeed();

} // namespace platform
