/*
 * Prepares a run to be recorded or replayed and turns its end into an exit status, with RunInput
 * carrying the state between the stages. readInput must come first, because a replay's header and
 * scratch folder change the options that the rest of the start-up reads. Once the data folder is
 * set and the settings are open, startRecordAndReplay puts a recording's start back and opens the
 * recorder. endRecordAndReplay runs after the last frame.
 */
#include "platform/desktop/ReplaySetup.h"

#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"
#include "game/promo/Feeds.h"
#include "platform/desktop/Drivers.h"
#include "platform/desktop/Options.h"
#include "platform/desktop/StartChecks.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace platform {

namespace {
constexpr const char* kTag = "replay";
constexpr const char* kSettingsFile = "settings.db";
// Five posters this size still fit a recording; a real one is a few hundred kilobytes.
constexpr uintmax_t kMaxRecordedFileBytes = uintmax_t{8} << 20;

// What the data folder holds that an offline play reads: the saved posters, which a final photo
// screen shows without a connection. (The feeds and the game list are read only when connected.)
std::vector<RecordedFile> filesThePlayReads() {
    namespace fs = std::filesystem;
    std::vector<RecordedFile> files;
    const std::string folder = engine::Files::get().writablePath();
    for (int turn = 1; turn <= promo::kPosterTurns; ++turn) {
        const std::string name = promo::posterFileName(turn);
        std::error_code ec;
        const uintmax_t size = fs::file_size(folder + name, ec);
        // A poster that was never saved sets ec; it is normal and skipped without a message, as is
        // an empty file.
        if (ec || size == 0)
            continue;
        // Base64 grows 8 MiB to about 10.7 MiB, so five posters at the limit take about 53 of the
        // 64 MiB a recording may have.
        if (size > kMaxRecordedFileBytes) {
            engine::log("record", "%s is too large to record (%ju bytes): the replay goes without it",
                        name.c_str(), size);
            continue;
        }
        if (auto bytes = engine::Files::get().readBytes(folder + name))
            files.push_back({name, std::move(*bytes)});
    }
    return files;
}

// Compares with the same generated names that filesThePlayReads goes through, so what a recording
// collects and what a replay accepts stay in step.
bool isPosterFile(const std::string& name) {
    for (int turn = 1; turn <= promo::kPosterTurns; ++turn)
        if (name == promo::posterFileName(turn))
            return true;
    return false;
}

} // namespace

std::optional<Recording> loadRecording(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the recording %s\n", kProgramName, path.c_str());
        return std::nullopt;
    }
    // Read in pieces up to one byte past the limit, which is enough to refuse it: a huge file (or
    // an endless one) is never read whole.
    constexpr size_t kPiece = size_t{1} << 20;
    std::string text;
    // With <=, a text of exactly the limit still gets another read, so a longer file ends up over
    // the limit instead of passing for one that fits.
    while (in && text.size() <= kMaxRecordingBytes) {
        const size_t had = text.size();
        text.resize(had + kPiece);
        in.read(text.data() + had, static_cast<std::streamsize>(kPiece));
        // The last read comes up short and sets the stream's fail state, which ends the loop;
        // gcount cuts off the zero bytes that resize added.
        text.resize(had + static_cast<size_t>(in.gcount()));
    }
    RecordingResult parsed = parseRecording(text, path);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", kProgramName, parsed.error.c_str());
        return std::nullopt;
    }
    return std::move(parsed.recording);
}

void takeFromRecording(const RecordingHeader& header, DesktopOptions& o) {
    o.width = header.width;
    o.height = header.height;
    o.seed = header.seed;
    o.calm = header.calm;
    o.parentalGate = header.parentalGate;
    o.debug = header.debug;
    if (!o.zoom)
        o.zoom = header.zoom;
    // Set whatever the recorded run used: the header has no field for it.
    o.offline = true;
}

std::string replayFolderProblem(DesktopOptions& o) {
    namespace fs = std::filesystem;
    if (o.dataDir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "donut-kitchen-replay-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return "cannot make a scratch folder for the replay in " + fs::temp_directory_path().string();
        // mkdtemp has replaced the X's in place, so pattern now names the new folder.
        o.dataDir = pattern + "/";
        engine::log(kTag, "the replay plays in the scratch folder %s", o.dataDir.c_str());
        return "";
    }
    std::error_code ec;
    if (fs::exists(fs::path(o.dataDir) / kSettingsFile, ec))
        return "a replay starts from the recording's settings: the data folder " + o.dataDir +
               " holds a game's settings already; name a new or empty folder, or none";
    return "";
}

// Sets the recorded keys but clears none, so the store has to start without settings of its own;
// replayFolderProblem turns down a folder that has them. A file that cannot be written is logged
// and the replay goes on.
void restoreStart(const RecordingHeader& header) {
    const std::string folder = engine::Files::get().writablePath();
    // A recording is outside input: it writes only the files a play reads, never the settings'
    // store or anything else of the folder.
    for (const RecordedFile& file : header.files) {
        if (!isPosterFile(file.name))
            engine::log(kTag, "%s is no file a play reads: left out", file.name.c_str());
        else if (!engine::Files::get().writeBytes(folder + file.name, file.bytes.data(), file.bytes.size()))
            engine::log(kTag, "cannot write %s%s: the replay goes without it", folder.c_str(),
                        file.name.c_str());
    }
    auto& settings = engine::Settings::get();
    for (const auto& [key, value] : header.settings) {
        if (const auto* number = std::get_if<long long>(&value))
            settings.setInt(key, static_cast<int>(*number));
        else
            settings.setString(key, std::get<std::string>(value));
    }
}

RecordingHeader headerFor(const DesktopOptions& o, uint32_t seed) {
    // Filled by position, so the order must follow RecordingHeader's fields: width and height, or
    // two of the three modes, would swap without a compile error.
    return {seed,
            o.width,
            o.height,
            o.calm,
            o.parentalGate,
            o.debug,
            o.zoom,
            engine::Settings::get().entries(),
            filesThePlayReads()};
}

uint32_t freshSeed() {
    return std::random_device{}();
}

int endRecordAndReplay(const DesktopOptions& o, RunInput& input, const ReplayDriver* replay) {
    int status = 0;
    if (input.recorder) {
        input.recorder->finish();
        if (input.recorder->failed()) {
            std::fprintf(stderr, "%s: the recording %s could not be written to its end\n", kProgramName,
                         o.recordFile.c_str());
            status = 1;
        }
    }
    if (replay) {
        // How the replay ended goes to the log and to standard output but leaves the exit status
        // alone; only a failed shot makes it 1.
        const std::string report = replay->report();
        engine::log("replay", "%s", report.c_str());
        std::printf("%s\n", report.c_str());
        if (replay->shotFailed())
            status = 1;
    }
    return status;
}

int readInput(DesktopOptions& o, RunInput& input) {
    // A script or recording that cannot be loaded gives 2, a folder that cannot be used gives 1.
    if (!o.script.empty() && !(input.script = loadScript(o.script)))
        return 2;
    if (o.replayFile.empty())
        return 0;
    if (!(input.recording = loadRecording(o.replayFile)))
        return 2;
    takeFromRecording(input.recording->header, o);
    if (std::string problem = replayFolderProblem(o); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", kProgramName, problem.c_str());
        return 1;
    }
    return 0;
}

bool startRecordAndReplay(const DesktopOptions& o, RunInput& input) {
    // Restoring comes before headerFor, which reads the store and the folder: a replay that is
    // itself recorded then starts its new recording from the restored settings and posters.
    if (input.recording)
        restoreStart(input.recording->header);
    if (o.recordFile.empty())
        return true;
    std::string error;
    // o.seed must hold a value by now, given as an option, taken from a replayed header or made by
    // freshSeed.
    input.recorder = Recorder::create(o.recordFile, headerFor(o, *o.seed), error);
    if (!input.recorder)
        std::fprintf(stderr, "%s: %s\n", kProgramName, error.c_str());
    return input.recorder != nullptr;
}

} // namespace platform
