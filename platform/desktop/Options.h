#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The program's name, as its messages and its data folder spell it.
constexpr const char* kProgramName = "donut-kitchen";
// The longest side of a device: larger than any phone or tablet, small enough that
// width * height * 4 stays far from overflow.
constexpr int kMaxSide = 8192;
// The window zoom's range: from a tablet shown small to a small screen shown large.
constexpr double kMinZoom = 0.1, kMaxZoom = 4;
// Whether a zoom lies in that range; NaN does not.
constexpr bool zoomAllowed(double zoom) {
    return zoom >= kMinZoom && zoom <= kMaxZoom;
}

// What the command line of the desktop program asks for.
struct DesktopOptions {
    // The device being played on: the game's visible size, whatever the zoom.
    int width = 768;
    int height = 1024;
    // Window pixels per device pixel; without it the window takes the largest zoom that fits
    // the screen's usable area.
    std::optional<double> zoom;
    bool headless = false;
    // Game time after which the program stops; none runs until the game ends.
    std::optional<double> seconds;
    std::string screenshot;
    std::string script;
    std::string logFile;
    std::string dataDir;
    std::string assetsDir;
    std::optional<uint32_t> seed;
    std::string promoHost;
    bool debug = false;
    // Calm mode for this run (calmModeForRun), whatever the saved settings hold.
    bool calm = false;
    // The grown-ups' gate for this run (parentalGateForRun), whatever the saved settings hold.
    bool parentalGate = false;
    bool offline = false;
    bool demo = false;
    // The game plays itself; with shotsDir it writes its named screenshots there.
    bool autoplay = false;
    std::string shotsDir;
    // Record the play to this file as it goes; or play such a recording back.
    std::string recordFile;
    std::string replayFile;
    bool help = false;
    bool version = false;
};

struct OptionsResult {
    DesktopOptions options;
    // Empty when the command line was understood.
    std::string error;
};

// Options take their value as the next argument or after '=' ("--size=1080x1920").
OptionsResult parseOptions(const std::vector<std::string>& args);

std::string helpText(const std::string& program);
// The one line a bad command line gets: what was wrong, and where to look.
std::string usageError(const std::string& program, const std::string& error);
// "donut-kitchen VERSION".
std::string versionText();

} // namespace platform
