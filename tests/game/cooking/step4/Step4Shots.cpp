/*
 * Decorates one donut with icing, pattern, cream, candies, sprinkles and a plate, and saves three
 * pictures on the way: the strip, a half rubbed icing and the finished donut. It checks nothing by
 * itself.
 */
#include "engine/render/RenderTarget.h"
#include "tests/game/cooking/step4/Step4Test.h"
#include "tests/support/Shots.h"

#include <string>

using namespace engine;
using namespace decorating;

namespace {

// Pictures of the step for looking at by eye: DK_SHOTS=<folder> ctest -R Step4Shots.
TEST_F(Step4Test, Step4ShotsOfADecoratedDonut) {
    const std::string dir = testsupport::shotsFolder();
    // The skip also leaves the test, so a run without a folder neither enters the step nor writes
    // a file.
    if (dir.empty())
        GTEST_SKIP() << "set DK_SHOTS=dir to write the screenshots";
    enterDecorating();
    drawOneFrame();
    saveScreenshot(dir + "/step4_strip.png");
    tapThumbnail(kIcing, 1);
    rub(onDonut(170, 180), onDonut(170, 0));
    drawOneFrame();
    saveScreenshot(dir + "/step4_half_rubbed.png");
    chooseCategory(kPattern);
    tapThumbnail(kPattern, 3);
    // Three rings of 18 short strokes, 54 in all, bare the pattern over the whole width of the
    // ring.
    for (float r : {110.0f, 170.0f, 230.0f})
        for (float a = 0; a < 360; a += 20)
            rub(onDonut(r, a), onDonut(r, a + 20), 2);
    chooseCategory(kCream);
    tapThumbnail(kCream, 1);
    tapThumbnail(kCream, 3);
    chooseCategory(kCandy);
    for (float a = 0; a < 360; a += 60) {
        tap(onDonut(200, a));
        stepSeconds(0.2);
    }
    chooseCategory(kSprinkles);
    // Starting at 30 puts the sprinkles midway between the candies, which stand at 0, 60, 120 and
    // so on.
    for (float a = 30; a < 360; a += 60) {
        tap(onDonut(140, a));
        stepSeconds(0.2);
    }
    chooseCategory(kPlate);
    tapThumbnail(kPlate, 3);
    stepSeconds(1 - kFrame);
    drawOneFrame();
    saveScreenshot(dir + "/step4_decorated.png");
}

} // namespace
