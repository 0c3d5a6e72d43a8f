#include "tests/engine/render/GlTest.h"

#include "engine/nodes/Label.h"
#include "engine/system/Log.h"

#include <string>
#include <vector>

using engine::Label;
using engine::TextAlign;

namespace {

constexpr const char* kFont = Label::kFallbackFont;
// Every character as wide as the next, so lines hold a known number of them; and no Hebrew.
constexpr const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Lit pixels of the screen, and the columns they span.
struct Ink {
    int count = 0;
    int minX = 1 << 30, maxX = -1;
    int outside = 0;
    bool onlyRed = true;
};

class LabelTest : public GlTest {
protected:
    // Draws the label with its bottom-left corner at (2, 2) and looks at rows [y0, y1).
    Ink draw(Label& label, int y0 = 0, int y1 = kSize) {
        label.setAnchorPoint({0, 0});
        label.setPosition(2, 2);
        renderer->beginFrame();
        label.visit(*renderer, {}, 1);
        renderer->endFrame();
        engine::Image screen = renderer->readScreen();
        engine::Size s = label.contentSize();
        Ink ink;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kSize; ++x) {
                auto p = screen.pixel(x, kSize - 1 - y);
                if (p[0] < 64 && p[1] < 64 && p[2] < 64)
                    continue;
                bool inside = x >= 2 && x < 2 + s.width && y >= 2 && y < 2 + s.height;
                ink.outside += !inside;
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.onlyRed = ink.onlyRed && p[1] < 32 && p[2] < 32;
            }
        return ink;
    }
};

TEST_F(LabelTest, InkFallsInsideTheContentAndTakesTheTextColour) {
    auto label = Label::create("Hi", kFont, 24);
    label->setTextColor({255, 0, 0});
    Ink ink = draw(*label);
    EXPECT_GT(ink.count, 40);
    EXPECT_EQ(ink.outside, 0);
    EXPECT_TRUE(ink.onlyRed);
    EXPECT_EQ(renderer->drawCalls(), 1);

    label->setString("");
    EXPECT_EQ(draw(*label).count, 0);
}

TEST_F(LabelTest, ContentSizeFollowsTheText) {
    auto one = Label::create("a", kFont, 20);
    auto two = Label::create("ab", kFont, 20);
    auto three = Label::create("abc", kFont, 20);
    auto lines = Label::create("abc\na", kFont, 20);
    auto bigger = Label::create("a", kFont, 40);
    EXPECT_GT(one->contentSize().width, 0);
    EXPECT_GT(two->contentSize().width, one->contentSize().width);
    EXPECT_GT(three->contentSize().width, two->contentSize().width);
    EXPECT_EQ(lines->lineCount(), 2);
    EXPECT_EQ(lines->contentSize().width, three->contentSize().width);
    EXPECT_EQ(lines->contentSize().height, 2 * three->contentSize().height);
    EXPECT_GT(bigger->contentSize().height, one->contentSize().height * 1.8f);

    one->setString("abc");
    EXPECT_EQ(one->contentSize(), three->contentSize());
    EXPECT_EQ(Label::create("", kFont, 20)->contentSize(), engine::Size());
}

// Game names come from a web feed: anything may be in them, and nothing may crash.
TEST_F(LabelTest, Utf8IsDecodedAndWhatCannotBeDrawnIsLeftOut) {
    struct Case {
        const char* name;
        std::string text;
        size_t glyphs;
    } cases[] = {
        {"ascii", "Donut", 5},
        {"two-byte", "Caf\xc3\xa9", 4},
        {"three-byte",
         "\xe2\x82\xac"
         "1",
         2},
        {"emoji, no glyph in the font", "Cake \xf0\x9f\x8d\xa9!", 5},
        {"stray continuation byte",
         "a\x80"
         "b",
         2},
        {"truncated sequence at the end", "ab\xe2\x82", 2},
        {"lead byte cut by ascii",
         "a\xc3"
         "b",
         2},
        {"overlong slash",
         "a\xc0\xaf"
         "b",
         2},
        {"surrogate half",
         "a\xed\xa0\x80"
         "b",
         2},
        {"past U+10FFFF",
         "a\xf4\x90\x80\x80"
         "b",
         2},
        {"invalid lead bytes", "\xff\xfe", 0},
    };
    for (const Case& c : cases) {
        auto label = Label::create(c.text, kFont, 16);
        EXPECT_EQ(label->glyphCount(), c.glyphs) << c.name;
        draw(*label);
    }
}

TEST_F(LabelTest, AMissingFontFallsBackAndIsReportedOncePerName) {
    std::vector<std::string> lines;
    int sink =
        engine::addLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); });
    auto first = Label::create("Menu", "NoSuchFont-LabelTest.ttf", 18);
    auto second = Label::create("Play", "NoSuchFont-LabelTest.ttf", 18);
    auto other = Label::create("Play", "AnotherMissingFont-LabelTest.ttf", 18);
    engine::removeLogSink(sink);

    auto count = [&](const std::string& what) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(what) != std::string::npos; });
    };
    EXPECT_EQ(count("NoSuchFont-LabelTest.ttf"), 1);
    EXPECT_EQ(count("AnotherMissingFont-LabelTest.ttf"), 1);
    EXPECT_EQ(first->fontPath(), kFont);
    EXPECT_EQ(second->contentSize(), Label::create("Play", kFont, 18)->contentSize());
    EXPECT_GT(draw(*first).count, 0);
}

TEST_F(LabelTest, AFileThatIsNotAFontFallsBackToo) {
    dir.write("broken.ttf", "not a font at all");
    auto label = Label::create("Ok", dir / "broken.ttf", 18);
    EXPECT_EQ(label->fontPath(), kFont);
    EXPECT_EQ(label->glyphCount(), 2u);
}

// The second line, one narrow letter, is placed by the alignment within the first line's width.
TEST_F(LabelTest, ShortLinesAreAlignedWithinTheWidestOne) {
    struct Case {
        TextAlign align;
        float from, to; // where the narrow letter's ink centre lies, as a share of the width
    } cases[] = {{TextAlign::Left, 0, 0.2f}, {TextAlign::Center, 0.4f, 0.6f}, {TextAlign::Right, 0.8f, 1}};
    for (const Case& c : cases) {
        auto label = Label::create("MMMM\nl", kFont, 14);
        label->setAlignment(c.align);
        float lineHeight = label->contentSize().height / 2;
        Ink ink = draw(*label, 2, 2 + static_cast<int>(lineHeight));
        ASSERT_GT(ink.count, 0);
        float centre = ((ink.minX + ink.maxX) / 2.0f - 2) / label->contentSize().width;
        EXPECT_GE(centre, c.from) << static_cast<int>(c.align);
        EXPECT_LE(centre, c.to) << static_cast<int>(c.align);
    }
}

TEST_F(LabelTest, AWidthWrapsBetweenWords) {
    auto label = Label::create("one two three", kFont, 16);
    float oneLine = label->contentSize().height;
    float threeWide = Label::create("three", kFont, 16)->contentSize().width;

    label->setMaxLineWidth(threeWide + 2);
    EXPECT_EQ(label->lineCount(), 3);
    EXPECT_EQ(label->contentSize().width, threeWide + 2);
    EXPECT_EQ(label->contentSize().height, 3 * oneLine);
    EXPECT_EQ(label->glyphCount(), 11u);
    EXPECT_EQ(draw(*label).outside, 0);

    label->setMaxLineWidth(0);
    label->setString("one two three");
    EXPECT_EQ(label->lineCount(), 1);
}

// Text that would not fit its box: a word longer than the width breaks where it crosses, and
// past the last line allowed the text is cut with an ellipsis that stays within the width.
TEST_F(LabelTest, LongWordsBreakAndTextPastTheLastLineEndsInAnEllipsis) {
    // Five characters a line.
    const float width = Label::create("abcde", kMono, 12)->contentSize().width;
    const float line = Label::create("a", kMono, 12)->contentSize().height;
    struct Case {
        const char* name;
        std::string text;
        int maxLines;
        int lines;
        size_t glyphs;
    } cases[] = {
        {"a word longer than a line", "abcdefghijklmnopq", 0, 4, 17},
        // "ab", then "abcde" "fghij" "klmno" "pq".
        {"a long word after a short one", "ab abcdefghijklmnopq", 0, 5, 19},
        {"words that fit", "ab cd", 2, 1, 4},
        // "ab cd" "ef g…" (the ellipsis in the place of "h")
        {"cut after two lines", "ab cd ef gh ij kl mn", 2, 2, 8},
        {"a long word cut", "abcdefghijklmnopqrstuvwxyz", 2, 2, 10},
        // "ab c…"
        {"one line allowed", "ab cd ef", 1, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = Label::create(c.text, kMono, 12);
        label->setMaxLineWidth(width);
        label->setMaxLines(c.maxLines);
        EXPECT_EQ(label->lineCount(), c.lines);
        EXPECT_FLOAT_EQ(label->contentSize().height, static_cast<float>(c.lines) * line);
        EXPECT_EQ(label->glyphCount(), c.glyphs);
    }

    // Without a width the last line kept ends in the ellipsis itself.
    auto cut = Label::create("ab\ncd", kMono, 12);
    cut->setMaxLines(1);
    EXPECT_EQ(cut->lineCount(), 1);
    EXPECT_EQ(cut->glyphCount(), 3u);
    EXPECT_EQ(cut->contentSize(), Label::create("ab\u2026", kMono, 12)->contentSize());
}

// A character the label's font has no glyph for comes from the fallback font.
TEST_F(LabelTest, CharactersTheFontLacksComeFromTheFallback) {
    const std::string mono = kMono;
    // Hebrew: the fallback has it, the monospaced face does not.
    const std::string shalom = "\u05e9\u05dc\u05d5\u05dd";
    auto label = Label::create("ab " + shalom, mono, 16);
    ASSERT_EQ(label->fontPath(), mono);
    EXPECT_EQ(label->glyphCount(), 6u);
    EXPECT_GT(label->contentSize().width, Label::create("ab ", mono, 16)->contentSize().width + 16);
    Ink ink = draw(*label);
    EXPECT_EQ(ink.outside, 0);
    EXPECT_EQ(renderer->drawCalls(), 1) << "both fonts' glyphs share one page";
    // Neither has an emoji.
    EXPECT_EQ(Label::create("ab \U0001F369", mono, 16)->glyphCount(), 2u);
}

// Labels of one font and size draw from one page of glyphs, so they batch; glyphs that a later
// label adds show although the page was drawn before them.
TEST_F(LabelTest, LabelsOfOneFontAndSizeShareOnePicture) {
    struct Case {
        const char* name;
        float secondSize;
        int drawCalls;
    } cases[] = {{"same size", 18, 1}, {"another size", 24, 2}};
    auto inkIn = [this](int y0, int y1) {
        engine::Image screen = renderer->readScreen();
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kSize; ++x)
                count += screen.pixel(x, kSize - 1 - y)[0] > 128;
        return count;
    };
    for (const Case& c : cases) {
        auto first = Label::create("Hi", kFont, 18);
        first->setTextColor({255, 0, 0});
        EXPECT_GT(draw(*first).count, 0) << c.name;
        auto second = Label::create("Wow", kFont, c.secondSize);
        second->setTextColor({255, 0, 0});
        second->setAnchorPoint({0, 0});
        second->setPosition(2, 34);
        renderer->beginFrame();
        first->visit(*renderer, {}, 1);
        second->visit(*renderer, {}, 1);
        renderer->endFrame();
        EXPECT_EQ(renderer->drawCalls(), c.drawCalls) << c.name;
        EXPECT_GT(inkIn(0, 32), 20) << c.name;
        EXPECT_GT(inkIn(32, kSize), 20) << c.name;
    }
}

// A glyph too big for a shared page gets a page of its own rather than nothing.
TEST_F(LabelTest, HugeTextStillDraws) {
    auto label = Label::create("W", kFont, 600);
    label->setTextColor({255, 0, 0});
    label->setScale(0.08f);
    Ink ink = draw(*label);
    EXPECT_GT(ink.count, 100);
    EXPECT_TRUE(ink.onlyRed);
}

} // namespace
