#include "platform/desktop/Letterbox.h"

#include <gtest/gtest.h>

namespace {

// A click on a button's centre reaches that centre in device points, whatever the window's
// shape: bars at the sides of a wide window, above and below in a tall one.
TEST(LetterboxTest, AClickOnAButtonsCentreReachesIt) {
    const engine::Size device{768, 1024};
    const engine::Vec2 button{700, 64}; // the menu bar's right button, from the top-left
    struct Case {
        const char* name;
        engine::Size window;
        float scale, left, top;
    } cases[] = {
        {"a laptop's wide window", {1366, 700}, 700.0f / 1024, (1366 - 768 * 700.0f / 1024) / 2, 0},
        {"a tall narrow window", {400, 1000}, 400.0f / 768, 0, (1000 - 1024 * 400.0f / 768) / 2},
        {"the device's own shape", {384, 512}, 0.5f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto box = platform::Letterbox::fit(device, c.window);
        EXPECT_FLOAT_EQ(box.scale, c.scale);
        EXPECT_FLOAT_EQ(box.left, c.left);
        EXPECT_FLOAT_EQ(box.top, c.top);
        const engine::Vec2 click{c.left + button.x * c.scale, c.top + button.y * c.scale};
        const engine::Vec2 reached = box.toDevice(click);
        EXPECT_NEAR(reached.x, button.x, 1e-3);
        EXPECT_NEAR(reached.y, button.y, 1e-3);
    }
}

} // namespace
