/*
 * Builds the title screen, runs its entrance and keeps deciding whether it may be touched. init
 * lays out the nodes with touch off, startTitleAnimation moves them into place, and PlayEnable
 * brings the screen to life. Pop-ups answer through the globals RingIndex and isWebPosterLoaded,
 * which checkSchedule polls each frame; mayTouch is the test to pass before touch comes back. The
 * menu items have their own handlers, while play and the new-game icon are hit-tested in
 * onTouchesBegan. onPlay shuts touch for good and hands over to Next_Wait.
 */
#include "game/screens/Splash.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Skeleton.h"
#include "engine/nodes/Sprite.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"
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
#include "game/promo/Feeds.h"
#include "game/promo/RingAlert.h"
#include "game/promo/RingAlert_MoreGame.h"

using namespace engine;

namespace {

constexpr const char* kLogTag = "Splash";
// Above the 1024-high design, so the title waits out of sight. onTouchesBegan compares the title's
// height with this value to tell whether it has dropped, so both uses must keep sharing it.
constexpr float kTitleStartY = 1500;
// A saved game list of this many bytes or fewer holds no game.
constexpr size_t kShortestGameList = 15;

// The buttons that bounce up from below the screen: where they wait and where they come to rest.
struct Bounce {
    Vec2 start, rest;
};
// Design points. A negative start height lies below the bottom edge; the info button has no start
// place because it fades in where it stands.
constexpr Bounce kSoundPlace{{104, -200}, {70, 115}};
constexpr Bounce kMoreGamesPlace{{667, -200}, {701, 115}};
constexpr Bounce kRateUsPlace{{384, -100}, {384, 85}};
constexpr Vec2 kInfoPlace{701, 200};
constexpr Vec2 kPlayPlace{377, 415};
constexpr Vec2 kNewGamePlace{675, 900};

} // namespace

// The centre in the node's own unscaled space, which is what a child's position needs: a 200 x 100
// node gives (100, 50) whatever its scale.
Vec2 Splash::centreOf(const Node* node) {
    return {node->contentSize().width / 2, node->contentSize().height / 2};
}

std::shared_ptr<Scene> Splash::createScene() {
    return makeScreenScene<Splash>();
}

std::shared_ptr<Splash> Splash::create() {
    return makeLayer<Splash>();
}

// The order matters: TouchStatus uses both touchListener and menu, and ForMoreAlert and the last
// lines call it, so the listener and addMenuItem come first. SoundChecking likewise needs
// soundButton.
void Splash::init() {
    indexScene = kSceneTitle;
    design = DesignSpace::of(Director::get().visibleSize());
    scaleX = design.scaleX;
    scaleY = design.scaleY;
    scaleMin = design.scaleMin;
    scaleAverage = design.scaleAverage;
    AdmobHelper::hideAd();
    AdManage = true;
    addChild(MyAds::create(), MyAds::kZOrder, MyAds::kTag);

    // Stretched separately in x and y to cover the screen, while the other pictures take scaleMin
    // and keep their proportions. onRateUs also uses this node as a timer, so another action run
    // on it would block the rate-us button.
    background = addChild(Sprite::create("main_bg.png"));
    background->setPosition(screen(384, 512));
    background->setScale(scaleX, scaleY);

    // She waits off the right edge until the title animation walks her in.
    girl = addChild(Skeleton::create("Girl_Clapping.json", "Girl_Clapping.atlas", scaleMin));
    girl->setPosition(design.uniform(1100, -40));
    girl->setAnimation(0, "smile_animation", true);

    table = addChild(Sprite::create("main_bg_table.png"));
    table->setPosition(design.uniform(384, 194));
    table->setScale(scaleMin);
    plate = addChild(Sprite::create("main_table_plate.png"));
    plate->setPosition(design.uniform(389, 254));
    plate->setScale(scaleMin);
    // The donut is placed in the plate's own coordinates and takes its scale from the plate.
    plate->addChild(Sprite::create("main_table_donut.png"))->setPosition(320, 215);

    addTitle();

    touchListener = TouchAllAtOnceListener::create();
    touchListener->onTouchesBegan = [this](const auto& touches) { onTouchesBegan(touches); };
    touchListener->onTouchesMoved = [this](const auto& touches) { onTouchesMoved(touches); };
    EventDispatcher::get().addListener(touchListener, this);

    addMenuItem();
    SoundChecking();
    Generatebird();

    newGameIconPosition = screen(kNewGamePlace.x, kNewGamePlace.y);
    ForMoreAlert();

    if (AdmobHelper::isInternetConnected()) {
        isSplash = true;
        // Set before openPoster creates the alert, the same order LastScreen uses for its saved
        // poster.
        AlertIndex = RingAlert::kTitlePoster;
        openPoster();
    }

    requestNewGameIconWeb();
    // Touch stays off until PlayEnable. The key listener below is not covered by TouchStatus,
    // which is why onBackKey checks for itself.
    TouchStatus(false);

    keyListener = KeyListener::create();
    keyListener->onKeyReleased = [this](KeyCode) { onBackKey(); };
    EventDispatcher::get().addListener(keyListener, this);
    schedule([this](float dt) { checkSchedule(dt); }, "checkSchedule");
}

void Splash::addTitle() {
    title = addChild(Sprite::create("title.png"), kTitleZOrder);
    title->setPosition(screen(275, kTitleStartY));
    title->setScale(scaleMin);
    // Anchored at the middle of its bottom edge, the title sways and stretches from its foot, and
    // its position is the height of that edge.
    title->setAnchorPoint({0.5f, 0});
    // It breathes and sways at once.
    runAttention(title,
                 repeatForever(sequence(scaleTo(0.5, scaleMin, 0.98f * scaleMin), scaleTo(0.5, scaleMin))));
    runAttention(title, repeatForever(sequence(rotateTo(0.5, 1), rotateTo(0.5, 0), rotateTo(0.5, -1),
                                               rotateTo(0.5, 0))));

    titleOrnament = title->addChild(Sprite::create("title1.png"));
    titleOrnament->setPosition(230, 213);
    runAttention(titleOrnament, repeatForever(sequence(rotateTo(1, -150), rotateTo(1, 0), rotateTo(1, 150),
                                                       rotateTo(1, 0))));
}

void Splash::addMenuItem() {
    // Play is a plain sprite: the screen's own touch handler takes it.
    play = addChild(Sprite::create("play.png"));
    play->setPosition(screen(kPlayPlace.x, kPlayPlace.y));
    // Hidden at scale 0 until startTitleAnimation shows it and lets it grow.
    play->setScale(0);
    play->setVisible(false);
    playOrnament = play->addChild(Sprite::create("play1.png"));
    playOrnament->setPosition(112, 38);
    playOrnament->setAnchorPoint({0.5f, 0});
    runAttention(playOrnament, repeatForever(sequence(rotateTo(0.3, 6), rotateTo(0.3, 0), rotateTo(0.3, -9),
                                                      rotateTo(0.3, 0))));

    // The parameter `design` hides the member of that name inside the lambda; screen() still
    // converts through the member. `handler` is captured by value because the click comes long
    // after this function has returned.
    auto item = [this](const char* picture, Vec2 design, void (Splash::*handler)(MenuItemImage*)) {
        auto made = MenuItemImage::create(
            picture, picture, [this, handler](MenuItemImage* sender) { (this->*handler)(sender); });
        made->setPosition(screen(design.x, design.y));
        made->setScale(scaleMin);
        return made;
    };
    auto node = Menu::create();
    soundButton = node->addChild(item("BT_Sound.png", kSoundPlace.start, &Splash::onSound));
    moreGamesButton =
        node->addChild(item("BT_Level_MoreApps.png", kMoreGamesPlace.start, &Splash::onMoreGame));
    rateUsButton = node->addChild(item("BT_Rateus_splash.png", kRateUsPlace.start, &Splash::onRateUs));
    infoButton = node->addChild(item("BT_info.png", kInfoPlace, &Splash::onSocial));
    // Invisible until the fade in startTitleAnimation.
    infoButton->setOpacity(0);
    runAttention(rateUsButton, repeatForever(sequence(scaleTo(0.5, 0.96f * scaleMin),
                                                      scaleTo(0.2, 0.9f * scaleMin, scaleMin))));
    // The layer takes the menu over here; the raw button pointers stay usable because the menu
    // keeps the buttons as children.
    menu = addChild(std::move(node));
}

void Splash::SoundChecking() {
    checkSound(*soundButton);
}

// All the actions start together and are timed by their waits. The title and the girl arrive at 1
// s and settle by 2 s, play spins in from 1.5 to 2.5 s, and the three lower buttons bounce up from
// 2.5 to 3.5 s. PlayEnable comes at 3.2 s, shortly before the bounce ends.
void Splash::startTitleAnimation() {
    run(title,
        sequence(moveTo(1, screen(275, 612)), moveTo(0.5, screen(275, 640)), moveTo(0.5, screen(275, 612))));

    run(girl, sequence(moveTo(1, design.uniform(265, -40)), moveTo(0.5, design.uniform(275, -40)),
                       moveTo(0.5, design.uniform(265, -40))));

    // Play already stands at kPlayPlace, so the move leaves it there and what shows is the growth
    // and the full turn. The endless pulse must come last, since nothing after it in the sequence
    // would run.
    run(play, sequence(wait(1.5), show(), call([this] { DelaySound(kPlayWhoosh); }),
                       together(moveTo(1, screen(kPlayPlace.x, kPlayPlace.y)), scaleTo(1, scaleMin),
                                rotateBy(1, 360)),
                       attention(repeatForever(sequence(scaleTo(0.5, scaleMin, 0.9f * scaleMin),
                                                        scaleTo(0.2, 0.9f * scaleMin, scaleMin),
                                                        scaleTo(0.2, scaleMin))))));

    for (auto [button, place] :
         {std::pair{soundButton, kSoundPlace}, std::pair{moreGamesButton, kMoreGamesPlace},
          std::pair{rateUsButton, kRateUsPlace}})
        run(button, sequence(wait(2.5), bounceOut(moveTo(1, screen(place.rest.x, place.rest.y)))));

    run(infoButton, sequence(wait(1), fadeTo(1, 255)));
    run(this, sequence(wait(3.2), call([this] { PlayEnable(); })));
}

void Splash::PlayEnable() {
    // Set before mayTouch, which reads it. If a pop-up is open now, touch stays off and
    // checkSchedule gives it back when the pop-up closes.
    playEnabled = true;
    if (mayTouch())
        TouchStatus(true);
    auto stars = ParticleSystem::create("giftShopSuccessStars-1.plist");
    stars->setPosition(centreOf(play));
    play->addChild(std::move(stars), kPlayStarsZOrder);
}

void Splash::DelaySound(int n) {
    if (n == kPlayWhoosh)
        audio().playEffect("whoo_came.mp3");
}

void Splash::DelayTask(int n) {
    if (n == kStorePage)
        AdmobHelper::showMoreApps(storePageLink);
}

void Splash::Next_Wait() {
    // Marks the poster as dealt with before leaving, so that its state no longer reads as up or
    // gone.
    isWebPosterLoaded = kPosterHandled;
    ScreenManager::onDonut_Level1();
}

void Splash::ForMoreAlert() {
    if (isPlayGoogleAccountIndex != 1 || !AdmobHelper::isInternetConnected())
        return;
    TouchStatus(false);
    // The list is built for the current value, so this goes before openMoreGames.
    AlertIndex_MoreGame = RingAlert_MoreGame::kVariant;
    // It loads the game list out of sight, so that its icons are ready later.
    Node* list = openMoreGames();
    // Scale 0 is more than a way to hide it: popUpStillOpen tells this preload from an opened list
    // by it. At any other scale the preload would keep touch off.
    list->setPosition(50000, 6000);
    list->setScale(0);
}

void Splash::openPoster() {
    addChild(RingAlert::create(), RingAlert::kZOrder, kPosterTag);
}

Node* Splash::openMoreGames() {
    return addChild(RingAlert_MoreGame::create(), RingAlert_MoreGame::kZOrder, kMoreGameTag);
}

void Splash::openGamePopup(int variant) {
    TouchStatus(false);
    RingAlertExtra::open(this, variant);
}

// Ends at scaleMin, the resting scale of the buttons. With factor 0.9 and half 0.2 a button
// shrinks to nine tenths and is back after 0.4 s.
void Splash::pulse(Node* node, float factor, double half) {
    run(node, sequence(scaleTo(half, factor * scaleMin), scaleTo(half, scaleMin)));
}

void Splash::onSound(MenuItemImage*) {
    pulse(soundButton, 0.9f, 0.2);
    audio().playEffect("button.mp3");
    // The stored setting is the state being left: when it is on, this tap pauses the music,
    // changes the picture and stores off; otherwise the reverse.
    if (Settings::get().getBool(keys::isSound)) {
        audio().pauseBackgroundMusic();
        showSoundButton(*soundButton, false);
        Settings::get().setBool(keys::isSound, false);
    } else {
        audio().playBackgroundMusic(kGameMusic, true);
        audio().setEffectsVolume(1);
        showSoundButton(*soundButton, true);
        Settings::get().setBool(keys::isSound, true);
    }
}

void Splash::onMoreGame(MenuItemImage*) {
    pulse(moreGamesButton, 0.9f, 0.2);
    audio().playEffect("button.mp3");
    if (!AdmobHelper::isInternetConnected()) {
        AdmobHelper::showMoreApps(developerPageLink);
        return;
    }
    // The list opens only once the unseen preload has brought every icon.
    const std::string list = promo::readFeedFile(promo::kGameListFile);
    // Both conditions must hold: a saved list of 16 bytes or more, and the flag that all icons are
    // loaded. A 15-byte file still leads to the store page.
    if (list.size() <= kShortestGameList || isLoadedAllImageFromServer != 1) {
        AdmobHelper::showMoreApps(developerPageLink);
        return;
    }
    isLoadMoreGames = true;
    TouchStatus(false);
    AlertIndex_MoreGame = RingAlert_MoreGame::kVariant;
    openMoreGames();
}

void Splash::onRateUs(MenuItemImage*) {
    // The background's short wait locks out repeated taps.
    if (background->numberOfRunningActions() > 0)
        return;
    audio().playEffect("button.mp3");
    // Lasts as long as the button's pulse, 0.15 + 0.15 s, so a second tap cannot start another
    // pulse before the store page is asked for.
    run(background, wait(0.3));
    run(rateUsButton, sequence(scaleTo(0.15, 1.05f * scaleMin), scaleTo(0.15, scaleMin),
                               call([this] { DelayTask(kStorePage); })));
}

void Splash::onSocial(MenuItemImage*) {
    pulse(infoButton, 1.05f, 0.2);
    audio().playEffect("button.mp3");
    openGamePopup(RingAlertExtra::kSocial);
}

void Splash::onBackKey() {
    // The key listener stays active while touch is off, so the menu's enabled state stands in for
    // it: back does nothing during loading, under a pop-up that holds touch, or after play.
    if (!menu->isEnabled() || !playEnabled)
        return;
    audio().playEffect("button.mp3");
    AdmobHelper::isAvailAd();
    openGamePopup(RingAlertExtra::kExit);
}

void Splash::onTouchesBegan(const std::vector<Touch*>& touches) {
    // The layer sits at the origin unscaled: world points are its own.
    touchPoint = touches.front()->location;
    log(kLogTag, "began: X= %f  and  Y=%f", touchPoint.x, touchPoint.y);

    // Play is a direct child of this layer, so its bounding box is in the same coordinates as the
    // touch. It is tested first and returns, so one tap never does both.
    if (playEnabled && play->boundingBox().containsPoint(touchPoint)) {
        onPlay();
        return;
    }
    const bool titleHasDropped = title->position().y != kTitleStartY * scaleY;
    if (isNewGameTextureLoaded && playEnabled && newGameFrame->isVisible() && titleHasDropped &&
        newGameFrame->boundingBox().containsPoint(touchPoint)) {
        audio().playEffect("button.mp3");
        // The new game's store link is the fourth entry of the more-games list.
        const std::string& link = webStrMoregameURL[3];
        if (link.empty()) {
            log(kLogTag, "no store link for the new game yet");
            return;
        }
        AdmobHelper::showMoreApps(link);
    }
}

void Splash::onTouchesMoved(const std::vector<Touch*>& touches) {
    const Vec2& p = touches.front()->location;
    log(kLogTag, "Move: X= %f  and  Y=%f", p.x, p.y);
}

void Splash::onPlay() {
    // Set first, because from here mayTouch is false: a pop-up or the unseen list that answers
    // during the last second cannot bring touch back.
    playTapped = true;
    isSplash = false;
    if (Node* poster = getChildByTag(kPosterTag))
        removeChild(poster);
    TouchStatus(false);
    audio().playEffect("button.mp3");
    auto fireworks = ParticleSystem::create("fW_Yellow.plist");
    fireworks->setPosition(centreOf(play));
    play->addChild(std::move(fireworks), kPlayFireworksZOrder);
    run(play, sequence(wait(0.2), scaleTo(0.2, 1.1f * scaleMin), scaleTo(0.2, scaleMin)));
    // The 1 s wait leaves room for the fireworks and for play's pulse, which is over after 0.6 s.
    run(this, sequence(wait(1), call([this] { Next_Wait(); })));
}

void Splash::checkSchedule(float) {
    // A pop-up that closes during loading leaves touch off: PlayEnable switches it on. A poster
    // can come in over the exit question and close first: touch waits for the question too. The
    // unseen list answers whenever its feed does, under the poster or after play: its 20 and
    // its poster state 2 give touch back only when nothing else holds it.
    if (RingIndex == kRingClosed) {
        // Cleared at once, so that one answer is acted on in one frame only, even when touch may
        // not come back yet.
        RingIndex = 0;
        if (mayTouch())
            TouchStatus(true);
    }
    // Comes after the RingIndex step, so touch given back there is taken away in the same frame if
    // the poster is up. It also covers a poster that appears by itself after touch was on; the
    // isEnabled test saves repeating the call each frame.
    if ((isWebPosterLoaded == kPosterUp || popUpStillOpen()) && menu->isEnabled())
        TouchStatus(false);
    // A poster that goes before play is alive keeps this state until playEnabled is set, and is
    // then handled once.
    if (isWebPosterLoaded == kPosterGone && playEnabled) {
        isWebPosterLoaded = kPosterHandled;
        if (!menu->isEnabled() && mayTouch())
            TouchStatus(true);
    }
}

bool Splash::mayTouch() const {
    return playEnabled && !playTapped && !popUpStillOpen();
}

// Looks at type and state rather than tag, because the unseen preload and the opened list carry
// the same kMoreGameTag. A poster counts only once it is shown, so one still loading does not
// block touch.
bool Splash::popUpStillOpen() const {
    for (const auto& child : children()) {
        if (dynamic_cast<const RingAlertExtra*>(child.get()))
            return true;
        if (auto* poster = dynamic_cast<const RingAlert*>(child.get()); poster && poster->isShown())
            return true;
        // The unseen preload of the list stands at scale 0.
        if (dynamic_cast<const RingAlert_MoreGame*>(child.get()) && child->scaleX() != 0)
            return true;
    }
    return false;
}

// Keep the two in step: onBackKey and checkSchedule read the menu's state as the state of touch
// altogether.
void Splash::TouchStatus(bool on) {
    touchListener->setEnabled(on);
    menu->setEnabled(on);
}
