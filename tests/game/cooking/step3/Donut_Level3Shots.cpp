// Pictures of step 3 for looking at by eye: DK_SHOTS=<folder> writes them there, e.g.
//   DK_SHOTS=/tmp/shots ctest --test-dir build -R FryingShots
// Without it the test does nothing (drawing a large screen costs real time).

#include "tests/game/cooking/step3/FryingTest.h"

#include "engine/core/Director.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class FryingShots : public testsupport::FryingTest {
protected:
    void SetUp() override {
        const char* dir = std::getenv("DK_SHOTS");
        if (!dir || !*dir)
            GTEST_SKIP() << "set DK_SHOTS to a folder to write the pictures";
        folder_ = dir;
        std::filesystem::create_directories(folder_);
        FryingTest::SetUp();
    }
    void shoot(const std::string& name) {
        enableDrawing();
        frames(1);
        engine::Director::get().setDrawingEnabled(false);
        const auto size = engine::Director::get().visibleSize();
        const std::string file = folder_ + "/" + name + "_" + std::to_string(int(size.width)) + "x" +
                                 std::to_string(int(size.height)) + ".png";
        EXPECT_TRUE(saveScreenshot(file)) << file;
    }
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
