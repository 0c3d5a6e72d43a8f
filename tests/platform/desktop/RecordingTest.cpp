#include "platform/desktop/Recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::KeyCode;
using Phase = engine::EventDispatcher::Phase;
using platform::formatHeader;
using platform::formatInput;
using platform::formatStep;
using platform::parseRecording;
using platform::RecordedLine;
using platform::RecordingHeader;

// The first line this build writes, and what follows it in a plain header.
std::string firstLine() {
    // Taken from a real header rather than written out, because the line carries the game's
    // version and would go stale with each new one.
    const std::string header = formatHeader({});
    // The 1 keeps the line break, so the rest of the header can be added directly.
    return header.substr(0, header.find('\n') + 1);
}
// Five lines in the order the parser demands. The optional zoom, settings and files would come
// after them.
const std::string kRestOfHeader = "seed 7\nsize 768 1024\ncalm 0\ngate 0\ndebug 0\n";

std::string line(const engine::EventDispatcher::RawEvent& e) {
    char out[128];
    // The formatter fills the buffer and returns its length, and the string is built from both.
    // The text already ends in a line break.
    return {out, formatInput(out, e)};
}
std::string step(double dt) {
    char out[128];
    return {out, formatStep(out, dt)};
}

// A short play as the recorder writes it: a tap over two steps, the back key, a trip to the
// background, and its end.
const std::vector<std::string> kBody = {
    line({Phase::Began, 0, {0.1f, 1023.75f}, KeyCode::Other}),
    step(1.0 / 60),
    line({Phase::Moved, 3, {-12.5f, 1e5f}, KeyCode::Other}),
    line({Phase::Ended, 3, {-12.5f, 1e5f}, KeyCode::Other}),
    line({Phase::Cancelled, 0, {0, 0}, KeyCode::Other}),
    step(0.0331234567891),
    line({Phase::KeyDown, 0, {}, KeyCode::Back}),
    line({Phase::KeyUp, 0, {}, KeyCode::Back}),
    platform::kBackgroundLine,
    platform::kForegroundLine,
    step(0),
    platform::kEndLine,
};

// Puts nothing between the lines, as each brings its own line break.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l;
    return out;
}

TEST(Recording, WhatTheRecorderWritesReadsBackExactly) {
    RecordingHeader header;
    header.seed = 4294967295u;
    header.width = 1080;
    header.height = 1920;
    header.calm = true;
    header.debug = true;
    // The texts hold what would break a line into wrong pieces if written as it is: spaces, a
    // percent sign, a line break and a tab. The empty text must come back as a setting too, and
    // the int is the lowest allowed.
    header.settings = {{"isSound", 1LL},
                       {"a key with spaces", -2147483648LL},
                       {"note", std::string("100% sure\nof it\t")},
                       {"empty", std::string()}};
    // Every byte value, over several lines, and a file of one byte.
    std::vector<uint8_t> poster(3 * platform::kMaxFileChunk);
    // 7 shares no factor with 256, so each full run of 256 bytes holds every value once. i / 256
    // shifts each run by one: byte 1 is 7 and byte 257 is 8. Neighbouring runs therefore differ,
    // and a piece lost or put in the wrong place would show.
    for (size_t i = 0; i < poster.size(); ++i)
        poster[i] = static_cast<uint8_t>(i * 7 + i / 256);
    header.files = {{"webPoster1.png", poster}, {"webPoster2.png", {0xff}}};
    const std::string written = formatHeader(header);
    const auto r = parseRecording(written + joined(kBody), "play.txt");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.recording.header, header);
    // The files and settings make the header's length vary, so its lines are counted for the line
    // number checked at the end.
    const size_t headerLines = static_cast<size_t>(std::count(written.begin(), written.end(), '\n'));
    EXPECT_TRUE(r.recording.complete);

    const auto& lines = r.recording.lines;
    // The end line sets complete and isn't kept among the lines, so the body's 12 lines give 11.
    ASSERT_EQ(lines.size(), kBody.size() - 1);
    EXPECT_EQ(lines[0].kind, RecordedLine::Kind::Input);
    EXPECT_EQ(lines[0].input.phase, Phase::Began);
    EXPECT_EQ(lines[0].input.view.x, 0.1f) << "a point comes back to the very float";
    EXPECT_EQ(lines[0].input.view.y, 1023.75f);
    EXPECT_EQ(lines[1].dt, 1.0 / 60) << "a step comes back to the very double";
    EXPECT_EQ(lines[2].input.id, 3);
    EXPECT_EQ(lines[2].input.view.y, 1e5f);
    EXPECT_EQ(lines[4].input.phase, Phase::Cancelled);
    EXPECT_EQ(lines[5].dt, 0.0331234567891);
    EXPECT_EQ(lines[6].input.phase, Phase::KeyDown);
    EXPECT_EQ(lines[7].input.key, KeyCode::Back);
    EXPECT_EQ(lines[8].kind, RecordedLine::Kind::Background);
    EXPECT_EQ(lines[9].kind, RecordedLine::Kind::Foreground);
    EXPECT_EQ(lines[10].dt, 0);
    // Index 10 is the eleventh line of the body, so it stands 11 lines below the header's last.
    EXPECT_EQ(lines[10].line, static_cast<int>(headerLines + 11))
        << "each line knows where it stands in the file";
}

// A zoomed run's zoom comes back exactly; a run without one writes the header older recordings
// have, which reads back without a zoom.
TEST(Recording, TheZoomIsKeptWhenTheRunHadOne) {
    // 0.1 and 4 are the ends of the range the parser takes, and the long fraction needs its full
    // digits to come back as the same double.
    const std::optional<double> cases[] = {std::nullopt, 0.1, 1.5, 4, 0.7071067811865476};
    for (const std::optional<double>& zoom : cases) {
        RecordingHeader header;
        header.seed = 7;
        header.zoom = zoom;
        header.settings = {{"isSound", 1LL}};
        const std::string written = formatHeader(header);
        // The line break in front makes sure that a line begins with zoom, rather than the word
        // turning up somewhere in another line.
        EXPECT_EQ(written.find("\nzoom ") != std::string::npos, zoom.has_value()) << written;
        if (!zoom) {
            // Compared with the literal text, so a header without a zoom can't gain or lose a line
            // unnoticed.
            EXPECT_EQ(written, firstLine() + kRestOfHeader + "setting int isSound 1\n");
        }
        const auto r = parseRecording(written + joined(kBody), "play.txt");
        ASSERT_EQ(r.error, "") << written;
        EXPECT_EQ(r.recording.header, header) << written;
    }
}

// A kill stops the writer anywhere, even in the middle of a line: the whole lines before it play.
TEST(Recording, CutAnywhereItPlaysItsWholeLinesUpToTheCut) {
    const std::string head = firstLine() + kRestOfHeader;
    const std::string body = joined(kBody);
    // Tries every length, from the bare header to the full body, so each line is also cut in the
    // middle of a number or a word.
    for (size_t cut = 0; cut <= body.size(); ++cut) {
        const auto r = parseRecording(head + body.substr(0, cut), "play.txt");
        ASSERT_EQ(r.error, "") << "cut at " << cut;
        size_t whole = 0, bytes = 0;
        // Counts the lines that fit whole into the cut, line break included. A cut one byte short
        // of the first line's end gives 0: a number missing its last digits must be dropped, not
        // played as a smaller one.
        while (whole < kBody.size() && bytes + kBody[whole].size() <= cut)
            bytes += kBody[whole++].size();
        const bool reachedEnd = whole == kBody.size();
        EXPECT_EQ(r.recording.complete, reachedEnd) << "cut at " << cut;
        // Once the end line is whole it counts towards the cut but not towards the lines: 12 whole
        // lines give 11.
        EXPECT_EQ(r.recording.lines.size(), reachedEnd ? whole - 1 : whole) << "cut at " << cut;
        // The last whole line counts from the top of the file: 6 header lines plus those of the
        // body, so 6 for the bare header and 18 for the full body.
        EXPECT_EQ(r.recording.lastLine, static_cast<int>(6 + whole)) << "cut at " << cut;
    }
}

TEST(Recording, DamagedOrForeignRecordingsAreRefusedNamingTheLine) {
    const std::string first = firstLine();
    // The version is what follows the last space, without the line break. With 0.9.0 the line has
    // 37 characters and its last space is at index 30, so the length is 37 - 30 - 2 = 5.
    const std::string version = first.substr(first.rfind(' ') + 1, first.size() - first.rfind(' ') - 2);
    const std::string head = first + kRestOfHeader;
    // Header lines come in a fixed order, so a size in the seed's place is reported as a missing
    // seed. Zoom, settings and files must come before the first step. Neighbouring lines with one
    // file name continue that file, but the name may not return after another file. Fields are
    // parted by exactly one space, and a carriage return counts as part of the line. File names
    // are taken literally: "a%2Fb" is refused for its percent sign, not decoded.
    const std::pair<std::string, std::string> cases[] = {
        {"", "play.txt:1: empty, not a recording"},
        {"P1\n# an input script\n", "play.txt:1: not a Donut Kitchen recording (it must begin with "
                                    "\"donut-kitchen-recording\")"},
        {"donut-kitchen-recording 1\n", "play.txt:1: expected \"donut-kitchen-recording VERSION game "
                                        "GAME-VERSION\""},
        {"donut-kitchen-recording 2 game " + version + "\n" + kRestOfHeader,
         "play.txt:1: recording format 2, this program reads format 1"},
        {"donut-kitchen-recording 1 game 0.9.0\n" + kRestOfHeader,
         "play.txt:1: recorded by Donut Kitchen 0.9.0, this is " + version +
             ": play it with the version that made it"},
        {first + "seed 4294967296\n", "play.txt:2: expected \"seed N\" with N from 0 to 4294967295"},
        {first + "seed -1\n", "play.txt:2: expected \"seed N\" with N from 0 to 4294967295"},
        {first + "size 768 1024\n", "play.txt:2: expected \"seed N\" with N from 0 to 4294967295"},
        {first + "seed 7\nsize 0 1024\n", "play.txt:3: expected \"size W H\" with W and H from 1 to 8192"},
        {first + "seed 7\nsize 768 8193\n", "play.txt:3: expected \"size W H\" with W and H from 1 to 8192"},
        {first + "seed 7\nsize 768 1024\ncalm 2\n", "play.txt:4: expected \"calm 0\" or \"calm 1\""},
        {first + "seed 7\nsize 768 1024\ncalm 0\ndebug 0\n", "play.txt:5: expected \"gate 0\" or \"gate 1\""},
        {first + "seed 7\nsize 768 1024\n", "play.txt:3: the recording ends before its header does"},
        {head + "setting int isSound 2147483648\n",
         "play.txt:7: expected \"setting int KEY N\" with N from -2147483648 to 2147483647"},
        {head + "setting text note a b\n",
         "play.txt:7: expected \"setting int KEY N\" or \"setting text KEY TEXT\""},
        {head + "setting bool isSound 1\n",
         "play.txt:7: expected \"setting int KEY N\" or \"setting text KEY TEXT\""},
        {head + "setting int is%2Sound 1\n", "play.txt:7: a bad %-escape in the key \"is%2Sound\""},
        {head + "setting text note 50%\n", "play.txt:7: a bad %-escape in the text of \"note\""},
        {head + "step 0.016\nsetting int isSound 1\n", "play.txt:8: a setting after the play began"},
        {head + "file webPoster1.png\n", "play.txt:7: expected \"file NAME BASE64\" with at most 12288 "
                                         "characters of base64"},
        {head + "file webPoster1.png " + std::string(platform::kMaxFileChunk + 4, 'A') + "\n",
         "play.txt:7: expected \"file NAME BASE64\" with at most 12288 characters of base64"},
        {head + "file ../settings.db AAAA\n", "play.txt:7: \"../settings.db\" is no file name of the data "
                                              "folder (letters, digits, '_', '-', '.')"},
        {head + "file .hidden AAAA\n",
         "play.txt:7: \".hidden\" is no file name of the data folder (letters, digits, '_', '-', '.')"},
        {head + "file a%2Fb AAAA\n",
         "play.txt:7: \"a%2Fb\" is no file name of the data folder (letters, digits, '_', '-', '.')"},
        {head + "file a.png AAA\n", "play.txt:7: the file a.png is not in base64 here"},
        {head + "file a.png A===\n", "play.txt:7: the file a.png is not in base64 here"},
        {head + "file a.png AA==AAAA\n", "play.txt:7: the file a.png is not in base64 here"},
        {head + "file a.png AA*A\n", "play.txt:7: the file a.png is not in base64 here"},
        {head + "file a.png AAAA\nfile b.png AAAA\nfile a.png AAAA\n",
         "play.txt:9: the file a.png a second time"},
        {head + "step 0.016\nfile a.png AAAA\n", "play.txt:8: a file after the play began"},
        {head + "zoom 4.5\n", "play.txt:7: expected \"zoom Z\" with Z from 0.1 to 4"},
        {head + "zoom 0.05\n", "play.txt:7: expected \"zoom Z\" with Z from 0.1 to 4"},
        {head + "zoom nan\n", "play.txt:7: expected \"zoom Z\" with Z from 0.1 to 4"},
        {head + "zoom\n", "play.txt:7: expected \"zoom Z\" with Z from 0.1 to 4"},
        {head + "zoom 1\nzoom 1\n", "play.txt:8: a zoom goes once, right after the line \"debug\""},
        {head + "setting int isSound 1\nzoom 1\n",
         "play.txt:8: a zoom goes once, right after the line \"debug\""},
        {head + "step 0.016\nzoom 1\n", "play.txt:8: a zoom goes once, right after the line \"debug\""},
        {head + "step 0.06\n", "play.txt:7: a step of 0.06 s: expected 0 to 0.050000"},
        {head + "step -0.01\n", "play.txt:7: a step of -0.01 s: expected 0 to 0.050000"},
        {head + "step nan\n", "play.txt:7: a step of nan s: expected 0 to 0.050000"},
        {head + "step 1/60\n", "play.txt:7: expected \"step SECONDS\""},
        {head + "step  0.016\n", "play.txt:7: expected \"step SECONDS\""},
        {head + "touch began 0 10\n", "play.txt:7: expected \"touch began|moved|ended|cancelled ID X Y\""},
        {head + "touch lifted 0 10 10\n",
         "play.txt:7: expected \"touch began|moved|ended|cancelled ID X Y\""},
        {head + "touch began 64 10 10\n", "play.txt:7: touch id 64: expected 0 to 63"},
        {head + "touch began -1 10 10\n", "play.txt:7: touch id -1: expected 0 to 63"},
        {head + "touch moved 0 inf 10\n", "play.txt:7: the point inf 10 is far off any screen"},
        {head + "touch moved 0 10 -2e6\n", "play.txt:7: the point 10 -2e6 is far off any screen"},
        {head + "key pressed escape\n",
         "play.txt:7: expected \"key pressed|released back|menu|enter|space|left|right|up|down|other\""},
        {head + "step 0.016\r\n", "play.txt:7: expected \"step SECONDS\""},
        {head + "tap 10 10\n", "play.txt:7: \"tap\" is not a line of a recording"},
        {head + "\n", "play.txt:7: \"\" is not a line of a recording"},
        {head + "end\nstep 0.016\n", "play.txt:8: a line after \"end\""},
        {head + std::string(platform::kMaxRecordingLine + 1, 'x') + "\n",
         "play.txt:7: longer than a line of a recording can be (16384 bytes)"},
        // Even with no line break, as a file of one endless line would be.
        {std::string(platform::kMaxRecordingLine + 1, 'x'),
         "play.txt:1: longer than a line of a recording can be (16384 bytes)"},
    };
    // The text only labels a failure and is cut to 200 characters, as some rows are longer than a
    // line of a recording may be.
    for (const auto& [text, error] : cases)
        EXPECT_EQ(parseRecording(text, "play.txt").error, error) << text.substr(0, 200);
}

TEST(Recording, AFileLargerThanARecordingCanBeIsRefusedUnread) {
    // Starts with a good header and adds only good steps, so the size is the one reason left to
    // refuse it.
    std::string huge = firstLine() + kRestOfHeader;
    const std::string steps = step(1.0 / 60);
    // Goes on while the text is exactly at the limit, so it ends just past it, by at most one step
    // line.
    while (huge.size() <= platform::kMaxRecordingBytes)
        huge += steps;
    // The message carries no line number, unlike those for damaged lines, since the size concerns
    // the file as a whole.
    EXPECT_EQ(parseRecording(huge, "play.txt").error, "play.txt: larger than a recording can be (64 MiB)");
}

} // namespace
