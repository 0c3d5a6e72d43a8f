/*
 * Runs what the four cooking steps have in common: menu bar, next button, sound, touch switching,
 * pop-ups and the way to the next step. The steps differ through one row of kSetups, held by
 * reference in setup, and through the virtual hooks that build() calls in a fixed order. Buttons
 * and the back key switch touch off before they open a pop-up from RingAlertExtra. The answer
 * comes back through the global RingIndex, which checkSchedule polls every frame to switch touch
 * on again or to leave the step.
 */
#include "game/frame/SceneFrame.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Sprite.h"
#include "engine/storage/Settings.h"
#include "engine/system/Random.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/ads/MyAds.h"
#include "game/app/AdmobHelper.h"
#include "game/app/Calm.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/Keys.h"
#include "game/app/ScreenManager.h"
#include "game/app/Sound.h"
#include "game/popups/RingAlertExtra.h"
#include "game/promo/RingAlert_MoreGame.h"

using namespace engine;

namespace {

constexpr const char* kClick = "button.mp3";

// Design points, not pixels: addButton and onMenu pass them through screen() to fit the device.
constexpr Vec2 kMenuPlace{68, 960};
constexpr Vec2 kMoreGamesPlace{700, 960};
constexpr Vec2 kReplayPlace{700, 845};
// Where home and sound stand in the open drop-down of steps 1 to 3.
constexpr Vec2 kHomeOpen{178, 960};
constexpr Vec2 kSoundOpen{288, 960};
// Step 4's drop-down goes down by these many points (times scaleMin) under the menu button.
constexpr float kHomeDrop = 110;
constexpr float kSoundDrop = 220;

constexpr const char* kPraise[] = {"awesome.mp3",           "fabuslous.mp3",    "fantastic.mp3",
                                   "have_so_much_funn.mp3", "impressive.mp3",   "nicework.mp3",
                                   "perfect-04.mp3",        "thank_kindly.mp3", "woderful.mp3"};

// A field left out of a row keeps its default from FrameSetup, and the fields must stay in the
// order of their declaration. Step 4 names no nextStep, so checkSchedule leaves kRingNextStep
// alone there. It names no nextWaitKind either, so the frame's own onNextLevel would only click
// and return.
constexpr FrameSetup kSetups[] = {
    {.step = 1,
     .showsBanner = true,
     .menuZOrder = FrameSetup::kMenuZOrder,
     .nextPlace = {700, 840},
     .nextStopsPulse = true,
     .nextWaitKind = nextWait::kStepFinished,
     .guardedSound = "tower_plane_fly.mp3",
     .guardDelay = 0.6,
     .home = &ScreenManager::onSplash,
     .nextStep = &ScreenManager::onDonut_Level2,
     .popUpKinds = {{{nextWait::kStoryIntro, RingAlertExtra::kStoryIntro},
                     {nextWait::kStepFinished, RingAlertExtra::kStepFinished}}},
     .designLine = 298},
    {.step = 2,
     .showsBanner = false,
     .menuZOrder = FrameSetup::kMenuZOrder,
     .nextPlace = {710, 850},
     .nextWaitKind = nextWait::kNext,
     .guardedSound = "roll_dough.mp3",
     .guardDelay = 0.3,
     .home = &ScreenManager::onSplash,
     .nextStep = &ScreenManager::onDonut_Level3,
     .popUpKinds = {{{nextWait::kStoryIntro, RingAlertExtra::kStoryIntro},
                     {nextWait::kStepFinished, RingAlertExtra::kStepFinished}}},
     .leaveKind = nextWait::kNext},
    {.step = 3,
     .showsBanner = true,
     .menuZOrder = FrameSetup::kMenuZOrder,
     .nextPlace = {710, 850},
     .nextWaitKind = nextWait::kNext,
     .guardedSound = "roll_dough.mp3",
     .guardDelay = 0.3,
     .home = &ScreenManager::onDonut_Level4,
     .nextStep = &ScreenManager::onDonut_Level4,
     .popUpKinds = {{{nextWait::kNext, RingAlertExtra::kStepFinished},
                     {nextWait::kStoryIntro, RingAlertExtra::kStoryIntro},
                     {nextWait::kStepFinished, RingAlertExtra::kStepFinished}}},
     .designLine = 532},
    {.step = 4,
     .showsBanner = false,
     .menuZOrder = FrameSetup::kStep4MenuZOrder,
     .nextPlace = {700, 960},
     .nextShownAtStart = true,
     .hasReplay = true,
     .dropsDown = true,
     .guardedSound = "scrubber.mp3",
     .guardDelay = 0.6,
     .home = &ScreenManager::onSplash,
     .popUpKinds = {{{nextWait::kStep4Intro, RingAlertExtra::kStoryIntro}}},
     .introKind = nextWait::kStep4Intro,
     .designLine = 455},
};

} // namespace

const FrameSetup& FrameSetup::of(int step) {
    // Steps count from 1 and rows from 0. A number out of range gets the nearest row: 0 gives the
    // row of step 1, and 9 gives the row of step 4.
    return kSetups[std::clamp(step, 1, 4) - 1];
}

SceneFrame::SceneFrame(int step)
    : setup(FrameSetup::of(step)), visibleSize(Director::get().visibleSize()),
      visibleOrigin(Director::get().visibleOrigin()) {}

void SceneFrame::setUpFrame() {
    touchListener = TouchAllAtOnceListener::create();
    // The listener calls the virtual handlers, so a step receives touches just by overriding them.
    touchListener->onTouchesBegan = [this](const auto& touches) { onTouchesBegan(touches); };
    touchListener->onTouchesMoved = [this](const auto& touches) { onTouchesMoved(touches); };
    touchListener->onTouchesEnded = [this](const auto& touches) { onTouchesEnded(touches); };
    EventDispatcher::get().addListener(touchListener, this);

    if (setup.showsBanner) {
        AdmobHelper::showAd();
        AdmobHelper::loadAdmob();
    } else {
        AdmobHelper::hideAd();
    }
    AdManage = !setup.showsBanner;
    addChild(MyAds::create(), MyAds::kZOrder, MyAds::kTag);

    // This must be done before the hooks of build() run, because screen(), uniform() and the
    // button sizes all read these values.
    design = DesignSpace::of(visibleSize, DesignSpace::kPortrait, setup.designLine);
    scaleX = design.scaleX;
    scaleY = design.scaleY;
    scaleMin = design.scaleMin;
    scaleAverage = design.scaleAverage;
    offsetY = design.offsetY;
}

void SceneFrame::build() {
    // These calls can't move into the constructor, where virtual calls would not reach the derived
    // step. The order matters too: SoundChecking needs the sound button made by addMenuItem, and
    // start() needs both the touch listener and the menu.
    setUpFrame();
    addBackground();
    addMenuItem();
    addSprites();
    SoundChecking();
    start();
    startFrame();
}

void SceneFrame::start() {
    // Touch goes off first, so the step can't be played under its intro; checkSchedule switches it
    // on when the pop-up reports kRingClosed.
    TouchStatus(false);
    Next_Wait(setup.introKind);
}

void SceneFrame::startFrame() {
    // The lambda makes a virtual call, so a step's own checkSchedule is the one that runs.
    schedule([this](float) { checkSchedule(); }, "checkSchedule");

    keyListener = KeyListener::create();
    keyListener->onKeyReleased = [this](KeyCode key) { onKeyReleased(key); };
    EventDispatcher::get().addListener(keyListener, this);
}

MenuItemImage* SceneFrame::addButton(const char* picture, void (SceneFrame::*handler)(MenuItemImage*),
                                     Vec2 place) {
    // One picture serves both the normal and the pressed state. The call through the member
    // pointer is still virtual: addMenuItem passes SceneFrame::onNextLevel, yet a step that
    // overrides it gets its own version.
    MenuItemImage* item = menu->addChild(MenuItemImage::create(
        picture, picture, [this, handler](MenuItemImage* sender) { (this->*handler)(sender); }));
    item->setScale(scaleMin);
    item->setPosition(screen(place.x, place.y));
    return item;
}

void SceneFrame::addMenuItem() {
    menu = addChild(Menu::create(), setup.menuZOrder);
    // With the menu at the origin, the items can be placed directly at screen points.
    menu->setPosition(0, 0);

    // Sound and home wait folded under the menu button, which is added after them to lie on top.
    soundButton = addButton("BT_Sound.png", &SceneFrame::onSound, kMenuPlace);
    soundButton->setVisible(false);
    homeButton = addButton("BT_Home.png", &SceneFrame::onHome, kMenuPlace);
    homeButton->setVisible(false);
    menuButton = addButton("BT_Menu.png", &SceneFrame::onMenu, kMenuPlace);

    // Only one of the two buttons is made: replayButton stays null in steps 1 to 3, and
    // moreGameButton stays null in step 4. Code that uses either must know which step it is in.
    if (!setup.hasReplay) {
        moreGameButton = addButton("BT_Level_MoreApps.png", &SceneFrame::onMoreGame, kMoreGamesPlace);
        runAttention(moreGameButton, repeatForever(sequence(rotateTo(0.5, 8), rotateTo(0.5, 0),
                                                            rotateTo(0.5, -8), rotateTo(0.5, 0))));
    }

    nextButton = addButton("BT_Level_Next.png", &SceneFrame::onNextLevel, setup.nextPlace);
    const bool nextUsable = setup.nextShownAtStart || isDebug;
    // A hidden next button is disabled as well; a step that reveals it has to set both.
    nextButton->setVisible(nextUsable);
    nextButton->setEnabled(nextUsable);
    if (setup.nextShownAtStart)
        nextButton->setTag(0);
    runAttention(nextButton,
                 repeatForever(sequence(scaleTo(0.5, 0.95f * scaleMin), scaleTo(0.5, 1.05f * scaleMin))));

    if (setup.hasReplay)
        replayButton = addButton("BT_Replay.png", &SceneFrame::onReplay, kReplayPlace);
}

void SceneFrame::SoundChecking() {
    checkSound(*soundButton);
}

void SceneFrame::onMenu(MenuItemImage*) {
    audio().playEffect(kClick);
    const Vec2 folded = screen(kMenuPlace.x, kMenuPlace.y);
    // Only the direction differs between steps. With scaleMin 0.5, step 4 puts home 55 and sound
    // 110 below the menu button; the other steps use the fixed points to its right.
    if (!isMenuOpen) {
        Vec2 homeTo = screen(kHomeOpen.x, kHomeOpen.y);
        Vec2 soundTo = screen(kSoundOpen.x, kSoundOpen.y);
        if (setup.dropsDown) {
            homeTo = {folded.x, folded.y - kHomeDrop * scaleMin};
            soundTo = {folded.x, folded.y - kSoundDrop * scaleMin};
        }
        run(homeButton, sequence(show(), moveTo(0.2, homeTo)));
        run(soundButton, sequence(show(), moveTo(0.2, soundTo)));
        isMenuOpen = true;
    } else {
        // Hiding comes after the move, so the buttons are seen sliding back under the menu button.
        run(homeButton, sequence(moveTo(0.2, folded), hide()));
        run(soundButton, sequence(moveTo(0.2, folded), hide()));
        isMenuOpen = false;
    }

    // No second tap until the pulse is over: that is what keeps a double tap from undoing the first.
    homeButton->setEnabled(false);
    soundButton->setEnabled(false);
    menuButton->setEnabled(false);
    // The pulse takes 0.1 + 0.1 seconds, as long as the 0.2 second slide, so the buttons work
    // again when they have arrived.
    run(menuButton,
        sequence(scaleTo(0.1, 1.05f * scaleMin), scaleTo(0.1, scaleMin), call([this] { enableMenu(); })));
}

void SceneFrame::enableMenu() {
    if (!soundButton->isEnabled()) {
        homeButton->setEnabled(true);
        soundButton->setEnabled(true);
    }
    menuButton->setEnabled(true);
}

void SceneFrame::onSound(MenuItemImage*) {
    run(soundButton, sequence(scaleTo(0.2, 0.9f * scaleMin), scaleTo(0.2, scaleMin)));
    // The click is played before the volume changes below.
    audio().playEffect(kClick);

    auto& sound = audio();
    auto& settings = Settings::get();
    // The stored setting decides which way the toggle goes, and it is written last in both
    // branches. Music, effects volume, picture and setting must change together, or the button
    // would show a state that is not the real one.
    if (settings.getBool(keys::isSound)) {
        sound.pauseBackgroundMusic();
        sound.setEffectsVolume(0);
        showSoundButton(*soundButton, false);
        settings.setBool(keys::isSound, false);
    } else {
        sound.resumeBackgroundMusic();
        sound.setEffectsVolume(1);
        // Resuming only helps when music was paused. If none is playing after it, the track is
        // started from here.
        if (!sound.isBackgroundMusicPlaying())
            sound.playBackgroundMusic(kGameMusic, true);
        showSoundButton(*soundButton, true);
        settings.setBool(keys::isSound, true);
    }
}

void SceneFrame::onHome(MenuItemImage*) {
    audio().stopAllEffects();
    audio().playEffect(kClick);
    // The menu goes off before the screen changes, so a second tap can't call home again. There is
    // no null check on the next line: every row must name a home.
    menu->setEnabled(false);
    setup.home();
}

void SceneFrame::onMoreGame(MenuItemImage*) {
    run(moreGameButton, sequence(scaleTo(0.2, 1.05f * scaleMin), scaleTo(0.2, scaleMin)));
    audio().playEffect(kClick);
    RingAlert_MoreGame::openPastTitle(this, [this] { TouchStatus(false); });
}

void SceneFrame::onNextLevel(MenuItemImage*) {
    audio().stopAllEffects();
    audio().playEffect(kClick);
    if (setup.nextWaitKind == nextWait::kNone)
        return;
    // Touch stays off during the 0.4 second press, and Next_Wait runs only at its end. Step 1 then
    // opens its step-finished pop-up, while step 2 goes straight to step 3.
    TouchStatus(false);
    if (setup.nextStopsPulse)
        nextButton->stopAllActions();
    const int kind = setup.nextWaitKind;
    run(nextButton, sequence(scaleTo(0.2, 0.95f * scaleMin), scaleTo(0.2, scaleMin),
                             call([this, kind] { Next_Wait(kind); })));
}

void SceneFrame::onReplay(MenuItemImage*) {
    audio().stopAllEffects();
    audio().playEffect(kClick);
    ScreenManager::onDonut_Level4();
}

void SceneFrame::TouchStatus(bool on) {
    touchListener->setEnabled(on);
    menu->setEnabled(on);
}

void SceneFrame::checkSchedule() {
    // RingIndex is set back to 0 before acting, so one answer is handled once and not again on the
    // next frame.
    if (RingIndex == kRingClosed) {
        RingIndex = 0;
        TouchStatus(true);
        onPopUpClosed();
    }
    if (setup.nextStep && RingIndex == kRingNextStep) {
        RingIndex = 0;
        setup.nextStep();
    }
}

void SceneFrame::onKeyReleased(KeyCode) {
    // TouchStatus(false) disables the menu while a pop-up is open, so this test also stops a
    // second one from being stacked on it. The key's code is not looked at.
    if (!menu->isEnabled())
        return;
    audio().playEffect(kClick);
    TouchStatus(false);
    RingAlertExtra::open(this, RingAlertExtra::kExit);
}

void SceneFrame::Next_Wait(int kind) {
    // The table is searched first and the first match wins. Unused entries hold kNone and are
    // skipped, so calling with kNone opens nothing. A kind with no match that is not leaveKind
    // either is ignored.
    for (const auto& popUp : setup.popUpKinds) {
        if (popUp.kind != nextWait::kNone && popUp.kind == kind) {
            TouchStatus(false);
            RingAlertExtra::open(this, popUp.alertIndexEx);
            return;
        }
    }
    if (setup.leaveKind != nextWait::kNone && kind == setup.leaveKind && setup.nextStep)
        setup.nextStep();
}

void SceneFrame::ArrowMove(Sprite* sprite, Vec2 position, float angle, HandMode mode) {
    sprite->setVisible(true);
    // An earlier endless movement must stop first, or it would go on pulling the hand about its
    // old position.
    sprite->stopAllActions();
    sprite->setPosition(position);
    sprite->setRotation(angle);
    const float x = position.x, y = position.y;
    // Swaying covers 60 * scaleX to each side in a 1.2 second loop. Bobbing from y = 300 goes to
    // 290, 300 and 310, then straight back to 290.
    if (mode == HandMode::kSways) {
        const float sway = 60 * scaleX;
        run(sprite, repeatForever(sequence(moveTo(0.3, {x - sway, y}), moveTo(0.3, {x, y}),
                                           moveTo(0.3, {x + sway, y}), moveTo(0.3, {x, y}))));
    } else if (mode == HandMode::kBobs) {
        run(sprite,
            repeatForever(sequence(moveTo(0.2, {x, y - 10}), moveTo(0.2, {x, y}), moveTo(0.2, {x, y + 10}))));
    }
}

void SceneFrame::onFeedBackSound() {
    // The remainder follows the size of the table, so a new voice only needs a new entry there.
    audio().playEffect(kPraise[random32() % std::size(kPraise)]);
}

void SceneFrame::soapSound(int kind) {
    // The guard is set at once and cleared by the timer after the row's guardDelay. A caller that
    // tests soundVar on every touch move therefore starts step 4's sound at most once in 0.6
    // seconds.
    soundVar = true;
    if (kind == kGuardAndSound)
        audio().playEffect(setup.guardedSound);
    scheduleOnce([this](float) { changeSoundVarValue(); }, static_cast<float>(setup.guardDelay),
                 "changeSoundVarValue");
}

void SceneFrame::changeSoundVarValue() {
    soundVar = false;
}
