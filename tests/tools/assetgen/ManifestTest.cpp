/*
 * Checks the picture and sound manifest parsers on text written in the tests. A table of bad lines
 * runs through one parameterised test that compares whole error messages. The other tests parse
 * valid text and look into the recipes it gives, or check that a repeated name yields an error and
 * no recipes.
 */
#include "tools/assetgen/Manifest.h"

#include <gtest/gtest.h>

namespace assetgen {
namespace {

// The bad line comes third, after a comment and a blank line, so that the line number counts.
struct BadLine {
    // Picks the parser: true sends the line to parseSounds, false to parsePictures.
    bool sounds;
    const char* line;
    const char* message;
};

class RejectedLine : public testing::TestWithParam<BadLine> {};

TEST_P(RejectedLine, NamesTheLineAndTheFault) {
    const BadLine& bad = GetParam();
    std::string text = std::string("# header\n\n") + bad.line + "\n";
    std::string error =
        bad.sounds ? parseSounds(text, "sounds").error : parsePictures(text, "manifest").error;
    // The name handed to the parser comes back as the start of its message, as in "manifest:3:
    // 'a.png': ...".
    std::string expected = std::string(bad.sounds ? "sounds" : "manifest") + ":3: " + bad.message;
    EXPECT_EQ(error, expected);
}

// Messages are compared whole, so a change of wording, or a new entry in the lists of known shapes
// and settings, has to be made here too.
INSTANTIATE_TEST_SUITE_P(
    Manifests, RejectedLine,
    testing::Values(
        BadLine{false, "a.png 10: circle 1 2 3", "'a.png': expected \"NAME WIDTH HEIGHT: shapes\""},
        BadLine{false, "a.png 10 10 circle 1 2 3", "expected \"NAME WIDTH HEIGHT: shapes\" (no ':' found)"},
        BadLine{false, "a.png 0 10: circle 1 2 3", "'a.png': size 0 x 10 is outside 1..4096"},
        BadLine{false, "a.png 10 10: circle 1 2", "'a.png': circle needs 3 numbers (cx cy r), got 2"},
        BadLine{false, "a.png 10 10: poly 1 2 3 4 5",
                "'a.png': poly needs at least 6 numbers (x1 y1 x2 y2 x3 y3 ...), got 5"},
        BadLine{false, "a.png 10 10: cirle 1 2 3",
                "'a.png': unknown shape 'cirle' (known: arc, arrow, checker, circle, dots, ellipse, hand, "
                "line, poly, "
                "rays, rect, ring, sprinkles, star, text)"},
        BadLine{false, "a.png 10 10: circle 1 2 3 fill=#12345g",
                "'a.png': '#12345g' is not a colour (#rgb, #rrggbb or #rrggbbaa)"},
        BadLine{false, "a.png 10 10: circle 1 2 3 fill=vgrad(#fff)",
                "'a.png': vgrad needs at least two colours"},
        BadLine{false, "a.png 10 10: circle 1 2 3 r=4",
                "'a.png': circle: unknown setting 'r' (known: alpha, fill, op, rot, shadow, squash, stroke, "
                "width)"},
        BadLine{false, "a.png 10 10: ring 5 5 3 4",
                "'a.png': ring: inner radius must be above 0 and below the outer radius"},
        BadLine{false, "a.png 10 10: text 5 5 8 \"open", "'a.png': unterminated quoted text"},
        BadLine{false, "a.png 10 10: @missing 1", "'a.png': unknown definition '@missing'"},
        BadLine{true, "x.mp3 1: tone 0", "'x.mp3': tone needs start duration"},
        BadLine{true, "x.mp3 1: notes 0 \"C4 H4\"",
                "'x.mp3': 'H4' is not a note (like C5, F#4, Bb3 or - for a rest)"},
        BadLine{true, "x.mp3 1: tone 0 1 wave=sinus",
                "'x.mp3': wave: 'sinus' is not one of sine, triangle, square, saw"},
        BadLine{true, "x.mp3 auto loop: tone 0 1", "'x.mp3': a loop needs a fixed duration"},
        BadLine{true, "x.mp3 -1: tone 0 1", "'x.mp3': duration must be above 0 or auto"}));

TEST(PictureManifest, ExpandsDefinitionsAcrossContinuedLines) {
    const char* text = "def dot = circle $1 $2 4 fill=$3\n"
                       "dots.png 64 32: @dot 10 20 #ff0000 ; \\\n"
                       "    @dot 30 20 #00ff0080 ; text 32 8 10 \"a; b\"\n"
                       "next.png 8 8: rect 4 4 8 8\n";
    Parsed<PictureRecipe> parsed = parsePictures(text, "manifest");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ASSERT_EQ(parsed.items.size(), 2u);
    const PictureRecipe& dots = parsed.items[0];
    EXPECT_EQ(dots.width, 64);
    EXPECT_EQ(dots.height, 32);
    ASSERT_EQ(dots.shapes.size(), 3u);
    // "@dot 30 20 #00ff0080" puts 30 and 20 for $1 and $2 before the definition's own 4, and the
    // colour for $3 in its fill.
    EXPECT_EQ(dots.shapes[1].args, (std::vector<double>{30, 20, 4}));
    // The last two digits of #00ff0080 are the alpha: hex 80 is 128 of 255.
    EXPECT_DOUBLE_EQ(dots.shapes[1].fill.stops[0].a, 128 / 255.0);
    // A semicolon inside quotes belongs to the text and does not start another shape.
    EXPECT_EQ(dots.shapes[2].text, "a; b");
    // Lines are counted as written: the definition is 1, the continued picture takes 2 and 3, so
    // this one is 4.
    EXPECT_EQ(parsed.items[1].line, 4);
}

TEST(PictureManifest, RejectsANameListedTwice) {
    Parsed<PictureRecipe> parsed = parsePictures("a.png 1 1: rect 0 0 1 1\na.png 2 2: rect 0 0 1 1\n", "m");
    EXPECT_EQ(parsed.error, "m:2: 'a.png' is listed twice");
    // The first line is valid by itself, yet one error leaves no items at all.
    EXPECT_TRUE(parsed.items.empty());
}

TEST(SoundManifest, NotesLastTheirBeatsAndNameTheirPitch) {
    Parsed<SoundRecipe> parsed =
        parseSounds("\"a tune.mp3\" auto: notes 0.5 \"A4 C#5:2 -:0.5\" beat=0.5\n", "s");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const SoundRecipe& tune = parsed.items[0];
    EXPECT_EQ(tune.name, "a tune.mp3");
    const Layer& notes = tune.layers[0];
    // Lengths are in beats of 0.5 s, one beat when none is given: 0.5 + 1 + 0.25 = 1.75. The start
    // at 0.5 is not part of it.
    EXPECT_DOUBLE_EQ(notes.duration, 1.75);
    ASSERT_EQ(notes.notes.size(), 3u);
    EXPECT_DOUBLE_EQ(notes.notes[0].freq, 440);
    // C#5 lies four semitones above A4, so 440 * 2^(4/12) is about 554.37.
    EXPECT_NEAR(notes.notes[1].freq, 554.37, 0.01);
    // A rest is kept as a note of frequency 0, which is why three notes are expected.
    EXPECT_EQ(notes.notes[2].freq, 0);
}

} // namespace
} // namespace assetgen
