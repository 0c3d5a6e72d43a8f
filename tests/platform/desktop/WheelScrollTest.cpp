#include "platform/desktop/WheelScroll.h"

#include "tests/support/UiTest.h"

#include "engine/core/Director.h"
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

namespace {

// A list of 200 x 300 at (100, 300) (from the bottom-left) onto a container three lists tall,
// over a scene that counts the touches that reach it, as a cooking step's tools would.
class WheelScrollTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        list = scene->addChild(engine::ScrollView::create());
        list->setPosition(100, 300);
        list->setContentSize({200, 300});
        list->setInnerContainerSize({200, 900});
        frames(1);
    }
    float offset() const { return list->innerContainer()->position().y; }
    // A point in the list's middle, from the top-left as the mouse gives it.
    engine::Vec2 overTheList() const { return {200, engine::Director::get().visibleSize().height - 450}; }

    engine::ScrollView* list = nullptr;
};

TEST_F(WheelScrollTest, TheWheelOverAListScrollsItAsADragWould) {
    const float top = offset();
    EXPECT_TRUE(platform::scrollListUnder(*scene, overTheList(), -2)) << "two notches down";
    runFor(1);
    EXPECT_GT(offset(), top) << "the list moved on towards its end";
    const float moved = offset();
    EXPECT_TRUE(platform::scrollListUnder(*scene, overTheList(), 2));
    runFor(1);
    EXPECT_LT(offset(), moved) << "and back towards its top";
}

TEST_F(WheelScrollTest, TheWheelElsewhereTouchesNothing) {
    const float top = offset();
    EXPECT_FALSE(platform::scrollListUnder(*scene, {600, 100}, -3)) << "beside the list";
    list->setVisible(false);
    EXPECT_FALSE(platform::scrollListUnder(*scene, overTheList(), -3)) << "a hidden list";
    runFor(1);
    EXPECT_EQ(sceneBegan, 0) << "no drag reached the scene's own listener";
    EXPECT_EQ(offset(), top);
}

} // namespace
