#include "GlTest.h"

#include "engine/render/PictureLoader.h"
#include "tests/support/LogLines.h"

using engine::Image;
using engine::ImageFormat;
using engine::Texture;
using engine::TextureCache;

namespace {

constexpr Rgba kBlack = {0, 0, 0, 255};
// The group's pictures take the first three quarters of the screen, a picture outside any
// group the last.
constexpr Rgba kColours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
constexpr Rgba kOutside = {255, 255, 0, 255};
constexpr int kQuarters[][2] = {{0, 0}, {32, 0}, {0, 32}, {32, 32}};

class WholeGroupTest : public GlTest {
protected:
    void drawQuarter(const Texture& texture, int quarter) {
        const auto x = static_cast<float>(kQuarters[quarter][0]),
                   y = static_cast<float>(kQuarters[quarter][1]);
        renderer->submitQuad(0, texture, rect(x, y, 32, 32));
    }
    Rgba quarterPixel(int quarter) const {
        return screenPixel(kQuarters[quarter][0] + 16, kQuarters[quarter][1] + 16);
    }
};

struct GroupCase {
    const char* name;
    // Each picture's side, in the order drawn.
    std::vector<int> sides;
    // The first picture in the group, the others in a group inside it.
    bool nested;
    int framesToShow;
};

// The group shows in the frame its last picture is uploaded, every picture of it at once; before
// that none of it shows, and what lies outside it is drawn from the first frame.
TEST_F(WholeGroupTest, AGroupShowsOnlyOnceAllItsPicturesAreIn) {
    const GroupCase cases[] = {
        {"small pictures show at once", {16, 16, 16}, false, 1},
        // Each takes the budget of two frames: the one it goes in and the next.
        {"each twice the budget: one every other frame",
         {kBeyondBudget, kBeyondBudget, kBeyondBudget},
         false,
         5},
        {"two within the budget share a frame", {kHalfBudget, kHalfBudget, kHalfBudget}, false, 2},
        {"a group inside another waits as one", {16, kBeyondBudget, kBeyondBudget}, true, 3},
    };
    for (const GroupCase& c : cases) {
        // Each case from a full budget.
        renderer = std::make_unique<engine::Renderer>();
        renderer->setViewport(kSize, kSize);
        std::vector<std::shared_ptr<Texture>> pictures;
        for (size_t i = 0; i < c.sides.size(); ++i)
            pictures.push_back(solidTexture(kColours[i], c.sides[i], c.sides[i]));
        const auto outside = solidTexture(kOutside, kBeyondBudget, kBeyondBudget);
        for (int frame = 1; frame <= c.framesToShow; ++frame) {
            renderer->beginFrame();
            drawQuarter(*outside, 3);
            renderer->beginWhole();
            for (size_t i = 0; i < pictures.size(); ++i) {
                if (c.nested && i == 1)
                    renderer->beginWhole();
                drawQuarter(*pictures[i], static_cast<int>(i));
            }
            if (c.nested)
                renderer->endWhole();
            renderer->endWhole();
            renderer->endFrame();
            const bool shown = frame == c.framesToShow;
            EXPECT_EQ(renderer->wholeLeftOut(), shown ? 0 : 1) << c.name << ", frame " << frame;
            for (size_t i = 0; i < pictures.size(); ++i)
                EXPECT_TRUE(near(quarterPixel(static_cast<int>(i)), shown ? kColours[i] : kBlack))
                    << c.name << ", frame " << frame << ", picture " << i;
            EXPECT_TRUE(near(quarterPixel(3), kOutside)) << c.name << ", frame " << frame;
        }
    }
}

// A picture whose pixels never come has nothing to upload: it must not hold its group back.
TEST_F(WholeGroupTest, APictureThatDoesNotDecodeDoesNotHoldItsGroupBack) {
    auto png = Image(8, 8, std::vector<uint8_t>(8 * 8 * 4, 255)).encode(ImageFormat::Png);
    png.resize(png.size() / 2);
    testsupport::LogLines log;
    auto cut = TextureCache::get().addImage("cut.png", png);
    ASSERT_NE(cut, nullptr);
    engine::PictureLoader::get().finishAll();
    const auto red = solidTexture(kColours[0], 16, 16);
    renderer->beginFrame();
    renderer->beginWhole();
    drawQuarter(*red, 0);
    drawQuarter(*cut, 1);
    renderer->endWhole();
    renderer->endFrame();
    EXPECT_EQ(renderer->wholeLeftOut(), 0);
    EXPECT_TRUE(near(quarterPixel(0), kColours[0]));
}

// A group already on the screen that gains pictures beyond the budget is drawn at once, all of
// it: a pop-up that vanished for a few frames would flash what lies under it.
TEST_F(WholeGroupTest, AGroupOnTheScreenDoesNotVanishWhenItGainsPictures) {
    const auto first = solidTexture(kColours[0], 16, 16);
    const auto later = solidTexture(kColours[1], kBeyondBudget, kBeyondBudget),
               last = solidTexture(kColours[2], kBeyondBudget, kBeyondBudget);
    bool drawn = false;
    for (int frame = 1; frame <= 2; ++frame) {
        renderer->beginFrame();
        renderer->beginWhole();
        drawQuarter(*first, 0);
        if (frame == 2) {
            drawQuarter(*later, 1);
            drawQuarter(*last, 2);
        }
        drawn = renderer->endWhole(drawn);
        renderer->endFrame();
        EXPECT_TRUE(drawn) << "frame " << frame;
        EXPECT_EQ(renderer->wholeLeftOut(), 0) << "frame " << frame;
    }
    for (int quarter = 0; quarter < 3; ++quarter)
        EXPECT_TRUE(near(quarterPixel(quarter), kColours[quarter])) << "picture " << quarter;
}

// Pictures asked for ahead go in at the start of the frames that follow, as the budget allows,
// so the group that shows them later has nothing left to write.
TEST_F(WholeGroupTest, PicturesAskedForAheadGoInWithinTheBudget) {
    const auto a = solidTexture(kColours[0], kBeyondBudget, kBeyondBudget),
               b = solidTexture(kColours[1], kBeyondBudget, kBeyondBudget);
    renderer->uploadAhead(a);
    renderer->uploadAhead(b);
    // Each takes the budget of two frames: the one it goes in and the next.
    const bool aIn[] = {true, true, true}, bIn[] = {false, false, true};
    for (int frame = 0; frame < 3; ++frame) {
        renderer->beginFrame();
        renderer->endFrame();
        EXPECT_EQ(a->pendingUploadBytes() == 0, aIn[frame]) << "frame " << frame + 1;
        EXPECT_EQ(b->pendingUploadBytes() == 0, bIn[frame]) << "frame " << frame + 1;
    }
    renderer->beginFrame();
    renderer->beginWhole();
    drawQuarter(*a, 0);
    drawQuarter(*b, 1);
    EXPECT_TRUE(renderer->endWhole());
    renderer->endFrame();
    EXPECT_TRUE(near(quarterPixel(1), kColours[1]));
}

} // namespace
