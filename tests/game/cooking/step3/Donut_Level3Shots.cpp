// Pictures of step 3 for looking at by eye: DK_SHOTS=<folder> writes them there, e.g.
//   DK_SHOTS=/tmp/shots ctest --test-dir build -R FryingShots
// Without it the test does nothing (drawing a large screen costs real time).

#include "tests/game/cooking/step3/FryingTest.h"

#include "tests/support/Shots.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FryingShots : public testsupport::FryingTest {
protected:
    void SetUp() override {
        folder_ = testsupport::shotsFolder();
        if (folder_.empty())
            GTEST_SKIP() << "set DK_SHOTS to a folder to write the pictures";
        FryingTest::SetUp();
    }
    void shoot(const std::string& name) { EXPECT_TRUE(shootScreen(folder_, name)) << name; }
    std::string folder_;
};

TEST_F(FryingShots, FryingAndPlating) {
    const float sizes[][2] = {{768, 1024}, {1080, 1920}};
    for (const auto& size : sizes) {
        useSize(size[0], size[1]);
        enterPastIntro();
        shoot("step3_start");
        // Four on the right plate, then three donuts dropped 2 s apart: golden, light, raw.
        fryAndPlate(4);
        const float dx = 110 * step()->scaleMin;
        const engine::Vec2 centre = fryerPoint();
        dropNextRaw({centre.x - dx, centre.y + dx / 3});
        runFor(2);
        dropNextRaw({centre.x + dx, centre.y + dx / 3});
        runFor(2);
        dropNextRaw({centre.x, centre.y - dx / 2});
        runFor(0.6);
        shoot("step3_frying");
    }
}

} // namespace
