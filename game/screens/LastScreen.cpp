#include "game/screens/LastScreen.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/ads/MyAds.h"
#include "game/app/AdmobHelper.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/Keys.h"
#include "game/app/ScreenManager.h"
#include "game/promo/RingAlert.h"
#include "game/promo/RingAlert_MoreGame.h"

using namespace engine;

namespace {

constexpr const char* kLogTag = "LastScreen";
constexpr const char* kClick = "button.mp3";
constexpr const char* kShutter = "camera.mp3";
constexpr int kMenuZ = 50;
// The photograph sits behind the frame, showing through its window.
constexpr int kPhotoZ = -1;
constexpr float kTitleScale = 0.6f;
// The title's centre: half its unscaled size in from the photograph's top-left corner, then
// nudged this far left and up, so that the scaled title sits in the corner of the window.
constexpr float kTitleOverLeft = 50;
constexpr float kTitleOverTop = 20;
constexpr float kPulseSeconds = 0.2f;
constexpr float kPressedFactor = 0.9f;
constexpr float kMoreGamesFactor = 1.05f;
// Two one-shot waits: the host is asked two frames after the picture was written.
constexpr float kHostWait = 0.01f;

struct Button {
    engine::MenuItemImage* LastScreen::*member;
    const char* picture;
    Vec2 place;
    void (LastScreen::*handler)(engine::MenuItemImage*);
};
constexpr Button kButtons[] = {
    {&LastScreen::moreGamesButton, "BT_Level_MoreApps.png", {204, 60}, &LastScreen::onMoreGame},
    {&LastScreen::homeButton, "BT_Home.png", {324, 60}, &LastScreen::onHome},
    {&LastScreen::shareButton, "BT_Share.png", {444, 60}, &LastScreen::onFacebook},
    {&LastScreen::saveButton, "BT_Save.png", {564, 60}, &LastScreen::onSaveToGallery},
};

} // namespace

std::shared_ptr<Scene> LastScreen::createScene() {
    return makeScreenScene<LastScreen>();
}

std::shared_ptr<LastScreen> LastScreen::create() {
    return makeLayer<LastScreen>();
}

void LastScreen::init() {
    indexScene = kScenePastTitle;
    auto& director = Director::get();
    visibleSize = director.visibleSize();
    visibleOrigin = director.visibleOrigin();
    design = DesignSpace::of(visibleSize);
    scaleX = design.scaleX;
    scaleY = design.scaleY;
    scaleMin = design.scaleMin;
    scaleAverage = design.scaleAverage;

    AdmobHelper::hideAd();
    AdManage = true;
    addChild(MyAds::create(), MyAds::kZOrder, MyAds::kTag);

    background = addChild(Sprite::create("scene4_bg.png"));
    background->setPosition(design.screen(384, 512));
    background->setScale(scaleX, scaleY);

    touchListener = TouchAllAtOnceListener::create();
    touchListener->onTouchesBegan = [this](const auto& touches) { onTouchesBegan(touches); };
    touchListener->onTouchesMoved = [this](const auto& touches) { onTouchesMoved(touches); };
    EventDispatcher::get().addListener(touchListener, this);

    addFrame();
    addMenuItem();

    scheduleOnce([this](float) { CallIntertial(); }, kPosterDelay, "CallIntertial");
    schedule([this](float dt) { checkSchedule(dt); }, "checkSchedule");
}

void LastScreen::addFrame() {
    frame = addChild(Sprite::create("whiteFrame.png"));
    frame->setPosition(design.screen(384, 512));
    frame->setScale(0);

    // The photograph has the screen's size; it fills the frame's own design box, so the frame
    // shows it in the screen's proportions and the title keeps its design place on it.
    photo = frame->addChild(Sprite::create("whiteFrame.png"), kPhotoZ);
    photo->setPosition(384, 512);
    const Size box = frame->contentSize();
    photo->setTexture(loadPhotograph());
    photo->setContentSize(box);

    run(frame, together(rotateBy(kSpinSeconds, 360),
                        scaleTo(kSpinSeconds, kFrameScale * scaleX, kFrameScale * scaleY)));

    title = photo->addChild(Sprite::create("title.png"));
    const Size t = title->contentSize();
    title->setPosition(t.width / 2 - kTitleOverLeft, box.height - (t.height / 2 - kTitleOverTop));
    title->setScale(kTitleScale);
}

std::shared_ptr<Texture> LastScreen::loadPhotograph() {
    // Decoded off the main thread while the screen builds; the next photograph overwrites the file.
    auto photograph = Texture::snapshotOf(Files::get().writablePath() + kPictureFile);
    if (!photograph)
        log(kLogTag, "no photograph in %s: the frame stays empty", kPictureFile);
    return photograph;
}

void LastScreen::addMenuItem() {
    auto node = Menu::create();
    node->setPosition(0, 0);
    for (const Button& b : kButtons) {
        auto handler = b.handler;
        auto item = MenuItemImage::create(
            b.picture, b.picture, [this, handler](MenuItemImage* sender) { (this->*handler)(sender); });
        item->setPosition(design.screen(b.place));
        item->setScale(scaleMin);
        this->*b.member = node->addChild(std::move(item));
    }
    menu = addChild(std::move(node), kMenuZ);
}

void LastScreen::CallIntertial() {
    const int last = Settings::get().getInt(keys::lastPosterWas);
    if (!Settings::get().getBool(keys::isWebPosterLoadedInCache(last)))
        return;
    TouchStatus(false);
    AlertIndex = RingAlert::kSavedPoster;
    addChild(RingAlert::create(), RingAlert::kZOrder, RingAlert::kTag);
}

void LastScreen::checkSchedule(float) {
    // The poster can come over the more-games list: the answer waits until both have gone, so
    // touch never comes back under the one still open.
    if (RingIndex != kRingClosed || popUpStillOpen())
        return;
    RingIndex = 0;
    TouchStatus(true);
}

bool LastScreen::popUpStillOpen() const {
    return getChildByTag(RingAlert::kTag) || getChildByTag(RingAlert_MoreGame::kTag);
}

void LastScreen::TouchStatus(bool on) {
    touchListener->setEnabled(on);
    menu->setEnabled(on);
}

bool LastScreen::GenerateImage() {
    menu->setVisible(false);
    auto target =
        RenderTarget::create(static_cast<int>(visibleSize.width), static_cast<int>(visibleSize.height));
    bool written = false;
    if (target->valid()) {
        target->begin();
        target->visit(*this);
        target->end();
        written = target->saveToFile(kPictureFile, RenderTarget::Format::Jpeg);
    }
    menu->setVisible(true);
    if (!written)
        log(kLogTag, "could not write %s: the host is not asked", kPictureFile);
    return written;
}

void LastScreen::pulse(Node* node, float factor) {
    run(node, sequence(scaleTo(kPulseSeconds, factor * scaleMin), scaleTo(kPulseSeconds, scaleMin)));
}

void LastScreen::onMoreGame(MenuItemImage*) {
    pulse(moreGamesButton, kMoreGamesFactor);
    audio().playEffect(kClick);
    RingAlert_MoreGame::openPastTitle(this, [this] { TouchStatus(false); });
}

void LastScreen::onHome(MenuItemImage*) {
    TouchStatus(false);
    audio().playEffect(kClick);
    pulse(homeButton, kPressedFactor);
    menu->setEnabled(false);
    ScreenManager::onSplash();
}

void LastScreen::onSaveToGallery(MenuItemImage*) {
    audio().playEffect(kShutter);
    pulse(saveButton, kPressedFactor);
    // The host copies the file only once this save has put the new picture in its place.
    if (!GenerateImage())
        return;
    run(this, sequence(wait(kHostWait), wait(kHostWait), call([] { AdmobHelper::SaveImageAndroidJNI(); })));
}

void LastScreen::onFacebook(MenuItemImage*) {
    log(kLogTag, "ComeToShar");
    const bool written = GenerateImage();
    audio().playEffect(kClick);
    pulse(shareButton, kPressedFactor);
    // The picture is in place when GenerateImage returns: it is written and renamed at once.
    if (written)
        AdmobHelper::ShareImageJNI();
}

void LastScreen::onTouchesBegan(const std::vector<Touch*>& touches) {
    // The layer sits at the origin unscaled: world points are its own.
    touchWorld = touches.front()->location;
    log(kLogTag, "End: X= %f  and  Y=%f", touchWorld.x, touchWorld.y);
}

void LastScreen::onTouchesMoved(const std::vector<Touch*>& touches) {
    touchWorld = touches.front()->location;
    log(kLogTag, "Move: X= %f  and  Y=%f", touchWorld.x, touchWorld.y);
}
