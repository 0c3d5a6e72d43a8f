/*
 * Drives a menu and its image items with simulated touches and checks which item fires, which
 * picture it shows and what reaches the scene. The menu takes the touch and hands it to the item
 * under the finger, so a gesture can pass from one item to another, and the one under the finger
 * at the lift fires. The fixture's build puts a menu with one click-counting item into the scene
 * or under a given parent. Table tests give each case its own parent node and remove it
 * afterwards, so no menu is left over to catch the next tap.
 */
#include "tests/support/UiTest.h"

#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"

#include <functional>
#include <memory>

using engine::Menu;
using engine::MenuItemImage;
using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

// The item's pictures differ in size, so the size shown tells which one is up.
constexpr Size kNormal{100, 60}, kSelected{120, 80}, kDisabled{90, 50};
// The menu starts at (0, 0), so an item's position is also its place in the scene until a test
// moves the menu.
constexpr Vec2 kItemAt{200, 300};

class MenuTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        normal = picture("normal", 100, 60);
        selected = picture("selected", 120, 80);
        disabled = picture("disabled", 90, 50);
    }

    // A menu in the scene holding one item at kItemAt that counts its clicks.
    void build(Node* parent = nullptr) {
        // A local owner keeps the new menu alive until its parent has taken it.
        auto m = Menu::create();
        menu = (parent ? parent : scene)->addChild(m);
        item = menu->addChild(
            MenuItemImage::create(normal, selected, disabled, [this](MenuItemImage*) { ++clicks; }));
        item->setPosition(kItemAt);
    }

    std::string normal, selected, disabled;
    Menu* menu = nullptr;
    MenuItemImage* item = nullptr;
    int clicks = 0;
};

TEST_F(MenuTest, ItemTakesTheNormalPictureSizeAndCentreAnchor) {
    build();
    EXPECT_EQ(item->contentSize(), kNormal);
    EXPECT_EQ(item->anchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(menu->position(), Vec2(0, 0));
    EXPECT_EQ(shownPicture(*item), kNormal);
}

TEST_F(MenuTest, TapHitsOnlyAnEnabledShownItemAndSwallowsWhatItTakes) {
    struct Case {
        const char* what;
        std::function<void(Menu*, MenuItemImage*, Node* holder)> setup;
        Vec2 at;
        bool fires;
    };
    // The item is 100x60 around (200, 300), so it covers x 150 to 250 and y 270 to 330. (255, 300)
    // would lie in the 120-wide selected picture, which ends at 260, but the normal one sets the
    // box. At scale 2 the box ends at 300, so 290 hits; with the menu moved by 100 it covers 250
    // to 350, so 160 misses and 300 hits.
    const Case cases[] = {
        {"centre of the item", {}, kItemAt, true},
        {"inside the corner of the normal picture", {}, {249, 329}, true},
        {"outside the normal picture but inside the bigger selected one", {}, {255, 300}, false},
        {"beside the item", {}, {400, 300}, false},
        {"disabled item", [](Menu*, MenuItemImage* i, Node*) { i->setEnabled(false); }, kItemAt, false},
        {"disabled menu", [](Menu* m, MenuItemImage*, Node*) { m->setEnabled(false); }, kItemAt, false},
        {"hidden item", [](Menu*, MenuItemImage* i, Node*) { i->setVisible(false); }, kItemAt, false},
        {"hidden menu", [](Menu* m, MenuItemImage*, Node*) { m->setVisible(false); }, kItemAt, false},
        {"hidden ancestor of the menu", [](Menu*, MenuItemImage*, Node* h) { h->setVisible(false); }, kItemAt,
         false},
        {"item parked at scale 0", [](Menu*, MenuItemImage* i, Node*) { i->setScale(0); }, kItemAt, false},
        {"item at scale 2, beyond its unscaled box",
         [](Menu*, MenuItemImage* i, Node*) { i->setScale(2); },
         {290, 300},
         true},
        {"menu moved right: the old place",
         [](Menu* m, MenuItemImage*, Node*) { m->setPosition(100, 0); },
         {160, 300},
         false},
        {"menu moved right: the new place",
         [](Menu* m, MenuItemImage*, Node*) { m->setPosition(100, 0); },
         {300, 300},
         true},
        {"item taken out of the menu",
         [](Menu* m, MenuItemImage* i, Node*) {
             // An owner is taken first because the removal may drop the last one. Put straight
             // under the menu's parent, the item is in the scene at the same place but has no menu
             // to pass it touches.
             auto keep = i->weak_from_this().lock();
             m->removeChild(i);
             m->parent()->addChild(keep);
         },
         kItemAt, false},
        {"menu out of the running scene", [](Menu* m, MenuItemImage*, Node*) { m->removeFromParent(); },
         kItemAt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* holder = scene->addChild(Node::create());
        build(holder);
        if (c.setup)
            c.setup(menu, item, holder);
        // Cleared after the setup, so that just the tap below is counted.
        clicks = sceneBegan = sceneEnded = 0;
        tap(c.at);
        EXPECT_EQ(clicks, c.fires ? 1 : 0);
        // What the menu takes the scene never sees; what it leaves reaches the scene.
        EXPECT_EQ(sceneBegan, c.fires ? 0 : 1);
        EXPECT_EQ(sceneEnded, c.fires ? 0 : 1);
        holder->removeFromParent();
    }
}

TEST_F(MenuTest, ShowsTheSelectedPictureWhilePressedAndTheDisabledOneWhenOff) {
    build();
    press(kItemAt);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(shownPicture(*item), kSelected);
    release();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(shownPicture(*item), kNormal);
    item->setEnabled(false);
    EXPECT_EQ(shownPicture(*item), kDisabled);
    item->setEnabled(true);
    EXPECT_EQ(shownPicture(*item), kNormal);
    // The other pictures were shown without changing the item's size, so its touch area stays put.
    EXPECT_EQ(item->contentSize(), kNormal);
}

TEST_F(MenuTest, ItemWithoutSelectedOrDisabledPictureShowsTheNormalOne) {
    auto m = scene->addChild(Menu::create());
    auto* plain = m->addChild(MenuItemImage::create(normal, "", [this](MenuItemImage*) { ++clicks; }));
    plain->setPosition(kItemAt);
    // An empty name for the selected picture is allowed: the press falls back to the normal
    // picture and still fires.
    press(kItemAt);
    EXPECT_EQ(shownPicture(*plain), kNormal);
    release();
    EXPECT_EQ(clicks, 1);
    plain->setEnabled(false);
    EXPECT_EQ(shownPicture(*plain), kNormal);
}

TEST_F(MenuTest, NewNormalPictureResizesTheItem) {
    build();
    item->setNormalImage(picture("wide", 200, 40));
    EXPECT_EQ(item->contentSize(), Size(200, 40));
    EXPECT_EQ(shownPicture(*item), Size(200, 40));
    // With the wide picture the item covers x 100 to 300, so 295 hits; with the old one it ended
    // at 250.
    tap({295, 300});
    EXPECT_EQ(clicks, 1);
    // The normal picture is now 200x40, so seeing 100x60 during the press proves that the new
    // selected picture is up.
    item->setSelectedImage(normal);
    press(kItemAt);
    EXPECT_EQ(shownPicture(*item), kNormal);
    release();
}

TEST_F(MenuTest, TheItemUnderTheFingerWhenItLiftsFires) {
    build();
    int other = 0;
    auto* second =
        menu->addChild(MenuItemImage::create(normal, selected, [&other](MenuItemImage*) { ++other; }));
    second->setPosition(500, 300);

    press(kItemAt);
    // The selection moves over while the finger is still down, before anything fires.
    moveTo({500, 300});
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(second->isSelected());
    release();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(other, 1);

    // Slid off everything: nothing fires, and the scene never sees the gesture.
    press(kItemAt);
    // This point lies on neither item, so none is selected, yet the menu keeps the touch it took.
    moveTo({350, 600});
    EXPECT_FALSE(item->isSelected());
    release();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(sceneBegan + sceneMoved + sceneEnded, 0);
}

TEST_F(MenuTest, TopMostOfOverlappingItemsTakesTheTouch) {
    build();
    int lower = 0, upper = 0;
    // Added before b but with z 1, so it is on top by its z and not by the order of adding.
    auto* a = menu->addChild(MenuItemImage::create(normal, "", [&](MenuItemImage*) { ++upper; }), 1);
    auto* b = menu->addChild(MenuItemImage::create(normal, "", [&](MenuItemImage*) { ++lower; }));
    a->setPosition(kItemAt);
    b->setPosition(kItemAt);
    tap(kItemAt);
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower + clicks, 0);
    a->setEnabled(false);
    // With the top item off, the touch goes to the next below. b and the item from build share the
    // default z, and b, added later, wins.
    tap(kItemAt);
    EXPECT_EQ(lower, 1);
}

TEST_F(MenuTest, ChangesDuringAPressLetTheItemGoWithoutFiring) {
    struct Case {
        const char* what;
        std::function<void(Menu*, MenuItemImage*)> change;
    };
    const Case cases[] = {
        {"item disabled", [](Menu*, MenuItemImage* i) { i->setEnabled(false); }},
        {"menu disabled", [](Menu* m, MenuItemImage*) { m->setEnabled(false); }},
        {"item removed", [](Menu*, MenuItemImage* i) { i->removeFromParent(); }},
        {"menu removed", [](Menu* m, MenuItemImage*) { m->removeFromParent(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* holder = scene->addChild(Node::create());
        build(holder);
        clicks = 0;
        press(kItemAt);
        // The change comes between press and lift, so the menu has already taken the touch.
        c.change(menu, item);
        release();
        EXPECT_EQ(clicks, 0);
        // The scene did not see the start of this gesture, so it must not get its end either.
        EXPECT_EQ(sceneEnded, 0);
        holder->removeFromParent();
    }
}

TEST_F(MenuTest, ItemLeavingTheSceneWhilePressedIsNoLongerSelected) {
    build();
    // Without this owner the removal below could destroy the menu together with the item that is
    // checked next.
    auto keep = menu->weak_from_this().lock();
    press(kItemAt);
    menu->removeFromParent();
    // The selection ends with the removal itself, not with the release that follows.
    EXPECT_FALSE(item->isSelected());
    release();
    // Put back, the same menu must hold nothing of the broken gesture: the item looks normal and
    // takes a new tap.
    scene->addChild(keep);
    EXPECT_EQ(shownPicture(*item), kNormal);
    tap(kItemAt);
    EXPECT_EQ(clicks, 1);
}

TEST_F(MenuTest, AFingerComingDownAgainAfterALostReleaseLeavesTheMenuUsable) {
    build();
    auto& input = engine::EventDispatcher::get();
    const float height = engine::Director::get().visibleSize().height;
    // Queued touches count y from the top while nodes count it from the bottom, so the item's y is
    // subtracted from the height.
    input.queueTouchBegan(0, {kItemAt.x, height - kItemAt.y});
    frames(1);
    EXPECT_TRUE(item->isSelected());
    // The release never came: the same finger comes down away from the item and lifts there.
    input.queueTouchBegan(0, {700, 10});
    input.queueTouchEnded(0, {700, 10});
    frames(1);
    // The new touch of finger 0 replaces the old press, so the item is let go, and it does not
    // fire because the lift is elsewhere.
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(clicks, 0);
    tap(kItemAt);
    EXPECT_EQ(clicks, 1);
}

TEST_F(MenuTest, CallbackMayRemoveItsOwnMenuOrReplaceTheScene) {
    build();
    // Replaces the callback given in build, so the count still rises by one per tap.
    item->setCallback([this](MenuItemImage* self) {
        ++clicks;
        menu->removeFromParent();
        // Item and menu stay alive until the callback returns.
        self->setCallback({});
        EXPECT_FALSE(menu->isRunning());
    });
    tap(kItemAt);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(scene->children().empty());
    // With the menu gone the same spot is empty, and the tap reaches the scene for the first time;
    // the one before was swallowed.
    tap(kItemAt);
    EXPECT_EQ(sceneBegan, 1);

    build();
    auto next = engine::Scene::create();
    // The callback holds the next scene, and so does the local, so the pointer compared at the end
    // stays valid.
    item->setCallback([this, next](MenuItemImage*) {
        ++clicks;
        engine::Director::get().replaceScene(next);
    });
    tap(kItemAt);
    frames(2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(engine::Director::get().runningScene(), next.get());
}

} // namespace
