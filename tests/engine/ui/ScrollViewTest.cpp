/*
 * Drives a scroll view with simulated touches and stepped frames, then reads back where its
 * container stands, what was clicked and which touches got through to the scene. A test builds a
 * view, may put buttons or a menu into its inner container, and plays press, moveTo and release on
 * it. The container's position inside the view is the scroll offset, so a container point lies in
 * the world at view position plus offset plus point. Drags that must not throw the list rest for
 * ten frames before the finger lifts. The last two tests draw the view and read pixels or count
 * draw calls.
 */
#include "tests/support/UiTest.h"

#include "engine/render/Renderer.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/ScrollView.h"

using engine::ImageButton;
using engine::Menu;
using engine::MenuItemImage;
using engine::ScrollView;
using engine::Size;
using engine::Vec2;

namespace {

// A view of 200 x 300 at (100, 300) onto a list three views tall: at rest it shows the top,
// the container's offset running from -600 (top) to 0 (bottom).
constexpr Vec2 kViewAt{100, 300};
constexpr Size kView{200, 300};
// The view's height less the container's: 300 - 900 = -600.
constexpr float kTop = -600;

// The helpers work on the view built last, so a test that builds several in a loop removes the old
// one before the next, or both would stand at the same place and compete for touches.
class ScrollViewTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        button = picture("button", 100, 60);
    }

    // A horizontal list swaps the two sides: the view is 300 x 200 and its container 900 x 200, so
    // its offset runs from 0 (left) to -600 (right).
    ScrollView* build(ScrollView::Direction d = ScrollView::Direction::Vertical) {
        view = scene->addChild(ScrollView::create(d));
        view->setPosition(kViewAt);
        if (d == ScrollView::Direction::Vertical) {
            view->setContentSize(kView);
            view->setInnerContainerSize({kView.width, kView.height * 3});
        } else {
            view->setContentSize({kView.height, kView.width});
            view->setInnerContainerSize({kView.height * 3, kView.width});
        }
        return view;
    }
    // A clicking button in the list at a point of the container.
    ImageButton* addButton(Vec2 local) {
        // Needs a view, so build() or an assignment to view must come first.
        auto* b = view->innerContainer()->addChild(ImageButton::create(button));
        b->setPosition(local);
        // Makes a pressed button grow to 1.1, which the drag test reads to see the press begin and
        // end.
        b->setPressedActionEnabled(true);
        // The buttons of a test share this one counter, so it tells that a click came but not from
        // which button.
        b->addClickEventListener([this](ImageButton*) { ++clicks; });
        return b;
    }
    float offsetY() const { return view->innerContainer()->position().y; }
    float offsetX() const { return view->innerContainer()->position().x; }

    std::string button;
    // Null until a test builds a view, and offsetX() and offsetY() read through it unchecked.
    ScrollView* view = nullptr;
    int clicks = 0;
};

TEST_F(ScrollViewTest, StartsAtTheTopAndTheContainerKeepsAtLeastTheViewSize) {
    build();
    EXPECT_EQ(offsetY(), kTop);
    EXPECT_EQ(view->innerContainerSize(), Size(200, 900));
    // Smaller than the view on both axes, so both sides are raised to 200 x 300. View and
    // container are then equally tall, and the one offset left is 300 - 300 = 0.
    view->setInnerContainerSize({100, 100});
    EXPECT_EQ(view->innerContainerSize(), kView);
    EXPECT_EQ(offsetY(), 0);
}

TEST_F(ScrollViewTest, ContainerSizedBeforeTheViewStillStartsAtTheTop) {
    view = scene->addChild(ScrollView::create());
    view->setInnerContainerSize({200, 1024});
    view->setContentSize({200, 920});
    // The start is worked out again once the view has its size: 920 - 1024 = -104 is the top.
    EXPECT_EQ(offsetY(), -104);
    auto* across = scene->addChild(ScrollView::create(ScrollView::Direction::Horizontal));
    across->setInnerContainerSize({2460, 100});
    across->setContentSize({600, 100});
    // A horizontal list starts at its left end, which is offset 0 whatever the sizes. The far end
    // would be 600 - 2460 = -1860.
    EXPECT_EQ(across->innerContainer()->position().x, 0);
}

TEST_F(ScrollViewTest, DragMovesTheContainerAndIsSwallowed) {
    build();
    press({200, 400});
    moveTo({200, 500});
    // Finger and container move one to one: 100 up takes the offset from -600 to -500.
    EXPECT_FLOAT_EQ(offsetY(), kTop + 100);
    // Lifted after a rest: nothing is thrown.
    frames(10);
    release();
    // Gives a throw a full second to show itself, if there were one.
    runFor(1);
    EXPECT_FLOAT_EQ(offsetY(), kTop + 100);
    EXPECT_FALSE(view->isScrolling());
    // The sum is zero only if the scene saw no part of the touch, neither its start nor its moves
    // nor its end.
    EXPECT_EQ(sceneBegan + sceneMoved + sceneEnded, 0);
    // Outside the view the scene gets the touch.
    tap({400, 400});
    EXPECT_EQ(sceneBegan, 1);
}

TEST_F(ScrollViewTest, ContainerFollowsTheFingerAlongItsAxisOnly) {
    // The finger's move is in screen points, the expected change in the container's own units.
    // Under a parent at half size, 60 on the screen is 60 / 0.5 = 120 in the list.
    struct Case {
        ScrollView::Direction direction;
        float parentScale;
        Vec2 move;
        Vec2 offsetChange;
    };
    const auto vertical = ScrollView::Direction::Vertical, horizontal = ScrollView::Direction::Horizontal;
    const Case cases[] = {
        {vertical, 1, {30, 80}, {0, 80}},
        {horizontal, 1, {-80, 30}, {-80, 0}},
        // A pop-up at half size: the list still moves as far on the screen as the finger.
        {vertical, 0.5f, {0, 60}, {0, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << c.parentScale << " move " << c.move.x << "," << c.move.y);
        auto* holder = scene->addChild(engine::Node::create());
        holder->setScale(c.parentScale);
        view = holder->addChild(ScrollView::create(c.direction));
        view->setContentSize({600, 600});
        view->setInnerContainerSize({1800, 1800});
        // Offsets run from -1200 to 0 on both axes here, so -600 leaves room either way and no end
        // cuts a move short. A move across the list's axis would show up too.
        view->innerContainer()->setPosition(-600, -600);
        // Inside the view at either scale: at half size it covers 300 x 300 on the screen.
        Vec2 from{150, 150};
        press(from);
        moveTo(from + c.move);
        EXPECT_FLOAT_EQ(offsetX(), -600 + c.offsetChange.x);
        EXPECT_FLOAT_EQ(offsetY(), -600 + c.offsetChange.y);
        frames(10);
        release();
        // The holders stand at the same place, so one left behind would lie under the next case's
        // touches.
        holder->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ThumbnailsOfAHorizontalStripClickOnATapAndScrollOnADrag) {
    build(ScrollView::Direction::Horizontal);
    // A thumbnail whose touch area is a column of the strip, wider and taller than its picture.
    ImageButton* thumb = addButton({60, 100});
    // The touch area becomes container x 0 to 120 and y 0 to 200, while the picture stays 100 x 60
    // around (60, 100).
    thumb->setContentSize({120, 200});
    // Container point (5, 190) is off the picture but within the touch area, so the click proves
    // that the content size counts.
    tap({kViewAt.x + 5, kViewAt.y + 190});
    EXPECT_EQ(clicks, 1);
    press({kViewAt.x + 60, kViewAt.y + 100});
    // The finger ends at x 60, left of the view's edge at 100. A drag that began inside goes on
    // following it out there.
    moveTo({kViewAt.x - 40, kViewAt.y + 100});
    frames(10);
    release();
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(offsetX(), -100);
}

TEST_F(ScrollViewTest, FlickCoastsAndStopsAtTheEnd) {
    struct Case {
        bool bounce;
    };
    // Both settings must come to rest at the bottom end: without bounce the list stops there, with
    // bounce it may overshoot but has to come back.
    for (Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.bounce ? "bounce" : "no bounce");
        build();
        view->setBounceEnabled(c.bounce);
        press({200, 320});
        moveTo({200, 580}, 2);
        // Lifted straight after a quick move, without the rest used elsewhere, so the list keeps
        // the finger's speed.
        release();
        float atRelease = offsetY();
        frames(1);
        EXPECT_TRUE(view->isScrolling());
        EXPECT_GT(offsetY(), atRelease);
        runFor(3);
        // Compared exactly, because a list that ends a fraction off its end would be drawn
        // shifted.
        EXPECT_EQ(offsetY(), 0);
        EXPECT_FALSE(view->isScrolling());
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, PullPastAnEndFollowsAtHalfPaceAndSpringsBackExactly) {
    build();
    view->setBounceEnabled(true);
    press({200, 500});
    moveTo({200, 400});
    // The list is already at the top, so the finger's 100 down counts half: -600 - 50 = -650.
    EXPECT_FLOAT_EQ(offsetY(), kTop - 50);
    release();
    runFor(1);
    // Exact equality: the spring must end on -600 itself, not near it.
    EXPECT_EQ(offsetY(), kTop);

    view->setBounceEnabled(false);
    press({200, 500});
    moveTo({200, 400});
    // With bounce off the end is a hard stop even while the finger pulls.
    EXPECT_EQ(offsetY(), kTop);
    release();
}

TEST_F(ScrollViewTest, FingerOnACoastingListHoldsIt) {
    build();
    press({200, 320});
    moveTo({200, 420}, 2);
    release();
    frames(3);
    // Without this the check below would also pass on a list that had already stopped by itself.
    ASSERT_TRUE(view->isScrolling());
    press({200, 450});
    // Read after the press, since the list may have coasted any distance until then.
    float held = offsetY();
    frames(10);
    EXPECT_EQ(offsetY(), held);
    release();
}

TEST_F(ScrollViewTest, ScrollToTopLandsExactlyInTheGivenTime) {
    struct Case {
        bool attenuated;
    };
    for (Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.attenuated ? "slowing" : "even");
        build();
        // From the bottom, so the move covers the full 600 to the top.
        view->innerContainer()->setPosition(0, 0);
        view->scrollToTop(0.5, c.attenuated);
        // Half of the time. An even move is at -300 by now, a slowing one has covered more than
        // half of the way and is below that.
        runFor(0.25);
        if (c.attenuated)
            EXPECT_LT(offsetY(), kTop / 2);
        else
            EXPECT_NEAR(offsetY(), kTop / 2, 0.01);
        // Half a second is 30 frames. 15 have run and these make 29, so the list must still be on
        // its way; the next frame has to land it.
        frames(14);
        EXPECT_NE(offsetY(), kTop);
        EXPECT_TRUE(view->isScrolling());
        frames(1);
        EXPECT_EQ(offsetY(), kTop);
        EXPECT_FALSE(view->isScrolling());
        // A horizontal move means nothing to a vertical list.
        view->scrollToLeft(0.5, false);
        runFor(1);
        EXPECT_EQ(offsetY(), kTop);
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ScrollToLeftLandsExactlyInTheGivenTime) {
    build(ScrollView::Direction::Horizontal);
    EXPECT_EQ(offsetX(), 0);
    view->innerContainer()->setPosition(-600, 0);
    view->scrollToLeft(1, true);
    // One frame short of the full second of 60 frames.
    frames(59);
    EXPECT_NE(offsetX(), 0);
    frames(1);
    EXPECT_EQ(offsetX(), 0);
    view->innerContainer()->setPosition(-600, 0);
    // Takes effect at once: no frame runs before the offset is read.
    view->jumpToLeft();
    EXPECT_EQ(offsetX(), 0);
    // The counterpart of the vertical case: a move to the top leaves both axes of a horizontal
    // list alone.
    view->scrollToTop(1, false);
    runFor(1);
    EXPECT_EQ(offsetX(), 0);
    EXPECT_EQ(offsetY(), 0);
}

TEST_F(ScrollViewTest, ButtonInsideClicksOnATapButADragScrollsAndCancelsThePress) {
    build();
    // Container point (100, 750) is world (200, 450), in the middle of the view.
    ImageButton* b = addButton({100, 750});
    // The button stands in the world at y 300 - 600 + 750 = 450.
    tap({200, 450});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(offsetY(), kTop);

    // A wobble under the drag threshold is still a tap.
    press({200, 450});
    // The finger strays 5 on both axes, about 7 in all. The button has to stay pressed and the
    // list must not move by even that much.
    moveTo({205, 455}, 2);
    EXPECT_TRUE(b->isPressed());
    release();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(offsetY(), kTop);

    press({200, 450});
    EXPECT_FLOAT_EQ(b->scale(), 1.1f);
    // Once the move counts as a drag, the list takes the touch over: the button loses its press
    // and its size returns to 1 while the finger is still down.
    moveTo({200, 550});
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(b->scale(), 1);
    EXPECT_FLOAT_EQ(offsetY(), kTop + 100);
    // Back over the button and lifted there: still a drag, no click.
    moveTo({200, 450});
    // Rests the finger, so that the release adds no throw to the offset checked below.
    frames(10);
    release();
    EXPECT_EQ(clicks, 2);
    EXPECT_FLOAT_EQ(offsetY(), kTop);
    EXPECT_EQ(sceneBegan + sceneMoved + sceneEnded, 0);
}

TEST_F(ScrollViewTest, TapOnAButtonOfAMovingListOnlyStopsIt) {
    build();
    // Halfway through a move from the bottom to the top the offset is -300, and container
    // points stand at the same world points.
    ImageButton* b = addButton({100, 450});
    int fired = 0;
    auto* menu = view->innerContainer()->addChild(Menu::create());
    // The item takes up y 520 to 580 and the button 420 to 480, so a tap at either centre can meet
    // just one of them.
    menu->addChild(MenuItemImage::create(button, "", [&fired](MenuItemImage*) { ++fired; }))
        ->setPosition(100, 550);
    struct Case {
        const char* what;
        Vec2 at;
        int* counter;
    };
    const Case cases[] = {{"button", {200, 450}, &clicks}, {"menu item", {200, 550}, &fired}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the bottom for each case, so that after one second of the two the offset is
        // again -300.
        view->innerContainer()->setPosition(0, 0);
        view->scrollToTop(2, false);
        runFor(1);
        press(c.at);
        // The press itself stops the move; the offset must be the same a second after the release,
        // so the move isn't taken up again.
        float held = offsetY();
        EXPECT_FALSE(b->isPressed());
        release();
        runFor(1);
        EXPECT_EQ(offsetY(), held);
        // Both counters, since the tap must not fire the other widget either.
        EXPECT_EQ(clicks + fired, 0);
        // The list at rest, the same tap goes to the widget.
        tap(c.at);
        EXPECT_EQ(*c.counter, 1);
        *c.counter = 0;
        EXPECT_EQ(sceneBegan, 0);
    }
}

TEST_F(ScrollViewTest, ButtonLeavingMidDragLetsTheListGo) {
    build();
    ImageButton* b = addButton({100, 750});
    press({200, 450});
    // Far enough to be a drag, so the list is following a touch that began on the button.
    moveTo({200, 500});
    // The list is rebuilt under the finger.
    b->removeFromParent();
    // The finger is still down here: the list has to settle although the widget that received the
    // touch is gone.
    runFor(3);
    EXPECT_FALSE(view->isScrolling());
    release();
    // Where the list settles is left open; what matters is that the next drag moves it from there.
    float rest = offsetY();
    press({200, 400});
    moveTo({200, 450});
    // A drag held over from the removed button would spoil this one-to-one move.
    EXPECT_FLOAT_EQ(offsetY(), rest + 50);
    release();
}

TEST_F(ScrollViewTest, MenuInsideClicksOnATapButNotOnADrag) {
    build();
    int fired = 0;
    auto* menu = view->innerContainer()->addChild(Menu::create());
    menu->addChild(MenuItemImage::create(button, "", [&fired](MenuItemImage*) { ++fired; }))
        ->setPosition(100, 750);
    tap({200, 450});
    EXPECT_EQ(fired, 1);
    press({200, 450});
    moveTo({200, 550});
    // Lifted without a rest, so the list may coast on. The check below therefore asks only that it
    // has moved.
    release();
    EXPECT_EQ(fired, 1);
    EXPECT_NE(offsetY(), kTop);
}

TEST_F(ScrollViewTest, ChildrenTakeTouchesOnlyInsideTheView) {
    build();
    // Offset -300: container y runs from 0 at world 0 up; the view shows world 300 to 600.
    view->innerContainer()->setPosition(0, -300);
    // The button covers world y 280 to 340 and the view begins at 300, so a tap at 320 clicks
    // while one at 290 is on the button but outside the view.
    addButton({100, 310}); // world (200, 310), half of it below the view
    addButton({100, 150}); // world (200, 150), wholly below the view
    struct Case {
        Vec2 at;
        bool clicks;
    };
    const Case cases[] = {
        {{200, 320}, true},
        {{200, 290}, false},
        {{200, 150}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at y " << c.at.y);
        // Reset for each case, as both counters are compared with 0 or 1.
        clicks = sceneBegan = 0;
        tap(c.at);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        // The touch goes to one or the other: what the clipped button doesn't take must reach the
        // scene beneath.
        EXPECT_EQ(sceneBegan, c.clicks ? 0 : 1);
    }
}

TEST_F(ScrollViewTest, TouchOffStopsDraggingButKeepsButtonsWorking) {
    build();
    addButton({100, 750});
    view->setTouchEnabled(false);
    // Beside the button, which begins at world y 420. With nothing to drag, the touch falls
    // through to the scene.
    press({200, 400});
    moveTo({200, 300});
    release();
    EXPECT_EQ(offsetY(), kTop);
    EXPECT_EQ(sceneBegan, 1);
    // This one begins on the button and is lifted off it, so neither a click nor a scroll may
    // follow.
    press({200, 450});
    moveTo({200, 550});
    release();
    EXPECT_EQ(offsetY(), kTop);
    EXPECT_EQ(clicks, 0);
    tap({200, 450});
    EXPECT_EQ(clicks, 1);
}

// Upright lists are cut by the scissor, turned ones through a render target: the same square
// either way, at the view's own scale or its parent's.
TEST_F(ScrollViewTest, DrawsItsChildrenOnlyInsideTheView) {
    struct Case {
        const char* name;
        float parentScale;
        float rotation;
    };
    const Case cases[] = {{"upright", 1, 0}, {"in a parent scaled twice", 2, 0}, {"turned a quarter", 1, 90}};
    useSize(64, 64);
    enableDrawing();
    for (const Case& c : cases) {
        auto* holder = scene->addChild(engine::Node::create());
        holder->setScale(c.parentScale);
        auto* v = holder->addChild(ScrollView::create());
        v->setAnchorPoint({0.5f, 0.5f});
        // Dividing by the parent's scale cancels it: in each case the view covers the screen
        // square from 16 to 48, centred on (32, 32), so one set of points serves them all.
        v->setPosition(32 / c.parentScale, 32 / c.parentScale);
        v->setContentSize({32 / c.parentScale, 32 / c.parentScale});
        v->setRotation(c.rotation);
        v->setInnerContainerSize({32 / c.parentScale, 96});
        // A red sheet under the whole screen, inside the list.
        auto* sheet = v->innerContainer()->addChild(engine::Sprite::create(picture("sheet", 64, 200)));
        sheet->setAnchorPoint({0, 0});
        // Starts 16 left of the view, and the list at its top hangs far below it. The sheet thus
        // covers the screen in all three cases, and whatever isn't red was cut off by the view.
        sheet->setPosition(-16, 0);
        frames(1);
        engine::Image shot = screen();
        ASSERT_EQ(shot.width(), 64);
        auto red = [&shot](int x, int y) { return shot.pixel(x, y)[0] > 200; };
        // Points just within the square's edges at 16 and 48, besides its centre.
        for (Vec2 in : {Vec2{32, 32}, Vec2{17, 17}, Vec2{46, 46}, Vec2{17, 46}})
            EXPECT_TRUE(red(static_cast<int>(in.x), static_cast<int>(in.y)))
                << c.name << " " << in.x << "," << in.y;
        // The same edges from outside. At (14, 14) and (50, 50) a cut that is two pixels too wide
        // would show.
        for (Vec2 out : {Vec2{8, 32}, Vec2{56, 32}, Vec2{32, 8}, Vec2{32, 56}, Vec2{14, 14}, Vec2{50, 50}})
            EXPECT_FALSE(red(static_cast<int>(out.x), static_cast<int>(out.y)))
                << c.name << " " << out.x << "," << out.y;
        holder->removeFromParent();
    }
}

} // namespace

namespace {

TEST_F(ScrollViewTest, ALongStripDrawsOnlyWhatReachesIntoTheView) {
    useSize(320, 160);
    enableDrawing();
    auto* strip = scene->addChild(ScrollView::create(ScrollView::Direction::Horizontal));
    strip->setContentSize({300, 100});
    strip->setInnerContainerSize({1000, 100});
    // Ten pictures of their own, a draw each: three and the edge of a fourth lie in the view.
    for (int i = 0; i < 10; ++i) {
        auto* tile = strip->innerContainer()->addChild(
            engine::Sprite::create(picture("tile" + std::to_string(i), 100, 100)));
        // The position is the tile's centre: tile 0 covers 0 to 100, and tile 3 begins at 300,
        // right on the view's edge, which is why a fourth draw is allowed.
        tile->setPosition(100.0f * static_cast<float>(i) + 50, 50);
    }
    frames(1);
    EXPECT_LE(engine::Renderer::active()->drawCalls(), 4) << "four tiles, cut by the scissor";
    // Guards against passing the count by drawing nothing. Row 100 from the top of 160 is about 59
    // up, inside the strip.
    EXPECT_GT(screen().pixel(150, 100)[0], 200) << "the tiles in view are drawn";
}

} // namespace
