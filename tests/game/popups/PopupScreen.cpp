/*
 * Gives pop-up tests a plain screen to open over and a record of how each pop-up ended. A pop-up
 * reports through the global RingIndex, which the screen polls, stores in results and clears. The
 * fixture registers a bare title screen that counts its builds, so a return to the title can be
 * checked without the real one.
 */
#include "tests/game/popups/PopupScreen.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "game/app/Globals.h"
#include "game/app/ScreenManager.h"

#include <gtest/gtest.h>

namespace testsupport {

using engine::Director;

namespace {

// Kept at file level because the factory is a free function that cannot reach the fixture; SetUp
// and resetScreens zero it.
int titleScreens = 0;

std::shared_ptr<engine::Scene> makeTitleScreen() {
    ++titleScreens;
    auto scene = engine::Scene::create();
    scene->addChild(engine::Layer::create());
    return scene;
}

} // namespace

std::shared_ptr<PopupScreen> PopupScreen::create() {
    auto screen = std::make_shared<PopupScreen>();
    screen->touch = engine::TouchAllAtOnceListener::create();
    engine::EventDispatcher::get().addListener(screen->touch, screen.get());
    // The callback holds a raw pointer because a shared one would let the screen's own schedule
    // keep the screen alive.
    screen->schedule([raw = screen.get()](float) { raw->checkSchedule(); }, "checkSchedule");
    return screen;
}

RingAlertExtra* PopupScreen::open(int variant) {
    touch->setEnabled(false);
    return RingAlertExtra::open(this, variant);
}

bool PopupScreen::hasPopup() const {
    for (const auto& child : children())
        if (dynamic_cast<RingAlertExtra*>(child.get()))
            return true;
    return false;
}

void PopupScreen::checkSchedule() {
    // Other values stay in RingIndex untouched.
    if (RingIndex != kRingClosed && RingIndex != kRingNextStep)
        return;
    results.push_back(RingIndex);
    // Touch returns only after a close; after kRingNextStep the screen stays deaf to touches.
    if (RingIndex == kRingClosed)
        touch->setEnabled(true);
    // Cleared after it is stored, or the next check would record the same result again.
    RingIndex = 0;
}

void PopupTest::SetUp() {
    GameTest::SetUp();
    titleScreens = 0;
    ScreenManager::setScenes({&makeTitleScreen});
}

void PopupTest::TearDown() {
    Director::get().reset();
    engine::TextureCache::get().removeAllTextures();
    GameTest::TearDown();
}

PopupScreen* PopupTest::openScreen() {
    auto scene = engine::Scene::create();
    PopupScreen* screen = scene->addChild(PopupScreen::create());
    // The first screen of a case starts the director; later ones replace the running scene. The
    // scene owns the screen, so the returned pointer is good only while that scene lives.
    if (Director::get().runningScene())
        Director::get().replaceScene(scene);
    else
        Director::get().runWithScene(scene);
    frames(1);
    return screen;
}

void PopupTest::resetScreens() {
    Director::get().reset();
    recordingHost().clear();
    audio().clear();
    titleScreens = 0;
    // A value left over from one case would be taken by the next screen's check as its own result.
    RingIndex = AlertIndexEx = 0;
}

engine::Vec2 PopupTest::worldOf(const engine::Node* node) {
    engine::Size size = node->contentSize();
    // The conversion takes a point in the node's own space, so a 100 by 40 node passes (50, 20).
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

void PopupTest::tapItem(RingAlertExtra* popup, const std::string& picture) {
    for (const auto& button : popup->buttons)
        if (button.sprite->name() == picture) {
            tap(worldOf(button.sprite));
            // Stops at the first match, so the button list is not walked further after a tap that
            // may close the pop-up.
            return;
        }
    ADD_FAILURE() << "no button " << picture;
}

int PopupTest::titleScreensBuilt() {
    return titleScreens;
}

} // namespace testsupport
