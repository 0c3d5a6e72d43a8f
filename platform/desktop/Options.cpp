/*
 * Turns the program's arguments into a DesktopOptions or a one-line error, and writes the help,
 * usage and version texts. One table holds an option's name, value placeholder, help and a
 * function that checks and stores its value. parseOptions and helpText both read that table, so a
 * new option needs a row there and a field to store into. parseOptions goes through the arguments
 * from left to right and stops at the first bad one. Conflicts are looked for after the whole line
 * is read, so the order of the options does not matter to them.
 */
#include "platform/desktop/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace platform {

namespace {

// Reads the whole text as one number. from_chars skips no spaces and stops at the first character
// it cannot use, so comparing ptr with end is what refuses "12px", or "1.5" for an int. A value
// too large for T comes back as an error in ec, and a minus sign is refused for an unsigned T. For
// a double, "inf" and "nan" count as numbers, so callers must rule them out.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Splits at the first 'x': "1080x1920" gives 1080 and 1920, while "1x2x3" fails because "2x3" is
// not one number. The results are stored only after both sides passed, so a refused size leaves
// the caller's values as they were.
bool parseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    int w = 0, h = 0;
    if (!parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h))
        return false;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return false;
    width = w;
    height = h;
    return true;
}

// One row of the command line. A null value tells parseOptions that the option takes none, and a
// null help keeps the row out of the help text.
struct Option {
    const char* name;
    const char* value; // null for a flag
    const char* help;
    // False when the value is not acceptable.
    std::function<bool(DesktopOptions&, const std::string&)> apply;
};

// Built at the first call and kept for the rest of the run, so pointers to its rows stay good. A
// flag's function returns the result of assigning true, which sets the field and accepts the
// option in one go. The functions for files and folders store the text first and then refuse it if
// it is empty, as in "--log=".
const std::vector<Option>& optionTable() {
    static const std::vector<Option> table = {
        {"--size", "WxH", "device size in pixels, the game's visible size (default 768x1024)",
         [](DesktopOptions& o, const std::string& v) { return parseSize(v, o.width, o.height); }},
        {"--zoom", "Z",
         "window zoom, 0.1 to 4 (default: the largest that fits the screen); the visible size "
         "stays the device size",
         [](DesktopOptions& o, const std::string& v) {
             // zoomAllowed also refuses the "nan" and "inf" that parseNumber lets through.
             double zoom = 0;
             if (!parseNumber(v, zoom) || !zoomAllowed(zoom))
                 return false;
             o.zoom = zoom;
             return true;
         }},
        {"--headless", nullptr, "no window: offscreen GL, fixed 1/60 s steps as fast as it can",
         [](DesktopOptions& o, const std::string&) { return o.headless = true; }},
        {"--seconds", "N", "stop after N seconds of game time (window or headless)",
         [](DesktopOptions& o, const std::string& v) {
             // Zero is accepted. Without the isfinite test "inf" and "nan" would pass, as neither
             // is below zero.
             double s = 0;
             if (!parseNumber(v, s) || !std::isfinite(s) || s < 0)
                 return false;
             o.seconds = s;
             return true;
         }},
        {"--screenshot", "FILE", "write the last frame as PNG",
         [](DesktopOptions& o, const std::string& v) { return !(o.screenshot = v).empty(); }},
        {"--script", "FILE", "play timed taps, drags and back keys from FILE (format in README.md)",
         [](DesktopOptions& o, const std::string& v) { return !(o.script = v).empty(); }},
        {"--log", "FILE", "copy the log to FILE",
         [](DesktopOptions& o, const std::string& v) { return !(o.logFile = v).empty(); }},
        {"--data", "DIR",
         "writable folder for settings and saved pictures (default ~/.local/share/donut-kitchen)",
         [](DesktopOptions& o, const std::string& v) { return !(o.dataDir = v).empty(); }},
        {"--assets", "DIR", "asset pack folder (default: assets/pack of the build)",
         [](DesktopOptions& o, const std::string& v) { return !(o.assetsDir = v).empty(); }},
        {"--seed", "N", "seed the random source (0 to 4294967295) for a repeatable run",
         [](DesktopOptions& o, const std::string& v) {
             // Read as a uint32_t, so "-1" and "4294967296" are refused rather than wrapped round.
             uint32_t s = 0;
             if (!parseNumber(v, s))
                 return false;
             o.seed = s;
             return true;
         }},
        {"--promo-host", "URL",
         "web service the promotion feeds come from; connected means it takes a TCP connection. "
         "Without it the game is offline: the desktop contacts no outside host",
         [](DesktopOptions& o, const std::string& v) { return !(o.promoHost = v).empty(); }},
        {"--debug", nullptr, "the game's debug mode (isDebug)",
         [](DesktopOptions& o, const std::string&) { return o.debug = true; }},
        {"--calm", nullptr,
         "calm mode for this run: fewer particles, no pulsing buttons or waves, music at half volume",
         [](DesktopOptions& o, const std::string&) { return o.calm = true; }},
        {"--parental-gate", nullptr,
         "the grown-ups' gate for this run: links and videos wait for a grown-up's answer",
         [](DesktopOptions& o, const std::string&) { return o.parentalGate = true; }},
        {"--offline", nullptr, "never connected: the game fetches nothing from the network",
         [](DesktopOptions& o, const std::string&) { return o.offline = true; }},
        {"--demo", nullptr, "show the engine demo scene instead of the game",
         [](DesktopOptions& o, const std::string&) { return o.demo = true; }},
        {"--autoplay", nullptr, "the game plays itself from the title screen, as far as it has players",
         [](DesktopOptions& o, const std::string&) { return o.autoplay = true; }},
        {"--shots", "DIR",
         "with --autoplay: write its named screenshots to DIR as NAME.png; with --replay: a shot of "
         "each screen and of the end",
         [](DesktopOptions& o, const std::string& v) { return !(o.shotsDir = v).empty(); }},
        {"--record", "FILE",
         "record the play (a hand's, a script's or --autoplay's) to FILE as it goes, for --replay",
         [](DesktopOptions& o, const std::string& v) { return !(o.recordFile = v).empty(); }},
        {"--replay", "FILE",
         "play a recording back exactly (its seed, size and settings); the mouse is ignored meanwhile",
         [](DesktopOptions& o, const std::string& v) { return !(o.replayFile = v).empty(); }},
        {"--help", nullptr, "show this text (also -h)",
         [](DesktopOptions& o, const std::string&) { return o.help = true; }},
        {"-h", nullptr, nullptr, [](DesktopOptions& o, const std::string&) { return o.help = true; }},
        {"--version", nullptr, "print the version",
         [](DesktopOptions& o, const std::string&) { return o.version = true; }},
    };
    return table;
}

} // namespace

namespace {

// What a replay takes from its recording, or would make it play another game.
constexpr const char* kNotWithReplay[] = {"--size",     "--seed",   "--calm",   "--parental-gate", "--debug",
                                          "--autoplay", "--script", "--record", "--promo-host"};

// Options that contradict each other; empty when they agree.
std::string conflict(const DesktopOptions& o, const std::vector<std::string>& seen) {
    // Looking for names rather than at fields tells an option that was given from a default:
    // "--size=768x1024" beside --replay is refused although it changes nothing.
    auto given = [&](const char* name) { return std::find(seen.begin(), seen.end(), name) != seen.end(); };
    if (!o.replayFile.empty())
        for (const char* name : kNotWithReplay)
            if (given(name))
                return std::string(
                           "--replay takes its input, size and settings from the recording: not with ") +
                       name;
    if (o.demo && (!o.recordFile.empty() || !o.replayFile.empty()))
        return "--record and --replay are for the game, not the demo";
    // Nothing keeps what the web service sends: a recording is of an offline play.
    if (!o.recordFile.empty() && !o.promoHost.empty() && !o.offline)
        return "--record plays offline: leave out --promo-host or add --offline";
    return "";
}

} // namespace

// Fills the options as it goes, so after an error they hold what was read before it, and callers
// must look at the error first. When an option is repeated, its last value wins.
OptionsResult parseOptions(const std::vector<std::string>& args) {
    OptionsResult result;
    std::vector<std::string> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        size_t eq = arg.find('=');
        // Without '=' eq is npos and substr takes the whole argument. Only the first '=' splits,
        // so a value may contain others: "--log=a=b" gives the name "--log" and the value "a=b".
        std::string name = arg.substr(0, eq);
        const Option* option = nullptr;
        for (const Option& o : optionTable())
            if (name == o.name)
                option = &o;
        if (!option) {
            result.error = "unknown option " + arg;
            return result;
        }
        std::string value;
        if (!option->value) {
            if (eq != std::string::npos) {
                result.error = name + " takes no value";
                return result;
            }
        } else if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // Moves i past the value, or the loop would take it for an option next. A leading dash
            // is no obstacle: "--seconds -1" reaches its function and is refused there as a bad
            // value.
            value = args[++i];
        } else {
            result.error = name + " needs " + option->value;
            return result;
        }
        if (!option->apply(result.options, value)) {
            result.error = "bad value for " + name + ": \"" + value + "\"";
            return result;
        }
        seen.push_back(name);
    }
    result.error = conflict(result.options, seen);
    return result;
}

std::string helpText(const std::string& program) {
    std::string text = "Usage: " + program +
                       " [options]\n\n"
                       "Plays Donut Kitchen in a window, or with --headless offscreen with no window.\n"
                       "The mouse is a finger; Escape or Backspace is the back key.\n\n";
    for (const Option& o : optionTable()) {
        if (!o.help)
            continue; // an alias, named in its option's text
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        // Pads the left column to 22 characters, or to two spaces past a longer one, so that the
        // help text never touches it. "  --size WxH" has 12 characters and gets 10 spaces.
        left.resize(std::max<size_t>(left.size() + 2, 22), ' ');
        text += left + o.help + "\n";
    }
    text += "\nA bad command line is named in one line and exits with status 2.\n";
    return text;
}

std::string usageError(const std::string& program, const std::string& error) {
    return program + ": " + error + " (try " + program + " --help)\n";
}

// Prints the same DK_VERSION that a recording's first line carries, so it shows which recordings
// this program can replay.
std::string versionText() {
    return std::string("donut-kitchen ") + DK_VERSION + "\n";
}

} // namespace platform
