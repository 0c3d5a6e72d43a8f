/*
 * Shows one promotion poster over the running screen, coming either from the poster feed or from a
 * copy saved on disk. The feed path runs as a chain of callbacks: request, save the body, read it
 * back, then show the saved copy or download the picture, slide it in and save it. The saved path
 * does its work inside create(), before the layer has a parent, so removal there has to be
 * deferred to onEnter(). Both paths end in resetting AlertIndex and RingIndex, resuming the
 * director and removing the layer. Late answers are recognised by AlertIndex no longer being
 * kTitlePoster.
 */
#include "game/promo/RingAlert.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/net/HttpResponse.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"
#include "engine/ui/ImageButton.h"
#include "game/app/AdmobHelper.h"
#include "game/app/Globals.h"
#include "game/app/Keys.h"
#include "game/promo/Feeds.h"
#include "game/promo/Layout.h"

#include <cmath>

using namespace engine;

namespace {

constexpr const char* kLogTag = "RingAlert";
// The poster waits this far below the screen, in design units, before it slides in and after it
// slides out.
constexpr float kWaitingY = -1500;

Settings& settings() {
    return Settings::get();
}

// The turn is worked out afresh from the stored index at each call, so it changes as soon as
// onwebClose() stores the next one. Code that needs one turn for several keys keeps it in a local.
int currentTurn() {
    return promo::posterTurn(settings().getInt(keys::getPosterTurnIndex));
}

} // namespace

std::shared_ptr<RingAlert> RingAlert::create() {
    return makeLayer<RingAlert>();
}

// AlertIndex is copied because closing resets the global to 0 while the layer still needs to know
// which poster it built. Any other value builds nothing.
void RingAlert::init() {
    variant = AlertIndex;
    design = promo::designSpace();
    scaleX = design.scaleX;
    scaleY = design.scaleY;
    scaleMin = design.scaleMin;
    TextureCache::get().removeUnusedTextures();

    if (variant == kTitlePoster)
        buildTitlePoster();
    else if (variant == kSavedPoster)
        buildSavedPoster();
}

void RingAlert::onEnter() {
    Layer::onEnter();
    // Carries out a removal asked for during create(). It waits for a scheduler callback rather
    // than detaching the layer in the middle of entering its parent.
    if (removeOnEnter_)
        scheduleOnce([this](float) { removeFromParent(); }, 0, "remove");
}

// During init() there is no parent to be removed from, so the wish is kept in a flag until
// onEnter().
void RingAlert::removeLayer() {
    if (parent())
        removeFromParent(true);
    else
        removeOnEnter_ = true;
}

// The horizontal middle of the design space: half of 1024 in landscape, half of 768 in portrait.
float RingAlert::x() const {
    return (promo::isLandscape() ? 512 : 384) * scaleX;
}

float RingAlert::height(float landscapeY, float portraitY) const {
    return (promo::isLandscape() ? landscapeY : portraitY) * scaleY;
}

// Builds the poster hidden and parked below the screen, so nothing is seen until a picture has
// been put on it. The close button is the poster's child: its place is in the poster's own
// coordinates and it moves and shrinks with the poster.
void RingAlert::createPoster() {
    const bool wide = promo::isLandscape();
    poster = addChild(Sprite::create(wide ? "web_poster1.png" : "web_posterPortrait.png"));
    poster->setPosition(x(), kWaitingY * scaleY);
    poster->setScale(scaleMin);
    poster->setVisible(false);

    closeButton = poster->addChild(ImageButton::create("web_close.png"));
    closeButton->setPosition(wide ? Vec2{885, 655} : Vec2{655, 885});
    closeButton->setPressedActionEnabled(true);
    closeButton->setZoomScale(0.01f);
    closeButton->addClickEventListener([this](ImageButton* sender) { onwebClose(sender); });

    touchListener = TouchAllAtOnceListener::create();
    touchListener->onTouchesBegan = [this](const std::vector<Touch*>& touches) { onTouchesBegan(touches); };
    touchListener->onTouchesMoved = [this](const std::vector<Touch*>& touches) { onTouchesMoved(touches); };
    touchListener->onTouchesEnded = [](const std::vector<Touch*>&) {};
    EventDispatcher::get().addListener(touchListener, this);
}

void RingAlert::buildTitlePoster() {
    if (!AdmobHelper::isInternetConnected())
        return;
    createPoster();
    requestFeed();
}

void RingAlert::buildSavedPoster() {
    // The turn recorded by the last close of a title poster; anything not above 0 means there is
    // none to show.
    const int turn = settings().getInt(keys::lastPosterWas);
    const bool listed = turn > 0 && settings().getBool(keys::isWebPosterLoadedInCache(turn));
    std::shared_ptr<Texture> copy;
    if (listed) {
        copy = promo::savedPicture(promo::posterFileName(turn));
        // Listed as saved but gone or unreadable: no poster without a picture, and no turn is
        // trusted to be saved any more.
        if (copy && copy->broken())
            copy.reset();
        if (!copy)
            forgetSavedCopies();
    }
    // Nothing can be shown, so the globals are reset at once, while the layer itself goes when it
    // is entered.
    if (!copy) {
        RingIndex = kRingClosed;
        unscheduleAllCallbacks();
        AlertIndex = 0;
        Director::get().resume();
        removeLayer();
        return;
    }
    createPoster();
    promo::showPicture(*poster, std::move(copy));
    copySaved_ = true;
    poster->setVisible(true);
    showPoster();
}

void RingAlert::requestFeed() {
    promo::request(promo::endpoint(promo::kPosterPath), this, &RingAlert::onFeed);
}

void RingAlert::onFeed(const HttpResponse& response) {
    // The answer may come after the poster was closed or the layer detached; it must then leave
    // the globals and the screen alone.
    if (AlertIndex != kTitlePoster || !isSplash || !parent())
        return;
    if (!response.succeeded()) {
        promo::logFeedFailure(response);
        onwebCloseDelay();
        return;
    }
    log(kLogTag, "\n");
    writeFileFromRequest(response, promo::kPosterFile);
}

// The body goes to disk first and is parsed from the file, not from the response. A failed save
// therefore ends the poster.
void RingAlert::writeFileFromRequest(const HttpResponse& response, const std::string& name) {
    if (!promo::saveFeed(response, name)) {
        onwebCloseDelay();
        return;
    }
    loadDataWithRapidJson(response);
}

void RingAlert::loadDataWithRapidJson(const HttpResponse&) {
    const std::optional<std::string> text = promo::readBackFeed(promo::kPosterFile);
    if (!text) {
        onwebCloseDelay();
        return;
    }
    const int turn = currentTurn();
    auto entry = promo::readPoster(*text, turn, deviceOrientation);
    // A document of the wrong shape names no poster: the same as no file.
    if (!entry) {
        log(kLogTag, "the poster feed has no poster for turn %d", turn);
        onwebCloseDelay();
        return;
    }
    webPosterURL = entry->pictureUrl;
    webPosterGameLink = entry->link;
    const std::string key = keys::webPosterGameLink(turn);
    // The old link must be read before the new one overwrites it, as the comparison below decides
    // whether the saved copy still belongs to this promotion. With link A stored and A in the
    // feed, a copy listed as saved is shown without a download; with B in the feed the picture is
    // fetched again.
    const std::string stored = settings().getString(key);
    settings().setString(key, webPosterGameLink);

    if (stored == webPosterGameLink && settings().getBool(keys::isWebPosterLoadedInCache(turn))) {
        isWebPosterLoaded = kPosterUp;
        showSavedCopy(turn);
        return;
    }
    getProfilePictureFromServer(webPosterURL);
}

void RingAlert::showSavedCopy(int turn) {
    auto copy = promo::savedPicture(promo::posterFileName(turn));
    if (!copy) {
        // Clearing the flags makes the next title poster download its picture even though its link
        // is unchanged.
        forgetSavedCopies();
        onwebCloseDelay();
        return;
    }
    promo::showPicture(*poster, std::move(copy));
    copySaved_ = true;
    poster->setVisible(true);
    showPoster();
}

void RingAlert::getProfilePictureFromServer(const std::string& url) {
    log(kLogTag, "%s", url.c_str());
    promo::requestPicture(url, this, &RingAlert::onPicture);
}

void RingAlert::onPicture(const HttpResponse& response, promo::DecodedPicture& decoded) {
    if (AlertIndex != kTitlePoster || !isSplash || !parent())
        return;
    auto picture = promo::pictureFromResponse(response, decoded, webPosterURL);
    // A failed picture is dropped: the chain ends and the poster stays hidden, never shown
    // without its picture.
    if (!picture) {
        log(kLogTag, "the poster picture did not come");
        return;
    }
    isWebPosterLoaded = kPosterUp;
    promo::showPicture(*poster, std::move(picture));
    poster->setVisible(true);
    showPoster();
    // Comes after showPicture(), since the copy is made from the texture now on the poster.
    generatePosterImage();
}

// The dimmer lies behind the poster at z-order -1 and fades to opacity 145. The poster overshoots,
// dips and settles within 0.8 seconds: in portrait it passes 552 and 472 before resting at 512,
// the middle of 1024.
void RingAlert::showPoster() {
    dimmer = addChild(promo::screenCover("black_screen.png", 0), -1);
    run(dimmer, fadeTo(1, 145));
    poster->setPosition(x(), kWaitingY * scaleY);
    run(poster, sequence(moveTo(0.4, {x(), height(414, 552)}), moveTo(0.2, {x(), height(354, 472)}),
                         moveTo(0.2, {x(), height(384, 512)})));
}

// Draws a separate sprite with the poster's texture, because the poster itself is parked off
// screen and carries the close button, which must not end up in the picture. A frame of 1000 x 700
// at scaleMin 0.5 gives a 500 x 350 target, with the sprite centred at 250, 175 to fill it.
void RingAlert::generatePosterImage() {
    const Size frame = poster->contentSize();
    const Size scaled{frame.width * scaleMin, frame.height * scaleMin};
    auto copy = Sprite::createWithTexture(poster->texture());
    copy->setContentSize(frame);
    copy->setPosition(scaled.width / 2, scaled.height / 2);
    copy->setScale(scaleMin);
    Sprite* drawn = addChild(copy);

    const int turn = currentTurn();
    auto target = RenderTarget::create(static_cast<int>(std::lround(scaled.width)),
                                       static_cast<int>(std::lround(scaled.height)));
    if (target->valid()) {
        target->clear({0, 0, 0, 0});
        target->begin();
        target->visit(*drawn);
        target->end();
        // onwebClose() later stores this result, so a failed save leaves the turn unlisted and its
        // picture is downloaded next time.
        copySaved_ = target->saveToFile(promo::posterFileName(turn), RenderTarget::Format::Png);
    }
    if (!copySaved_)
        log(kLogTag, "%s could not be saved", promo::posterFileName(turn).c_str());
    drawn->setVisible(false);
}

void RingAlert::onTouchesBegan(const std::vector<Touch*>& touches) {
    // The saved poster does not open a link; its taps end here.
    if (touches.empty() || variant != kTitlePoster || !poster || !poster->isVisible())
        return;
    // The poster's bounding box is in the layer's coordinates, so the touch has to be brought into
    // them first.
    const Vec2 point = convertToNodeSpace(touches[0]->location);
    if (!poster->boundingBox().containsPoint(point))
        return;
    AlertIndexEx = 0;
    audio().playEffect("button.mp3");
    // loadDataWithRapidJson() stored this link before the poster could become visible.
    webPosterGameLink = settings().getString(keys::webPosterGameLink(currentTurn()));
    AdmobHelper::showMoreApps(webPosterGameLink);
    log(kLogTag, "Request to: %s", webPosterGameLink.c_str());
}

void RingAlert::onTouchesMoved(const std::vector<Touch*>& touches) {
    if (touches.empty())
        return;
    const Vec2 point = touches[0]->location;
    log(kLogTag, "Move: X= %f  and  Y=%f", point.x, point.y);
}

void RingAlert::onwebClose(ImageButton*) {
    audio().playEffect("button.mp3");
    // Touches and the button go off before the animation, so a second tap cannot advance the turn
    // again or open the store from a leaving poster.
    TouchStatus(false);
    closeButton->setEnabled(false);
    if (variant == kSavedPoster) {
        // The poster already stands at scaleMin, so the first step is in effect a pause of 0.3
        // seconds before it shrinks away. The saved poster leaves the turn settings as they are.
        run(poster, sequence(scaleTo(0.3, scaleMin), scaleTo(0.3, 0), call([this] { onwebCloseDelay(); })));
        return;
    }
    const int turn = currentTurn();
    // Only a copy that is really on disk may be listed as saved.
    settings().setBool(keys::isWebPosterLoadedInCache(turn), copySaved_);
    settings().setInt(keys::lastPosterWas, turn);
    // The turn moves on when a poster is closed by its button, not when it is requested, so a
    // poster that failed to load keeps its turn.
    settings().setInt(keys::getPosterTurnIndex, promo::nextPosterTurn(turn));
    run(poster, sequence(moveTo(0.3, {x(), height(414, 552)}), moveTo(0.3, {x(), height(354, 472)}),
                         moveTo(0.4, {x(), kWaitingY * scaleY}), call([this] { onwebCloseDelay(); })));
}

// The common end of the closing animations and of the feed failures. Removal comes last because it
// may destroy the layer.
void RingAlert::onwebCloseDelay() {
    RingIndex = kRingClosed;
    if (variant != kSavedPoster)
        isWebPosterLoaded = kPosterGone;
    unscheduleAllCallbacks();
    AlertIndex = 0;
    Director::get().resume();
    removeLayer();
}

void RingAlert::TouchStatus(bool on) {
    // There is no listener until createPoster() has run.
    if (touchListener)
        touchListener->setEnabled(on);
}

bool RingAlert::isShown() const {
    return poster && poster->isVisible();
}

void RingAlert::forgetSavedCopies() {
    for (int turn = 1; turn <= promo::kPosterTurns; ++turn)
        settings().setBool(keys::isWebPosterLoadedInCache(turn), false);
}
