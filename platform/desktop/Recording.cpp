/*
 * Converts a recording between its text and the Recording structure. The text has one item a line,
 * with single spaces between words: six fixed header lines, then an optional zoom, settings and
 * files, then inputs, steps and lifecycle changes, and at last "end". parseRecording cuts the text
 * into lines and hands them to a Parser, which fills the result and stops at the first error. The
 * format functions write what the Parser reads and share its word tables, so a change to one side
 * needs the same change to the other.
 */
#include "platform/desktop/Recording.h"

#include "engine/core/Director.h"
#include "platform/desktop/Options.h"
#include "platform/desktop/RecordingCodec.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

namespace platform {

namespace {

using Phase = engine::EventDispatcher::Phase;
using engine::KeyCode;

// Both words are compared exactly with the first line of a file, so changing either one makes
// existing recordings unreadable.
constexpr std::string_view kFormatName = "donut-kitchen-recording";
constexpr std::string_view kFormatVersion = "1";

// The tables of these rows are used both ways: the parser looks up a phase by its word,
// formatInput a word by its phase.
struct PhaseName {
    Phase phase;
    std::string_view word;
};
constexpr PhaseName kTouchPhases[] = {{Phase::Began, "began"},
                                      {Phase::Moved, "moved"},
                                      {Phase::Ended, "ended"},
                                      {Phase::Cancelled, "cancelled"}};
constexpr PhaseName kKeyPhases[] = {{Phase::KeyDown, "pressed"}, {Phase::KeyUp, "released"}};

struct KeyName {
    KeyCode key;
    std::string_view word;
};
constexpr KeyName kKeys[] = {{KeyCode::Back, "back"},   {KeyCode::Menu, "menu"}, {KeyCode::Enter, "enter"},
                             {KeyCode::Space, "space"}, {KeyCode::Left, "left"}, {KeyCode::Right, "right"},
                             {KeyCode::Up, "up"},       {KeyCode::Down, "down"}, {KeyCode::Other, "other"}};

// The three header flags, in their order after "size".
constexpr std::string_view kFlags[] = {"calm", "gate", "debug"};

// Gives the first matching row, or null when there is none, which the parser reports as a bad
// line.
template <class Row, size_t N, class Pred>
const Row* findRow(const Row (&rows)[N], Pred pred) {
    for (const Row& row : rows)
        if (pred(row))
            return &row;
    return nullptr;
}

// The shortest text that reads back as the very same double.
std::string zoomText(double zoom) {
    // A double's shortest form takes at most 24 characters ("-2.2250738585072014e-308").
    constexpr size_t kZoomTextChars = 32;
    char out[kZoomTextChars];
    // to_chars writes no terminating null, so the string is built from the range between out and
    // end. A failure gives an empty text.
    const auto [end, ec] = std::to_chars(out, out + sizeof out, zoom);
    return {out, ec == std::errc() ? end : out};
}

bool isKeyPhase(Phase p) {
    return p == Phase::KeyDown || p == Phase::KeyUp;
}

// Splits at every single space and drops nothing: "a  b" gives "a", "" and "b", and an empty line
// gives one empty word. So w[0] can be read without a size check, and doubled or trailing spaces
// make a line fail its word count. The views point into the line and must not outlive it.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // Runs one past the last character so that the final word, which has no space after it, is
    // added too.
    for (size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == ' ') {
            out.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// Accepts the text only when all of it is one number that fits T. After a false result out may
// still have changed: "12x" leaves 12 in it.
template <class T>
bool number(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool flag(std::string_view text, bool& out) {
    if (text != "0" && text != "1")
        return false;
    out = text == "1";
    return true;
}

// Reads the file line by line; the first error stops it.
class Parser {
public:
    // Keeps references to both arguments, so the name and the result must outlive the parser.
    Parser(const std::string& name, RecordingResult& result) : name_(name), result_(result) {}

    // Returns false so that a caller can report and give up in one statement. The message has the
    // form "NAME:LINE: what was wrong".
    bool fail(int line, const std::string& message) {
        result_.error = name_ + ":" + std::to_string(line) + ": " + message;
        return false;
    }
    bool header(int n, std::string_view line);
    bool body(int n, std::string_view line);
    // The fixed lines are the format line, seed, size and the three flags. Reading the sixth
    // raises headerLine_ to 7, and from then on lines belong to body.
    bool headerDone() const { return headerLine_ > 6; }

private:
    bool firstLine(int n, const std::vector<std::string_view>& w);
    bool setting(int n, std::string_view line);
    bool file(int n, const std::vector<std::string_view>& w);
    bool zoom(int n, const std::vector<std::string_view>& w);
    bool input(int n, const std::vector<std::string_view>& w);

    const std::string& name_;
    RecordingResult& result_;
    // The header's fixed line to read next, from 1.
    int headerLine_ = 1;
};

// The order of the tests picks the most useful message: first whether this is a recording at all,
// then its word count, then the format, then the game version. The count must also come before
// w[1] and w[3] are read. Only a recording made by exactly this version passes.
bool Parser::firstLine(int n, const std::vector<std::string_view>& w) {
    if (w[0] != kFormatName)
        return fail(n, "not a Donut Kitchen recording (it must begin with \"" + std::string(kFormatName) +
                           "\")");
    if (w.size() != 4 || w[2] != "game")
        return fail(n, "expected \"" + std::string(kFormatName) + " VERSION game GAME-VERSION\"");
    if (w[1] != kFormatVersion)
        return fail(n, "recording format " + std::string(w[1]) + ", this program reads format " +
                           std::string(kFormatVersion));
    if (w[3] != DK_VERSION)
        return fail(n, "recorded by Donut Kitchen " + std::string(w[3]) + ", this is " + DK_VERSION +
                           ": play it with the version that made it");
    return true;
}

bool Parser::header(int n, std::string_view line) {
    const std::vector<std::string_view> w = words(line);
    RecordingHeader& h = result_.recording.header;
    // Counts up before the chosen case runs, so inside the cases headerLine_ is already one ahead.
    switch (headerLine_++) {
    case 1:
        return firstLine(n, w);
    case 2:
        if (w.size() != 2 || w[0] != "seed" || !number(w[1], h.seed))
            return fail(n, "expected \"seed N\" with N from 0 to 4294967295");
        return true;
    case 3:
        if (w.size() != 3 || w[0] != "size" || !number(w[1], h.width) || !number(w[2], h.height) ||
            h.width < 1 || h.height < 1 || h.width > kMaxSide || h.height > kMaxSide)
            return fail(n, "expected \"size W H\" with W and H from 1 to " + std::to_string(kMaxSide));
        return true;
    default: {
        const std::string_view name = kFlags[headerLine_ - 5];
        bool* target[] = {&h.calm, &h.parentalGate, &h.debug};
        if (w.size() != 2 || w[0] != name || !flag(w[1], *target[headerLine_ - 5]))
            return fail(n, "expected \"" + std::string(name) + " 0\" or \"" + std::string(name) + " 1\"");
        return true;
    }
    }
}

bool Parser::setting(int n, std::string_view line) {
    const std::vector<std::string_view> w = words(line);
    const std::string usage = "expected \"setting int KEY N\" or \"setting text KEY TEXT\"";
    if (w.size() < 3 || w[2].empty())
        return fail(n, usage);
    std::optional<std::string> key = unescape(w[2]);
    if (!key)
        return fail(n, "a bad %-escape in the key \"" + std::string(w[2]) + "\"");
    if (w[1] == "int") {
        // Read as an int, so a number outside that range is refused here. The cast then picks the
        // long long alternative of the value, the one formatHeader looks for.
        int value = 0;
        if (w.size() != 4 || !number(w[3], value))
            return fail(n, "expected \"setting int KEY N\" with N from " + std::to_string(INT_MIN) + " to " +
                               std::to_string(INT_MAX));
        result_.recording.header.settings.push_back({*key, static_cast<long long>(value)});
        return true;
    }
    if (w[1] != "text" || w.size() > 4)
        return fail(n, usage);
    // A line of three words is a setting with an empty text, which formatHeader writes without a
    // trailing space. With four words the last one is unescaped, and a null result means that
    // failed.
    std::optional<std::string> text = w.size() == 4 ? unescape(w[3]) : std::string();
    if (!text)
        return fail(n, "a bad %-escape in the text of \"" + *key + "\"");
    result_.recording.header.settings.push_back({*key, *text});
    return true;
}

bool Parser::file(int n, const std::vector<std::string_view>& w) {
    if (w.size() != 3 || w[2].empty() || w[2].size() > kMaxFileChunk)
        return fail(n, "expected \"file NAME BASE64\" with at most " + std::to_string(kMaxFileChunk) +
                           " characters of base64");
    if (!isPlainFileName(w[1]))
        return fail(n, "\"" + std::string(w[1].substr(0, 80)) +
                           "\" is no file name of the data folder (letters, digits, '_', '-', '.')");
    std::optional<std::vector<uint8_t>> bytes = base64Decode(w[2]);
    if (!bytes)
        return fail(n, "the file " + std::string(w[1]) + " is not in base64 here");
    // With lines for a, a and b, the second adds to the first file and the third starts a new one.
    // Another line for a is then an error, as only the last file can still grow.
    auto& files = result_.recording.header.files;
    // A file's lines follow each other: a name that comes back later is a second file of that name.
    if (files.empty() || files.back().name != w[1]) {
        for (const RecordedFile& f : files)
            if (f.name == w[1])
                return fail(n, "the file " + f.name + " a second time");
        files.push_back({std::string(w[1]), {}});
    }
    // Each line was decoded by itself, so a file is put together by joining the bytes in line
    // order.
    files.back().bytes.insert(files.back().bytes.end(), bytes->begin(), bytes->end());
    return true;
}

// Older recordings have no zoom line: their replays open as large as fits.
bool Parser::zoom(int n, const std::vector<std::string_view>& w) {
    RecordingHeader& h = result_.recording.header;
    // Anything already read beyond the fixed header makes the zoom line come too late, and a zoom
    // already set makes it a second one.
    if (h.zoom || !h.settings.empty() || !h.files.empty() || !result_.recording.lines.empty())
        return fail(n, "a zoom goes once, right after the line \"debug\"");
    double z = 0;
    if (w.size() != 2 || !number(w[1], z) || !zoomAllowed(z))
        return fail(n, "expected \"zoom Z\" with Z from " + zoomText(kMinZoom) + " to " + zoomText(kMaxZoom));
    h.zoom = z;
    return true;
}

bool Parser::input(int n, const std::vector<std::string_view>& w) {
    RecordedLine out;
    out.kind = RecordedLine::Kind::Input;
    out.line = n;
    if (w[0] == "key") {
        // The word count is tested before w[1] and w[2] are read. With a wrong count both rows
        // stay null and the line is refused.
        const PhaseName* phase =
            w.size() == 3 ? findRow(kKeyPhases, [&](auto& r) { return r.word == w[1]; }) : nullptr;
        const KeyName* key =
            w.size() == 3 ? findRow(kKeys, [&](auto& r) { return r.word == w[2]; }) : nullptr;
        if (!phase || !key)
            return fail(n,
                        "expected \"key pressed|released back|menu|enter|space|left|right|up|down|other\"");
        out.input = {phase->phase, 0, {}, key->key};
    } else {
        const PhaseName* phase =
            w.size() == 5 ? findRow(kTouchPhases, [&](auto& r) { return r.word == w[1]; }) : nullptr;
        int id = 0;
        engine::Vec2 at;
        // A null phase also stands for a wrong word count, so it must be tested first: only then
        // do w[2] to w[4] surely exist.
        if (!phase || !number(w[2], id) || !number(w[3], at.x) || !number(w[4], at.y))
            return fail(n, "expected \"touch began|moved|ended|cancelled ID X Y\"");
        if (id < 0 || id > kMaxTouchId)
            return fail(n,
                        "touch id " + std::to_string(id) + ": expected 0 to " + std::to_string(kMaxTouchId));
        // The number reader takes "inf" and "nan" for a float. A NaN would pass both distance
        // tests, since comparisons with it are false, so isfinite has to catch it.
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || std::fabs(at.x) > kMaxPointDistance ||
            std::fabs(at.y) > kMaxPointDistance)
            return fail(n, "the point " + std::string(w[3]) + " " + std::string(w[4]) +
                               " is far off any screen");
        // A touch has no key, so Other only fills the field.
        out.input = {phase->phase, id, at, KeyCode::Other};
    }
    result_.recording.lines.push_back(out);
    return true;
}

// Chooses by the first word. Settings and files are refused once r.lines has an entry, which keeps
// everything the play starts from ahead of its first input or step.
bool Parser::body(int n, std::string_view line) {
    Recording& r = result_.recording;
    if (r.complete)
        return fail(n, "a line after \"end\"");
    const std::vector<std::string_view> w = words(line);
    if (w[0] == "zoom")
        return zoom(n, w);
    if (w[0] == "setting")
        return r.lines.empty() ? setting(n, line) : fail(n, "a setting after the play began");
    if (w[0] == "file")
        return r.lines.empty() ? file(n, w) : fail(n, "a file after the play began");
    if (w[0] == "touch" || w[0] == "key")
        return input(n, w);
    if (w[0] == "step") {
        double dt = 0;
        if (w.size() != 2 || !number(w[1], dt))
            return fail(n, "expected \"step SECONDS\"");
        // Asks for the good range and negates it, so that NaN, which fails every comparison, is
        // refused as well. Both 0 and the maximum are accepted.
        if (!(dt >= 0 && dt <= engine::Director::kMaxFrameDelta))
            return fail(n, "a step of " + std::string(w[1]) + " s: expected 0 to " +
                               std::to_string(engine::Director::kMaxFrameDelta));
        r.lines.push_back({RecordedLine::Kind::Step, dt, {}, n});
        return true;
    }
    if (w.size() == 1 && (w[0] == "background" || w[0] == "foreground")) {
        r.lines.push_back(
            {w[0] == "background" ? RecordedLine::Kind::Background : RecordedLine::Kind::Foreground,
             0,
             {},
             n});
        return true;
    }
    if (w.size() == 1 && w[0] == "end") {
        // Stays false for a recording that was cut short. Such a recording is still read without
        // an error, so complete is what tells the two apart.
        r.complete = true;
        return true;
    }
    return fail(n, "\"" + std::string(w[0].substr(0, 40)) + "\" is not a line of a recording");
}

} // namespace

// On an error the recording holds what was read up to that point, so callers must look at the
// error first.
RecordingResult parseRecording(std::string_view text, const std::string& name) {
    RecordingResult result;
    if (text.size() > kMaxRecordingBytes) {
        result.error =
            name + ": larger than a recording can be (" + std::to_string(kMaxRecordingBytes >> 20) + " MiB)";
        return result;
    }
    Parser parser(name, result);
    int n = 0;
    for (size_t start = 0; start < text.size();) {
        ++n;
        const size_t end = text.find('\n', start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        // Tested before the missing newline is looked at, so an overlong unfinished last line is
        // an error and not just dropped.
        if (line.size() > kMaxRecordingLine) {
            parser.fail(n, "longer than a line of a recording can be (" + std::to_string(kMaxRecordingLine) +
                               " bytes)");
            return result;
        }
        // The writer was stopped in the middle of its last line: play up to the line before.
        if (end == std::string_view::npos)
            break;
        // Only lines with their newline get here. This matters for numbers: "step 0.016" cut to
        // "step 0.0" would still read as a valid step, of another length.
        start = end + 1;
        if (!(parser.headerDone() ? parser.body(n, line) : parser.header(n, line)))
            return result;
        // Moves on only after a line was accepted, so a dropped last line is not counted.
        result.recording.lastLine = n;
    }
    if (!parser.headerDone())
        parser.fail(n == 0 ? 1 : n,
                    n == 0 ? "empty, not a recording" : "the recording ends before its header does");
    return result;
}

// Writes the lines in the order the Parser demands: the six fixed ones, then the zoom, which must
// come before any setting or file.
std::string formatHeader(const RecordingHeader& h) {
    std::string out =
        std::string(kFormatName) + " " + std::string(kFormatVersion) + " game " + DK_VERSION + "\n";
    out += "seed " + std::to_string(h.seed) + "\n";
    out += "size " + std::to_string(h.width) + " " + std::to_string(h.height) + "\n";
    // Must stand in the order of kFlags, as the targets in Parser::header do.
    const bool values[] = {h.calm, h.parentalGate, h.debug};
    for (size_t i = 0; i < std::size(kFlags); ++i)
        out += std::string(kFlags[i]) + (values[i] ? " 1\n" : " 0\n");
    if (h.zoom)
        out += "zoom " + zoomText(*h.zoom) + "\n";
    for (const auto& [key, value] : h.settings) {
        if (const auto* number = std::get_if<long long>(&value))
            out += "setting int " + escape(key) + " " + std::to_string(*number) + "\n";
        else if (const std::string& text = std::get<std::string>(value); text.empty())
            out += "setting text " + escape(key) + "\n";
        else
            out += "setting text " + escape(key) + " " + escape(text) + "\n";
    }
    // Whole groups of three bytes a line, so that each line is base64 of its own.
    constexpr size_t kBytesALine = kMaxFileChunk / 4 * 3;
    for (const RecordedFile& f : h.files)
        for (size_t at = 0; at < f.bytes.size(); at += kBytesALine)
            out += "file " + f.name + " " +
                   base64Encode(f.bytes.data() + at, std::min(kBytesALine, f.bytes.size() - at)) + "\n";
    return out;
}

// Returns the length without the terminating null, so that Recorder::write puts out just the line.
// At 17 digits a double takes at most 24 characters, far less than the buffer holds.
size_t formatStep(char (&out)[128], double dt) {
    // 17 digits bring the very same double back.
    return static_cast<size_t>(std::snprintf(out, sizeof out, "step %.17g\n", dt));
}

// Each phase and key that comes here needs a row in the tables, as the rows found are used
// directly. Phases other than KeyDown and KeyUp are looked up as touches.
size_t formatInput(char (&out)[128], const engine::EventDispatcher::RawEvent& e) {
    if (isKeyPhase(e.phase)) {
        const PhaseName* phase = findRow(kKeyPhases, [&](auto& r) { return r.phase == e.phase; });
        const KeyName* key = findRow(kKeys, [&](auto& r) { return r.key == e.key; });
        // The words are string_views, which carry a length and no promise of a terminating null,
        // so "%.*s" is given the length of each.
        return static_cast<size_t>(std::snprintf(out, sizeof out, "key %.*s %.*s\n", int(phase->word.size()),
                                                 phase->word.data(), int(key->word.size()),
                                                 key->word.data()));
    }
    const PhaseName* phase = findRow(kTouchPhases, [&](auto& r) { return r.phase == e.phase; });
    // 9 digits bring the very same float back.
    return static_cast<size_t>(std::snprintf(out, sizeof out, "touch %.*s %d %.9g %.9g\n",
                                             int(phase->word.size()), phase->word.data(), e.id,
                                             static_cast<double>(e.view.x), static_cast<double>(e.view.y)));
}

} // namespace platform
