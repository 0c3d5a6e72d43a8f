// The desktop program's recordings (--replay): what it accepts is in range, and writes back to
// the very same recording.
#include "engine/core/Director.h"
#include "platform/desktop/Recording.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Writes the header first and then the lines in their order, as the parser expects them. The
// formatters return the length they wrote, so leftovers of a longer line in the shared buffer are
// not copied.
std::string rewritten(const platform::Recording& r) {
    std::string text = platform::formatHeader(r.header);
    char line[128];
    for (const platform::RecordedLine& l : r.lines) {
        switch (l.kind) {
        case platform::RecordedLine::Kind::Step:
            text.append(line, platform::formatStep(line, l.dt));
            break;
        case platform::RecordedLine::Kind::Input:
            text.append(line, platform::formatInput(line, l.input));
            break;
        case platform::RecordedLine::Kind::Background:
            text += platform::kBackgroundLine;
            break;
        case platform::RecordedLine::Kind::Foreground:
            text += platform::kForegroundLine;
            break;
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parsed =
        platform::parseRecording(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    // Refusing the input is a proper outcome; the checks below bind only what was accepted.
    if (!parsed.error.empty())
        return 0;
    for (const platform::RecordedLine& l : parsed.recording.lines) {
        // Asked as "not in range" so that NaN, which fails both comparisons, aborts too.
        if (!(l.dt >= 0 && l.dt <= engine::Director::kMaxFrameDelta))
            std::abort();
        if (!std::isfinite(l.input.view.x) || !std::isfinite(l.input.view.y) || l.input.id < 0 ||
            l.input.id > platform::kMaxTouchId)
            std::abort();
    }
    const auto again = platform::parseRecording(rewritten(parsed.recording), "fuzz");
    // The line counts must agree before the loop below may index both recordings together.
    if (!again.error.empty() || !(again.recording.header == parsed.recording.header) ||
        again.recording.lines.size() != parsed.recording.lines.size())
        std::abort();
    for (size_t i = 0; i < again.recording.lines.size(); ++i) {
        const auto &a = again.recording.lines[i], &b = parsed.recording.lines[i];
        // Numbers are compared exactly, so the text form has to keep enough digits to give back
        // the same value.
        if (a.kind != b.kind || a.dt != b.dt || a.input.phase != b.input.phase || a.input.id != b.input.id ||
            a.input.view.x != b.input.view.x || a.input.view.y != b.input.view.y || a.input.key != b.input.key)
            std::abort();
    }
    return 0;
}
