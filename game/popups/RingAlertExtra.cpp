/*
 * Builds one modal pop-up from the variant in AlertIndexEx, runs its animations and turns taps
 * into a result. init lays out the dimmer, runs the variant's builder and then adds the buttons,
 * which hang on the board that the builder made. One listener takes the touches and compares them
 * with boxes in the board's own coordinates. There are two ways out: closeRingAlertDelay removes
 * the pop-up at once, for the animated variants, while the question buttons go through closeSoon
 * and someDelayToSet a quarter of a second later.
 */
#include "game/popups/RingAlertExtra.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Skeleton.h"
#include "engine/nodes/Sprite.h"
#include "engine/system/Log.h"
#include "game/app/AdmobHelper.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/ScreenManager.h"

#include <cstdio>
#include <span>
#include <string>

using namespace engine;

namespace {

constexpr const char* kLogTag = "RingAlertExtra";

// inBoard is in the board's own points, because the button becomes a child of the board and moves
// and scales with it.
struct ButtonPlace {
    const char* picture;
    Vec2 inBoard;
    void (RingAlertExtra::*onTap)();
};

// Shares its index with kLinkPlaces, kLinks and linkButtons: place i means the same link in all
// four, so a new order must be made in each. Place 3 must stay the privacy button, which
// buildSocialLinks gives its blink.
constexpr const char* kLinkPictures[] = {"BT_facebook.png", "BT_twitter.png", "BT_youtube.png",
                                         "privacy.png"};
constexpr Vec2 kLinkPlaces[] = {{92, 145}, {212, 145}, {332, 145}, {212, 65}};

struct ZOrderRow {
    int variant;
    int zOrder;
};
// The exit question and the video offer are not listed and so get kDefaultZOrder: 101 lies above
// the girl's variants at 55 and below the social board at 105.
constexpr ZOrderRow kZOrders[] = {
    {RingAlertExtra::kSocial, 105},
    {RingAlertExtra::kStoryIntro, 55},
    {RingAlertExtra::kStepFinished, 55},
};
constexpr int kDefaultZOrder = 101;
// Variants from this one on lay no dimmer over the screen.
constexpr int kFirstUndimmedVariant = 200;
constexpr int kDimmerOpacity = 180;

struct BuildRow {
    int variant;
    void (RingAlertExtra::*build)();
};

// closeRingAlertDelay's link codes from kFirstLink on, in the order of linkButtons.
constexpr const std::string* kLinks[] = {&facebookPageLink, &twitterPageLink, &youtubeChannelLink,
                                         &privacyPolicyLink};

// A null effect or girlAnimation leaves that part of the cue out.
struct SoundCue {
    int n;
    const char* effect;
    const char* girlAnimation;
    bool stopsAll;
};
constexpr SoundCue kSoundCues[] = {
    {RingAlertExtra::kPopSound, "pop_up_close.mp3", nullptr, false},
    {RingAlertExtra::kCheer, "cheer.mp3", "girl_clapping2", false},
    {RingAlertExtra::kSilence, nullptr, nullptr, true},
};

// Where the girl starts, off the left edge, and where she runs to, in design points.
constexpr Vec2 kGirlStart{-300, -10};
constexpr float kGirlExitX = 850;

} // namespace

std::shared_ptr<RingAlertExtra> RingAlertExtra::create() {
    return makeLayer<RingAlertExtra>();
}

int RingAlertExtra::zOrderFor(int variant) {
    for (const auto& row : kZOrders)
        if (row.variant == variant)
            return row.zOrder;
    return kDefaultZOrder;
}

// AlertIndexEx has to be written before create(), because init takes the variant from the global.
// The pointer returned owns nothing, and the pop-up removes itself on closing, so a caller must
// not use it after that.
RingAlertExtra* RingAlertExtra::open(Node* screen, int variant) {
    AlertIndexEx = variant;
    return screen->addChild(create(), zOrderFor(variant));
}

// boardGlobalZ_ and the scales are set before any builder runs, since addBoard, the animations and
// addMenuItem read them.
void RingAlertExtra::init() {
    // The button handlers set AlertIndexEx back to 0 while the pop-up is still on screen, so later
    // code reads this copy.
    variant = AlertIndexEx;
    const bool inStep4 = LevelNumber == 4 && (variant == kExit || variant == kVideoOffer);
    // The video offer only ever opens in step 4, so it always lies above.
    if (inStep4 || variant == kVideoOffer)
        boardGlobalZ_ = 2;

    touchListener = TouchAllAtOnceListener::create();
    touchListener->onTouchesBegan = [this](const auto& touches) { onTouchesBegan(touches); };
    // A tap acts as the finger goes down, so moves and lifts have nothing to do.
    touchListener->onTouchesMoved = [](const auto&) {};
    touchListener->onTouchesEnded = [](const auto&) {};
    EventDispatcher::get().addListener(touchListener, this);

    design = DesignSpace::of(Director::get().visibleSize());
    scaleX = design.scaleX;
    scaleY = design.scaleY;
    scaleMin = design.scaleMin;

    if (variant < kFirstUndimmedVariant) {
        dimmer = addChild(Sprite::create("black_screen.png"));
        dimmer->setPosition(design.screen(384, 512));
        dimmer->setScale(scaleX, scaleY);
        dimmer->setOpacity(kDimmerOpacity);
        if (inStep4)
            dimmer->setGlobalZOrder(2);
    }

    // The build of each variant; an unknown variant is an empty pop-up that waits to be closed.
    static constexpr BuildRow kBuilds[] = {
        {kSocial, &RingAlertExtra::buildSocialLinks},        {kStoryIntro, &RingAlertExtra::buildStoryIntro},
        {kStepFinished, &RingAlertExtra::buildStepFinished}, {kExit, &RingAlertExtra::buildExit},
        {kVideoOffer, &RingAlertExtra::buildVideoOffer},
    };
    for (const auto& row : kBuilds)
        if (row.variant == variant)
            (this->*row.build)();
    addMenuItem();
}

// `scale` is only the starting scale: the social board passes 0 and grows from nothing, while the
// other boards start at full size and just bounce.
void RingAlertExtra::addBoard(const char* picture, float scale) {
    board = addChild(Sprite::create(picture));
    board->setPosition(design.screen(384, 512));
    board->setScale(scale);
    board->setGlobalZOrder(boardGlobalZ_);
}

// These buttons stay out of `buttons`; onTouchesBegan tests linkButtons and closeButton itself.
// The opening lasts 1.3 s (0.2 + 0.5 + 0.3 + 0.3), and taps are refused for that long.
void RingAlertExtra::buildSocialLinks() {
    audio().playEffect("popup_open.mp3");
    addBoard("social_media_alert.png", 0);

    for (int i = 0; i < 4; ++i) {
        linkButtons[i] = board->addChild(Sprite::create(kLinkPictures[i]));
        linkButtons[i]->setPosition(kLinkPlaces[i]);
    }
    Sprite* privacy = linkButtons[3];
    privacyBlink = privacy->addChild(Sprite::create("privacy1.png"));
    privacyBlink->setPosition(privacy->contentSize().width / 2, privacy->contentSize().height / 2);
    privacyBlink->setVisible(false);
    // The endless blink runs on the overlay and not on the board: there it would keep the board's
    // count of running actions above zero, and onTouchesBegan would refuse every tap.
    run(privacyBlink, repeatForever(sequence(wait(0.2), show(), wait(0.2), hide())));

    closeButton = board->addChild(Sprite::create("web_close.png"));
    closeButton->setPosition(385, 266);

    // Springs in; the buttons wait until it has settled.
    run(board, sequence(wait(0.2), scaleTo(0.5, scaleMin, 0.95f * scaleMin),
                        scaleTo(0.3, 0.95f * scaleMin, scaleMin), scaleTo(0.3, scaleMin)));
}

// Both girl variants start from here and then run their own walk. The smile loops on track 0, the
// track on which the kCheer cue later puts the clapping, so the clapping takes its place.
void RingAlertExtra::addGirl() {
    auto skeleton = Skeleton::create("Girl_Clapping.json", "Girl_Clapping.atlas", 1);
    girl = addChild(skeleton);
    girl->setPosition(design.screen(kGirlStart));
    girl->setScale(scaleMin, scaleMin);
    girl->setAnimation(0, "girl_smile", true);
}

void RingAlertExtra::buildStoryIntro() {
    addGirl();

    // The speech bubble rides on the girl, above her head.
    board = girl->addChild(Sprite::create("story_board.png"));
    // Place and scale are relative to the girl. With the anchor in the corner, the bubble opens
    // from that corner and not from its middle.
    board->setPosition(-175, 625);
    board->setAnchorPoint({0, 0});
    board->setScale(0);
    // The longest int takes 11 characters, so the name needs at most 22 bytes with its terminator.
    // LevelNumber 2 gives story_2.png.
    char picture[32];
    std::snprintf(picture, sizeof picture, "story_%d.png", LevelNumber);
    storyPicture = board->addChild(Sprite::create(picture));
    storyPicture->setPosition(205, 169);

    const float y = kGirlStart.y;
    // This timeline and the bubble's below start together and must be changed together. The girl
    // overshoots, settles at 1.25 s, stands for 5 s, leaves at 6.25 s and closes the pop-up at 7.5
    // s. The bubble opens from 1 s to 1.25 s and is shut again at 6.25 s, just as she sets off.
    run(girl,
        sequence(moveTo(0.75, design.screen(200, y)), moveTo(0.25, design.screen(180, y)),
                 moveTo(0.25, design.screen(200, y)), wait(5), moveTo(1.25, design.screen(kGirlExitX, y)),
                 call([this] { closeRingAlertDelay(kClose); })));
    // 0.92 is not multiplied by scaleMin, because the bubble already inherits the girl's scale. At
    // the end only its height goes to 0, so it folds flat.
    run(board, sequence(wait(1), call([this] { DelaySound(kPopSound); }), scaleTo(0.25, 0.92f), wait(4.75),
                        call([this] { DelaySound(kPopSound); }), scaleTo(0.25, 1, 0)));
}

void RingAlertExtra::buildStepFinished() {
    addGirl();
    const float y = kGirlStart.y;
    // No tap is needed: the walk in takes 1.25 s, the cheer starts, and after about 6.86 s in all
    // kGoOn leaves kRingNextStep for the screen, where the story intro leaves kRingClosed.
    run(girl,
        sequence(moveTo(0.75, design.screen(25, y)), moveTo(0.25, design.screen(5, y)),
                 moveTo(0.25, design.screen(25, y)), call([this] { DelaySound(kCheer); }), wait(4.357143),
                 moveTo(1.25, design.screen(kGirlExitX, y)), call([this] { closeRingAlertDelay(kGoOn); })));
}

void RingAlertExtra::buildExit() {
    log(kLogTag, "ex-init1");
    // addMenuItem makes the same indexScene test to pick the buttons, so the two must agree or the
    // buttons will not fit the picture.
    addBoard(indexScene == kSceneTitle ? "Alert_Exit2.png" : "Alert_Exit.png", scaleMin);
    log(kLogTag, "ex-init2");
    popBoard();
}

void RingAlertExtra::buildVideoOffer() {
    addBoard("Alert_video_ad.png", scaleMin);
    log(kLogTag, "ex-init2");
    popBoard();
}

// Taps count even during this bounce, as onTouchesBegan waits for a resting board only in the
// social variant.
void RingAlertExtra::popBoard() {
    run(board, sequence(scaleTo(0.2, 1.1f * scaleMin), scaleTo(0.2, scaleMin), wait(0.5)));
}

void RingAlertExtra::addMenuItem() {
    static constexpr ButtonPlace kOnTitle[] = {
        {"BT_Yes.png", {122, 85}, &RingAlertExtra::onYes},
        {"BT_No.png", {302, 85}, &RingAlertExtra::onNo},
    };
    static constexpr ButtonPlace kInStep[] = {
        {"BT_Close.png", {390, 280}, &RingAlertExtra::onNo},
        {"BT_Exit_No_now.png", {122, 85}, &RingAlertExtra::onExitNow},
        {"BT_Exit_Rateus.png", {302, 85}, &RingAlertExtra::onRateUs},
    };
    static constexpr ButtonPlace kVideo[] = {
        {"BT_video_ad.png", {212, 100}, &RingAlertExtra::onWatchVideo},
        {"BT_Close.png", {390, 280}, &RingAlertExtra::onNo},
    };

    // Stays empty for the other variants, so the loop below does not touch `board`, which is null
    // for the step-finished girl and for an unknown variant.
    std::span<const ButtonPlace> places;
    if (variant == kExit)
        places = indexScene == kSceneTitle ? std::span<const ButtonPlace>(kOnTitle)
                                           : std::span<const ButtonPlace>(kInStep);
    else if (variant == kVideoOffer)
        places = kVideo;

    for (const auto& place : places) {
        Sprite* sprite = board->addChild(Sprite::create(place.picture));
        sprite->setName(place.picture);
        sprite->setPosition(place.inBoard);
        // Matches the board's global z, so that a raised board does not draw over its own buttons.
        sprite->setGlobalZOrder(boardGlobalZ_);
        buttons.push_back({sprite, place.onTap});
    }
}

// The test for empty `buttons` must stay ahead of the first use of `board`, which is null in the
// step-finished variant.
void RingAlertExtra::onTouchesBegan(const std::vector<Touch*>& touches) {
    // The story intro and the step-finished girl have no buttons.
    if (variant != kSocial && buttons.empty())
        return;
    // Needs at least one touch in the batch; further fingers in it are ignored. In the board's
    // space the point can be compared with the buttons' boxes whatever the board's scale or place.
    const Vec2 inBoard = board->convertToNodeSpace(touches.front()->location);
    if (variant != kSocial) {
        // The first hit in table order wins, so one touch runs at most one handler.
        for (const auto& button : buttons)
            if (button.sprite->boundingBox().containsPoint(inBoard)) {
                (this->*button.onTap)();
                return;
            }
        return;
    }

    // The social board takes no tap while it springs in or out.
    if (board->numberOfRunningActions() > 0)
        return;
    if (closeButton->isVisible() && closeButton->boundingBox().containsPoint(inBoard)) {
        onSocialClose();
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (linkButtons[i]->boundingBox().containsPoint(inBoard)) {
            onLink(i);
            return;
        }
}

// Touch goes off and stays off. The board's 0.4 s wait lets the button finish its press; the
// pop-up goes after 1.9 s. The board is already hidden when the fade runs, so those 0.5 s are just
// a pause.
void RingAlertExtra::onSocialClose() {
    audio().playEffect("button.mp3");
    TouchStatus(false);
    run(closeButton, sequence(scaleTo(0.2, 0.92f), scaleTo(0.2, 1)));
    run(board, sequence(wait(0.4), scaleTo(0.5, 0.95f * scaleMin, scaleMin),
                        scaleTo(0.5, scaleMin, 0.95f * scaleMin), hide(), fadeTo(0.5, 0),
                        call([this] { closeRingAlertDelay(kClose); })));
}

// The pop-up stays open. The link opens after 0.1 s and touch returns after 0.35 s, so a quick
// second tap opens nothing. Index 2 becomes code 10, which closeRingAlertDelay turns back into
// kLinks[2].
void RingAlertExtra::onLink(int index) {
    audio().playEffect("button.mp3");
    TouchStatus(false);
    run(linkButtons[index], sequence(scaleTo(0.2, 0.9f), scaleTo(0.2, 1)));
    run(this, sequence(wait(0.1), call([this, index] { closeRingAlertDelay(kFirstLink + index); }),
                       wait(0.25), call([this] { TouchStatus(true); })));
}

// Neither branch removes the pop-up or writes RingIndex, since the app is about to end. isAvail is
// used up by the first tap, so another tap on this button takes the second branch.
void RingAlertExtra::onYes() {
    AlertIndexEx = 0;
    audio().stopAllEffects();
    audio().playEffect("button.mp3");
    if (isAvail) {
        // The host shows its interstitial and then closes the app itself.
        isAvail = false;
        AdmobHelper::setValueForCheckScreen("closeApp");
        AdmobHelper::loadAdmob();
    } else {
        Director::get().end();
    }
}

// Serves both the exit question and the video offer; each ends with kRingClosed, so RingIndex does
// not tell which one was turned down.
void RingAlertExtra::onNo() {
    audio().playEffect("button.mp3");
    Director::get().resume();
    closeSoon();
    AlertIndexEx = 0;
}

void RingAlertExtra::onExitNow() {
    AlertIndexEx = 0;
    audio().stopAllEffects();
    audio().playEffect("button.mp3");
    Director::get().resume();
    // Takes the pop-up out of sight at once, as the node stays for another 0.25 s until
    // someDelayToSet removes it.
    setPosition(50000, 50000);
    closeSoon();
    ScreenManager::onSplash();
}

// Nothing is closed and touch stays on, so the question is still there after the store page.
void RingAlertExtra::onRateUs() {
    audio().playEffect("button.mp3");
    AdmobHelper::showMoreApps(storePageLink);
}

// Touch is already off when the video is asked for. The pop-up leaves kRingClosed whatever becomes
// of the video, so RingIndex says nothing about a reward.
void RingAlertExtra::onWatchVideo() {
    audio().stopAllEffects();
    audio().playEffect("button.mp3");
    closeSoon();
    AlertIndexEx = 0;
    AdmobHelper::loadAdcolony_Reward();
}

// RingIndex is written only when the timer fires, so the caller sees no result from this pop-up
// during the wait.
void RingAlertExtra::closeSoon() {
    TouchStatus(false);
    scheduleOnce([this](float) { someDelayToSet(); }, 0.25f, "someDelayToSet");
}

// Codes outside both groups do nothing: 7 gives link -1 and 12 gives link 4, both out of range.
// RingIndex is set before removeFromParent, and no member is used after it, because the removal
// may destroy the pop-up.
void RingAlertExtra::closeRingAlertDelay(int code) {
    if (code == kClose || code == kGoOn) {
        RingIndex = code == kClose ? kRingClosed : kRingNextStep;
        Director::get().resume();
        removeFromParent();
        return;
    }
    const int link = code - kFirstLink;
    if (link >= 0 && link < static_cast<int>(std::size(kLinks)))
        AdmobHelper::openLink(*kLinks[link]);
}

void RingAlertExtra::someDelayToSet() {
    RingIndex = kRingClosed;
    AlertIndexEx = 0;
    removeFromParent();
}

// An unknown cue does nothing. The girl exists only in her two variants, so without her kCheer is
// just the sound. The clapping plays once and does not loop.
void RingAlertExtra::DelaySound(int n) {
    for (const auto& cue : kSoundCues) {
        if (cue.n != n)
            continue;
        if (cue.girlAnimation && girl)
            girl->setAnimation(0, cue.girlAnimation, false);
        if (cue.effect)
            audio().playEffect(cue.effect);
        if (cue.stopsAll)
            audio().stopAllEffects();
    }
}

// The listener is switched off but stays registered, so onLink can switch it on again.
void RingAlertExtra::TouchStatus(bool on) {
    touchListener->setEnabled(on);
}
