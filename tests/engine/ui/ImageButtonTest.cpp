/*
 * Drives an image button with simulated touches and checks its size, the picture it shows, its
 * zoom and its clicks. The fixture makes three pictures of different sizes, so the size on show
 * tells which picture is up, and build places a button whose listener counts clicks. Beside that
 * count the tests look at how many touches reached the scene, which tells whether the button
 * swallowed them. Tables run many cases in one test, so each round resets the counters it checks
 * and takes its nodes out of the scene.
 */
#include "tests/support/UiTest.h"

#include "engine/ui/ImageButton.h"
#include "engine/ui/ScrollView.h"

#include <functional>
#include <memory>

using engine::ImageButton;
using engine::Node;
using engine::ScrollView;
using engine::Size;
using engine::Vec2;

namespace {

constexpr Size kNormal{100, 60}, kPressed{110, 70}, kDisabled{90, 50};
constexpr Vec2 kAt{300, 400};

class ImageButtonTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        normal = picture("normal", 100, 60);
        pressed = picture("pressed", 110, 70);
        disabled = picture("disabled", 90, 50);
    }

    // Replaces button but leaves an earlier one in the tree, so a test that builds twice has to
    // remove the first itself.
    ImageButton* build(Node* parent = nullptr) {
        button = (parent ? parent : scene)->addChild(ImageButton::create(normal, pressed, disabled));
        button->setPosition(kAt);
        button->addClickEventListener([this](ImageButton*) { ++clicks; });
        return button;
    }

    std::string normal, pressed, disabled;
    ImageButton* button = nullptr;
    int clicks = 0;
};

TEST_F(ImageButtonTest, TakesTheNormalPictureSizeUnlessASizeIsSet) {
    build();
    EXPECT_EQ(button->contentSize(), kNormal);
    EXPECT_EQ(button->anchorPoint(), Vec2(0.5f, 0.5f));
    button->loadTextureNormal(picture("wide", 200, 40));
    // With no size set, the button follows each new normal picture.
    EXPECT_EQ(button->contentSize(), Size(200, 40));
    // From here the size is fixed: loading the 100x60 picture changes what is shown, not the
    // 300x300 box.
    button->setContentSize({300, 300});
    button->loadTextureNormal(normal);
    EXPECT_EQ(button->contentSize(), Size(300, 300));
    EXPECT_EQ(shownPicture(*button), kNormal);
}

TEST_F(ImageButtonTest, TapClicksOnlyAnEnabledTouchableShownButtonAndSwallowsWhatItTakes) {
    struct Case {
        const char* what;
        std::function<void(ImageButton*, Node* holder)> setup;
        Vec2 at;
        bool clicks;
    };
    // The button is 100x60 around (300, 400), so it covers x 250 to 350 and y 370 to 430: (349,
    // 429) is in and (352, 400) is out.
    const Case cases[] = {
        {"centre", {}, kAt, true},
        {"inside the corner", {}, {349, 429}, true},
        {"just outside", {}, {352, 400}, false},
        {"disabled", [](ImageButton* b, Node*) { b->setEnabled(false); }, kAt, false},
        {"touch off", [](ImageButton* b, Node*) { b->setTouchEnabled(false); }, kAt, false},
        {"hidden", [](ImageButton* b, Node*) { b->setVisible(false); }, kAt, false},
        {"hidden ancestor", [](ImageButton*, Node* h) { h->setVisible(false); }, kAt, false},
        {"parked at scale 0", [](ImageButton* b, Node*) { b->setScale(0); }, kAt, false},
        {"out of the running scene", [](ImageButton* b, Node*) { b->removeFromParent(); }, kAt, false},
        {"set size: inside the box, outside the picture",
         [](ImageButton* b, Node*) {
             // The box now reaches from 200 to 400 and from 300 to 500, so (390, 490) hits
             // although the picture ends at 350.
             b->setContentSize({200, 200});
         },
         {390, 490},
         true},
        {"set size smaller than the picture",
         [](ImageButton* b, Node*) {
             // The box shrinks to x 290 to 310, so (340, 400) misses though it lies on the
             // picture.
             b->setContentSize({20, 20});
         },
         {340, 400},
         false},
        {"rotated a quarter turn: inside the turned box",
         [](ImageButton* b, Node*) { b->setRotation(90); },
         {300, 445},
         true},
        {"rotated a quarter turn: outside the turned box",
         [](ImageButton* b, Node*) { b->setRotation(90); },
         {345, 400},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An own parent per case gives the hidden-ancestor case something to hide and lets one
        // removal clear everything.
        Node* holder = scene->addChild(Node::create());
        build(holder);
        if (c.setup)
            c.setup(button, holder);
        clicks = sceneBegan = sceneEnded = 0;
        // A case may have taken the button out of the tree, so from here only counters are read,
        // not the button.
        tap(c.at);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        EXPECT_EQ(sceneBegan, c.clicks ? 0 : 1);
        EXPECT_EQ(sceneEnded, c.clicks ? 0 : 1);
        holder->removeFromParent();
    }
}

TEST_F(ImageButtonTest, ClicksOnlyWhenTheFingerLiftsInside) {
    build();
    press(kAt);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(shownPicture(*button), kPressed);
    // x 500 is well beyond the right edge at 350, so the button lets go of its pressed look while
    // keeping the touch.
    moveTo({500, 400});
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(shownPicture(*button), kNormal);
    release();
    EXPECT_EQ(clicks, 0);
    // The gesture stayed the button's: the scene saw none of it.
    EXPECT_EQ(sceneBegan + sceneMoved + sceneEnded, 0);

    // Sliding back in before lifting presses it again, so this gesture does click.
    press(kAt);
    moveTo({500, 400});
    moveTo(kAt);
    EXPECT_TRUE(button->isPressed());
    release();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shownPicture(*button), kNormal);
    button->setEnabled(false);
    EXPECT_EQ(shownPicture(*button), kDisabled);
}

TEST_F(ImageButtonTest, ZoomsOnPressAndComesBackToItsScale) {
    struct Case {
        bool action;
        float zoom, scale, whilePressed;
    };
    // The zoom is a share of the button's own scale: 2 * (1 + 0.1) = 2.2 and 1.5 * (1 - 0.2) =
    // 1.2. Adding it would give 2.1 and 1.3. Without the action the zoom is stored but has no
    // effect.
    const Case cases[] = {
        {false, 0.1f, 1, 1},
        {true, 0.1f, 1, 1.1f},
        {true, 0.1f, 2, 2.2f},
        {true, -0.2f, 1.5f, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "action " << c.action << " zoom " << c.zoom << " scale " << c.scale);
        Node* holder = scene->addChild(Node::create());
        build(holder);
        button->setPressedActionEnabled(c.action);
        button->setZoomScale(c.zoom);
        EXPECT_FLOAT_EQ(button->zoomScale(), c.zoom);
        button->setScale(c.scale);
        press(kAt);
        EXPECT_FLOAT_EQ(button->scaleX(), c.whilePressed);
        EXPECT_FLOAT_EQ(button->scaleY(), c.whilePressed);
        release();
        // Compared exactly, so the old scale must come back as it was, with no rounding left over
        // from undoing the zoom.
        EXPECT_EQ(button->scaleX(), c.scale);
        EXPECT_EQ(button->scaleY(), c.scale);
        EXPECT_EQ(clicks, 1);
        clicks = 0;
        holder->removeFromParent();
    }
}

TEST_F(ImageButtonTest, PressEndedAnyOtherWayRestoresTheScaleWithoutAClick) {
    struct Case {
        const char* what;
        std::function<void(ImageButton*)> change;
    };
    const Case cases[] = {
        {"slid off", {}},
        {"disabled", [](ImageButton* b) { b->setEnabled(false); }},
        {"touch off", [](ImageButton* b) { b->setTouchEnabled(false); }},
        {"left the scene", [](ImageButton* b) { b->removeFromParent(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Holding the button here keeps it alive in the case that removes it, since its scale and
        // state are read afterwards.
        auto keep = ImageButton::create(normal, pressed);
        button = scene->addChild(keep);
        button->setPosition(kAt);
        button->setPressedActionEnabled(true);
        button->addClickEventListener([this](ImageButton*) { ++clicks; });
        press(kAt);
        ASSERT_FLOAT_EQ(button->scale(), 1.1f);
        // An empty change stands for the finger sliding away; the other cases end the press while
        // the finger is still down.
        if (c.change)
            c.change(button);
        else
            moveTo({600, 600});
        EXPECT_EQ(button->scale(), 1);
        EXPECT_FALSE(button->isPressed());
        // The finger lifts only now, after the press has ended, and that late release must change
        // nothing.
        release();
        EXPECT_EQ(button->scale(), 1);
        EXPECT_EQ(clicks, 0);
        button->removeFromParent();
    }
}

TEST_F(ImageButtonTest, DisabledScrollViewLendsNoTouchesToItsButtons) {
    auto* view = scene->addChild(ScrollView::create());
    view->setContentSize({768, 1024});
    build(view->innerContainer());
    // Disabling the view is enough to turn off the button inside it; the tap goes to the scene
    // instead.
    view->setEnabled(false);
    tap(kAt);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(sceneBegan, 1);
    view->setEnabled(true);
    tap(kAt);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImageButtonTest, ClickMayRemoveItsButtonOrReplaceTheScene) {
    build();
    button->setPressedActionEnabled(true);
    // Takes the place of the listener from build, so one tap adds one click. It also clears itself
    // while it is running.
    button->addClickEventListener([this](ImageButton* self) {
        ++clicks;
        self->removeFromParent();
        // Still alive until the click returns.
        self->addClickEventListener({});
    });
    tap(kAt);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(scene->children().empty());

    build();
    auto next = engine::Scene::create();
    button->addClickEventListener([this, next](ImageButton*) {
        ++clicks;
        engine::Director::get().replaceScene(next);
    });
    tap(kAt);
    // Gives the scene change frames in which to take effect before the running scene is checked.
    frames(2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(engine::Director::get().runningScene(), next.get());
}

} // namespace
