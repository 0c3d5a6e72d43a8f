#include "tests/support/CookingTest.h"
#include "tests/support/Shots.h"

#include "game/cooking/step2/Donut_Level2.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Moments of the dough step's opening to look at by eye (DK_SHOTS=dir): the flour falling from
// the spoon and the bowl tipping the dough out, in seconds after the intro closed.
struct Moment {
    const char* name;
    double at;
};
constexpr Moment kMoments[] = {{"flour", 1.6}, {"bowl-tipped", 4.4}, {"dough-out", 5.1}};

class Donut_Level2Shots : public testsupport::CookingTest {};

TEST_F(Donut_Level2Shots, TheOpeningAtTwoShapesOfScreen) {
    const std::string dir = testsupport::shotsFolder();
    if (dir.empty())
        GTEST_SKIP() << "set DK_SHOTS=dir to write the screenshots";
    for (engine::Size size : {engine::Size{768, 1024}, engine::Size{1080, 1920}}) {
        useSize(size.width, size.height);
        enterStep<Donut_Level2>();
        closeIntro();
        double now = 0;
        for (const Moment& m : kMoments) {
            runFor(m.at - now - kFrame);
            now = m.at;
            drawOneFrame();
            const std::string file = dir + "/step2-" + m.name + "-" +
                                     std::to_string(static_cast<int>(size.width)) + "x" +
                                     std::to_string(static_cast<int>(size.height)) + ".png";
            EXPECT_TRUE(saveScreenshot(file)) << file;
        }
    }
}

} // namespace
