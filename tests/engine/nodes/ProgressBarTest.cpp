/*
 * Draws a progress bar offscreen and reads its pixels back to show which part of the picture is
 * visible. The test pictures have two colours split down or across the middle, so a cut picture
 * can be told from a squeezed or misplaced one. The fixture puts the bar's bottom-left corner at
 * (8, 8), and row() renders it and turns one line of pixels into letters to compare with the
 * expected fill.
 */
#include "tests/engine/render/GlTest.h"

#include "engine/nodes/ProgressBar.h"
#include "engine/system/Log.h"

#include <fstream>

using engine::Image;
using engine::ProgressBar;
using engine::Vec2;

namespace {

constexpr int kWidth = 32, kHeight = 8;

// Red on the left half, blue on the right: a squeezed picture would show blue in a half bar.
Image halves() {
    std::vector<uint8_t> p;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Columns 0 to 15 are red and 16 to 31 blue, in every row.
            bool left = x < kWidth / 2;
            p.insert(p.end(),
                     {static_cast<uint8_t>(left ? 255 : 0), 0, static_cast<uint8_t>(left ? 0 : 255), 255});
        }
    return Image(kWidth, kHeight, std::move(p));
}

class ProgressBarTest : public GlTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the bar's texture and the drawing below depend on
        // what it prepares.
        GlTest::SetUp();
        ASSERT_TRUE(halves().save(dir / "bar.png", engine::ImageFormat::Png));
        bar = ProgressBar::create(dir / "bar.png");
        ASSERT_NE(bar, nullptr);
        // With the anchor in the corner, bar pixel x lands on screen pixel 8 + x, which row()
        // counts on.
        bar->setAnchorPoint({0, 0});
        bar->setPosition(8, 8);
    }
    // The bar's pixels, left to right along its middle row, as 'r', 'b' or '.' (nothing).
    std::string row(int y = kHeight / 2) {
        // Each call renders a new frame, so it reflects the setters called just before. y counts
        // up from the bar's bottom edge.
        renderer->beginFrame();
        bar->visit(*renderer, {}, 1);
        renderer->endFrame();
        std::string out;
        for (int x = 0; x < kWidth; ++x) {
            Rgba p = screenPixel(8 + x, 8 + y);
            // The threshold of 200 tolerates small rounding in the drawn colours; the black
            // background gives a dot.
            out += p[0] > 200 ? 'r' : p[2] > 200 ? 'b' : '.';
        }
        return out;
    }

    std::shared_ptr<ProgressBar> bar;
};

TEST_F(ProgressBarTest, FillsFromTheLeftWithThePictureCutNotSqueezed) {
    // Each string is half of the 32-pixel bar. 25 percent is 8 pixels, all red; 75 percent is 24,
    // the red half and 8 blue.
    const std::string r(16, 'r'), b(16, 'b'), none(16, '.');
    struct Case {
        float percent;
        std::string row;
    } cases[] = {
        {0, none + none},   {25, std::string(8, 'r') + std::string(24, '.')},
        {50, r + none},     {75, r + std::string(8, 'b') + std::string(8, '.')},
        {100, r + b},       {150, r + b},
        {-10, none + none},
    };
    EXPECT_EQ(bar->contentSize(), engine::Size(kWidth, kHeight));
    for (const Case& c : cases) {
        bar->setPercentage(c.percent);
        EXPECT_EQ(row(), c.row) << c.percent;
    }
    // The last case set -10, so this shows that the stored value is clamped and not just the
    // drawing. It depends on that case staying last.
    EXPECT_EQ(bar->percentage(), 0);
}

// The bar is cut along x only: every row of a half bar is the left half.
TEST_F(ProgressBarTest, AHorizontalBarKeepsItsFullHeight) {
    bar->setPercentage(50);
    for (int y : {0, kHeight - 1})
        EXPECT_EQ(row(y), std::string(16, 'r') + std::string(16, '.')) << y;
    // y 16 is the first line above the bar, and x 12 lies within its filled half.
    EXPECT_TRUE(near(screenPixel(12, 8 + kHeight), {0, 0, 0, 255}));
}

// The rate picks the axes that shrink, and an axis with rate 0 stays whole. The midpoint is the
// place the fill grows from: at 50 percent, x 0.5 shows 0.25 to 0.75 and x 1 shows 0.5 to 1.
TEST_F(ProgressBarTest, OtherMidpointsAndRates) {
    struct Case {
        const char* name;
        Vec2 midpoint, rate;
        engine::Rect fraction;
    } cases[] = {
        {"from the left", {0, 1}, {1, 0}, {0, 0, 0.5f, 1}},
        {"from the right", {1, 0}, {1, 0}, {0.5f, 0, 0.5f, 1}},
        {"from the middle out", {0.5f, 0.5f}, {1, 0}, {0.25f, 0, 0.5f, 1}},
        {"from the bottom", {0, 0}, {0, 1}, {0, 0, 1, 0.5f}},
        {"both ways", {0, 0}, {1, 1}, {0, 0, 0.5f, 0.5f}},
    };
    bar->setPercentage(50);
    for (const Case& c : cases) {
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        EXPECT_EQ(bar->visibleFraction(), c.fraction) << c.name;
    }
    bar->setMidpoint({1, 0});
    bar->setBarChangeRate({1, 0});
    // The right half keeps its own place and its own blue pixels; it does not slide to the left
    // edge.
    EXPECT_EQ(row(), std::string(16, '.') + std::string(16, 'b'));
}

// Picture rows run from the top: a bar growing from the bottom must show the picture's bottom rows.
TEST_F(ProgressBarTest, AVerticalBarShowsTheBottomOfThePicture) {
    std::vector<uint8_t> p;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p.insert(p.end(), {static_cast<uint8_t>(y < kHeight / 2 ? 0 : 255), 0,
                               static_cast<uint8_t>(y < kHeight / 2 ? 255 : 0), 255});
    bar = ProgressBar::create(std::make_shared<engine::Texture>(Image(kWidth, kHeight, std::move(p))));
    // This is a new bar, so the fixture's anchor and position have to be set again.
    bar->setAnchorPoint({0, 0});
    bar->setPosition(8, 8);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({0, 1});
    bar->setPercentage(50);
    EXPECT_EQ(row(1), std::string(kWidth, 'r'));
    EXPECT_EQ(row(kHeight - 2), std::string(kWidth, '.'));
}

// The failure every node factory shares: an empty node and one log line, never a null.
TEST_F(ProgressBarTest, AMissingOrUndecodablePictureGivesAnEmptyBarAndOneLogLine) {
    const std::string bad = dir / "bad.png";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // bar reads it.
    std::ofstream(bad) << "not a picture at all";
    for (const std::string& file : {dir / "none.png", bad}) {
        SCOPED_TRACE(file);
        int lines = 0;
        // Counts lines under any tag. The sink refers to a local variable, so it is removed before
        // the loop body ends.
        const int sink = engine::addLogSink([&lines](const std::string&, const std::string&) { ++lines; });
        bar = ProgressBar::create(file);
        engine::removeLogSink(sink);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(bar->contentSize(), engine::Size());
        bar->setAnchorPoint({0, 0});
        bar->setPosition(8, 8);
        // Even a full bar must draw nothing when it has no picture.
        bar->setPercentage(100);
        EXPECT_EQ(row(), std::string(kWidth, '.'));
    }
}

} // namespace
