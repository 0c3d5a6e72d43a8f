/*
 * Shows a scrolling panel of promoted games, two boxes to a row, each box opening its game's link.
 * On a first opening it covers the screen with a connecting layer, fetches the game list, builds
 * the panel hidden and then downloads the icons one after another; the first icon's answer, good
 * or bad, reveals the panel. Names, links and icon textures live in globals outside the layer, so
 * once all icons have arrived a later opening builds the panel at once without the network.
 * Callbacks check AlertIndex_MoreGame and the parent before acting, and closing resets the shared
 * indices before the layer is removed.
 */
#include "game/promo/RingAlert_MoreGame.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/net/HttpResponse.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/WholeGroup.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/system/Log.h"
#include "engine/system/Platform.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ScrollView.h"
#include "game/app/AdmobHelper.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/promo/Feeds.h"
#include "game/promo/Layout.h"
#include "game/promo/RingAlert.h"

#include <algorithm>

using namespace engine;

namespace {

constexpr const char* kLogTag = "RingAlert_MoreGame";
constexpr const char* kFont = "Arial_Rounded_MT_Bold.ttf";
constexpr float kRowHeight = 128;
// Names wrap before they run off the right end of their box.
constexpr float kNameRightMargin = 12;
// Two lines fit between the stars and the get button below and the box's top edge; a longer
// name ends in an ellipsis there.
constexpr int kNameLines = 2;

// A name is shown up to this many bytes, cut between characters: a game's name is far
// shorter, and a feed's name of megabytes would cost the label its memory and a long stall.
constexpr size_t kMaxNameBytes = 128;

// Keeps the number of boxes between 0 and kWebEntries whatever CallCount holds.
int boxCount() {
    return std::clamp(CallCount, 0, kWebEntries);
}

std::string shownName(const std::string& name) {
    if (name.size() <= kMaxNameBytes)
        return name;
    size_t end = kMaxNameBytes;
    // In UTF-8 the bytes after a character's first have 10 as their top bits. If a three-byte
    // character takes bytes 126 to 128, byte 128 is such a byte, so the end steps back to 126 and
    // the whole character is left out.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

} // namespace

std::shared_ptr<RingAlert_MoreGame> RingAlert_MoreGame::create() {
    return makeLayer<RingAlert_MoreGame>();
}

// Opens the store page instead, and returns null, when there is no connection or the list is not
// to be loaded. Otherwise the screen's touches go off first, and AlertIndex_MoreGame is written
// before create(), because init() reads it to decide what to build.
RingAlert_MoreGame* RingAlert_MoreGame::openPastTitle(engine::Node* screen,
                                                      const std::function<void()>& touchOff) {
    if (!AdmobHelper::isInternetConnected() || !isLoadMoreGames) {
        AdmobHelper::showMoreApps(developerPageLink);
        return nullptr;
    }
    touchOff();
    AlertIndex_MoreGame = kVariant;
    return screen->addChild(create(), kZOrder, kTag);
}

// Takes one of three ways: the panel at once when all icons are already held, the connecting layer
// and a request when online, or a message and removal when offline. The listener is created here
// but not registered; TouchStatus(true) does that when the panel shows.
void RingAlert_MoreGame::init() {
    design = promo::designSpace();
    scaleX = design.scaleX;
    scaleY = design.scaleY;
    scaleMin = design.scaleMin;
    TextureCache::get().removeUnusedTextures();

    touchListener = TouchAllAtOnceListener::create();
    // Boxes and buttons take their own taps; the layer's listener only holds the screen's place.
    touchListener->onTouchesBegan = [](const std::vector<Touch*>&) {};
    touchListener->onTouchesMoved = [](const std::vector<Touch*>&) {};
    touchListener->onTouchesEnded = [](const std::vector<Touch*>&) {};

    if (AlertIndex_MoreGame != kVariant)
        return;

    if (isLoadedAllImageFromServer == 1) {
        // games_ must be set before buildList() and addLabels(), which use it to tell boxes with a
        // game from empty ones.
        games_ = boxCount();
        buildList(true);
        addLabels();
        popPanel();
        // The panel is built visible here, so reveal() has nothing to do and touches have to be
        // turned on directly.
        TouchStatus(true);
        return;
    }
    if (AdmobHelper::isInternetConnected()) {
        addConnectingLayer();
        requestFeed();
        return;
    }
    unscheduleAllCallbacks();
    AlertIndex_MoreGame = 0;
    RingIndex = kRingClosed;
    isWebPosterLoaded = kPosterGone;
    Director::get().resume();
    // Still inside create(), with no parent yet: the layer is marked and goes in onEnter().
    removeLayer();
    messageBox("Please check your internet connection and try again", "No connection to store");
}

void RingAlert_MoreGame::onEnter() {
    Layer::onEnter();
    // Leaves the removal to a scheduler callback, so the layer is not detached while it is being
    // entered.
    if (removeOnEnter_)
        scheduleOnce([this](float) { removeFromParent(); }, 0, "remove");
}

void RingAlert_MoreGame::removeLayer() {
    if (parent())
        removeFromParent(true);
    else
        removeOnEnter_ = true;
}

void RingAlert_MoreGame::addConnectingLayer() {
    auto layer = Layer::create();
    // Z-order 15 puts this above the dimmer and the panel, which are added later at the default
    // order and are built while it is still up.
    connectingLayer = addChild(layer, 15);
    connectingLayer->addChild(promo::screenCover("web_connecting_alert.png", 145));
    spinner = connectingLayer->addChild(Sprite::create("web_progress_loading.png"));
    if (promo::isLandscape())
        spinner->setPosition(design.screen(512, 360));
    else
        spinner->setPosition(design.screen(384, 492));
    spinner->setScale(scaleMin);
    run(spinner, repeatForever(rotateBy(1.5, 360)));
}

void RingAlert_MoreGame::requestFeed() {
    promo::request(promo::endpoint(promo::kGameListPath), this, &RingAlert_MoreGame::onFeed);
}

void RingAlert_MoreGame::onFeed(const HttpResponse& response) {
    // An answer for a list that has been closed or detached is dropped.
    if (AlertIndex_MoreGame != kVariant || !parent())
        return;
    if (!response.succeeded()) {
        promo::logFeedFailure(response);
        if (connectingLayer) {
            connectingLayer->removeFromParent();
            connectingLayer = nullptr;
            spinner = nullptr;
        }
        AlertIndex_MoreGame = 0;
        RingIndex = kRingClosed;
        isWebPosterLoaded = kPosterGone;
        return;
    }
    log(kLogTag, "Http Test, dump data: ");
    log(kLogTag, "\n");
    writeFileFromRequest(response, promo::kGameListFile);
}

// The list is parsed from the saved file, so the save has to succeed before the chain goes on.
void RingAlert_MoreGame::writeFileFromRequest(const HttpResponse& response, const std::string& name) {
    if (!promo::saveFeed(response, name)) {
        onwebCloseDelay();
        return;
    }
    loadDataWithRapidJson(response);
}

void RingAlert_MoreGame::loadDataWithRapidJson(const HttpResponse&) {
    const std::optional<std::string> text = promo::readBackFeed(promo::kGameListFile);
    if (!text) {
        onwebCloseDelay();
        return;
    }
    // A document of the wrong shape, or a list with no game, is no list: the same as no file.
    const int read = promo::loadGameList(*text);
    if (read == 0) {
        onwebCloseDelay();
        return;
    }
    // With 10 games read and 8 boxes, 8 games are used; with 6 read, the last two boxes keep an
    // empty name and the default icon and do not react to taps.
    games_ = std::min(read, boxCount());
    buildList(false);
    addLabels();
    // The panel is complete but hidden here, so its textures can be uploaded while the connecting
    // layer still covers the screen.
    uploadListAhead();
    nextIcon = 0;
    getProfilePictureFromServer(webStrIconURL[0]);
}

void RingAlert_MoreGame::getProfilePictureFromServer(const std::string& url) {
    log(kLogTag, "%s", url.c_str());
    promo::requestPicture(url, this, &RingAlert_MoreGame::onIcon);
}

// Handles one icon and asks for the next, so a single request is under way at a time and nextIcon
// names the icon it belongs to.
void RingAlert_MoreGame::onIcon(const HttpResponse& response, promo::DecodedPicture& decoded) {
    if (AlertIndex_MoreGame != kVariant || !parent() || nextIcon >= games_)
        return;
    if (!isSplash) {
        AlertIndex_MoreGame = 0;
        RingIndex = kRingClosed;
        Director::get().resume();
    }
    auto texture = promo::pictureFromResponse(response, decoded, webStrIconURL[nextIcon], iconBytesLeft());
    const bool arrived = texture != nullptr;
    if (arrived) {
        promo::showPicture(*icons[nextIcon], texture);
        // Kept outside the layer so that the next opening can use it; the icon sprite has been
        // given the texture on the line before.
        webTexture[nextIcon] = std::move(texture);
        // Advances on success alone, so after a failure nextIcon still names the icon that did not
        // come.
        ++nextIcon;
    }
    // Shown even when the first icon fails: the list has its names and links, and the screen
    // below must not wait behind the connecting layer for an icon that will not come.
    reveal();
    if (!arrived) {
        log(kLogTag, "icon %d did not come; the rest keep the default picture", nextIcon);
        return;
    }
    // With 8 games, the icon at index 7 brings nextIcon to 8 and marks the whole list as loaded. A
    // failed icon stops the chain before this point, so the next opening requests the list again.
    if (nextIcon <= games_ - 1)
        getProfilePictureFromServer(webStrIconURL[nextIcon]);
    else
        isLoadedAllImageFromServer = 1;
}

// Gives the next icon what is left of the shared budget, counting 4 bytes a pixel for the icons
// before it: one of 512 x 512 takes 1,048,576 bytes. The size is unsigned, so a spent budget is
// answered with 0 before the subtraction could wrap round. One picture's own limit still applies.
size_t RingAlert_MoreGame::iconBytesLeft() const {
    size_t held = 0;
    for (int i = 0; i < nextIcon; ++i)
        if (webTexture[i])
            held += static_cast<size_t>(webTexture[i]->width()) * webTexture[i]->height() * 4;
    return held >= kIconBudgetBytes ? 0
                                    : std::min(kIconBudgetBytes - held, engine::kMaxDownloadedPictureBytes);
}

// Builds the dimmer, panel, boxes, header and close button. The panel starts at scale 0 even when
// shown is true, so popPanel() has to follow for it to be seen.
void RingAlert_MoreGame::buildList(bool shown) {
    const bool wide = promo::isLandscape();
    auto cover = promo::screenCover("black_screen.png", 145);
    dimmer = addChild(cover);
    dimmer->setVisible(shown);

    // The panel with its rows shows whole, once their pictures are in; the dimmer shows at once.
    panel = addChild(WholeGroup::create())
                ->addChild(Sprite::create(wide ? "web_moregameAlert.png" : "web_moregameAlert1.png"));
    if (wide)
        panel->setPosition(design.screen(512, 384));
    else
        panel->setPosition(design.screen(384, 512));
    panel->setScale(0);
    panel->setVisible(shown);
    const Size panelSize = panel->contentSize();

    const int count = boxCount();
    scroller = panel->addChild(ScrollView::create(ScrollView::Direction::Vertical));
    scroller->setPosition(0, 18);
    scroller->setContentSize({panelSize.width, wide ? 435.0f : 920.0f});
    scroller->setBounceEnabled(true);
    scroller->setTouchEnabled(true);
    // The rows set the scrolled height: 8 boxes make 4 rows and 512 units.
    scroller->setInnerContainerSize({panelSize.width, static_cast<float>(count / 2) * kRowHeight});
    scroller->jumpToTop();

    const float left = wide ? 210 : 192;
    const float right = wide ? 621 : 560;
    // The centre of the first row, measured from the bottom of the scrolled area. With 8 boxes in
    // landscape it is 512 - 68 = 444, and the fourth row lies at 444 - 3 * 128 = 60.
    const float top = static_cast<float>(count / 2) * kRowHeight - (wide ? 68 : 60);
    boxes.assign(count, nullptr);
    icons.assign(count, nullptr);
    labels.assign(count, nullptr);
    for (int i = 0; i < count; ++i) {
        auto box = ImageButton::create(wide ? "game_box.png" : "game_box1.png");
        // The tag is the game's index in the list; onwebMoreApp() reads it back to find the link.
        box->setTag(i);
        box->setPosition(i % 2 == 0 ? left : right, top - static_cast<float>(i / 2) * kRowHeight);
        box->setPressedActionEnabled(true);
        box->setZoomScale(0.01f);
        box->addClickEventListener([this](ImageButton* sender) { onwebMoreApp(sender); });
        boxes[i] = scroller->innerContainer()->addChild(box, 0, i);

        icons[i] = boxes[i]->addChild(Sprite::create("web_icon.png"));
        icons[i]->setPosition(59, 59.5f);
        // Icons held from an earlier opening appear straight away, even if that opening never got
        // all of them.
        if (i < games_ && webTexture[i])
            promo::showPicture(*icons[i], webTexture[i]);
    }

    // Added after the scroller so that it covers rows sliding under it. It is a button used as a
    // picture, with touch and zoom turned off.
    header = panel->addChild(ImageButton::create(wide ? "web_alert_upper.png" : "web_alert_upper1.png"));
    if (wide)
        header->setPosition(415.5f, 338);
    else
        header->setPosition(panelSize.width / 2, panelSize.height / 2);
    header->setZoomScale(0);
    header->setTouchEnabled(false);

    closeButton = panel->addChild(ImageButton::create("web_close.png"));
    closeButton->setPosition(wide ? Vec2{788, 636} : Vec2{704, 987});
    closeButton->setPressedActionEnabled(true);
    closeButton->setZoomScale(0.01f);
    closeButton->addClickEventListener([this](ImageButton* sender) { onwebClose(sender); });
}

void RingAlert_MoreGame::addLabels() {
    // Runs over all boxes, not just those with a game, so that labels keeps one entry for every
    // box.
    for (size_t i = 0; i < boxes.size(); ++i) {
        ImageButton* box = boxes[i];
        auto label =
            Label::create(static_cast<int>(i) < games_ ? shownName(webStrName[i]) : std::string(), kFont, 18);
        label->setTextColor({0, 0, 0});
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(120, 90);
        // The text starts 120 units into the box, so a box 352 wide would leave 220 for the name.
        label->setMaxLineWidth(box->contentSize().width - 120 - kNameRightMargin);
        label->setMaxLines(kNameLines);
        labels[i] = box->addChild(label);
    }
}

// Walks the dimmer and the panel and hands their sprites' textures to the renderer, so that the
// first visible frame does not have to upload them all. Without an active renderer the step is
// skipped.
void RingAlert_MoreGame::uploadListAhead() {
    Renderer* renderer = Renderer::active();
    if (!renderer)
        return;
    // A lambda cannot call itself by name, so it is passed to itself as self.
    auto ahead = [renderer](auto& self, const Node& node) -> void {
        if (const auto* sprite = dynamic_cast<const Sprite*>(&node))
            renderer->uploadAhead(sprite->texture());
        for (const auto& child : node.children())
            self(self, *child);
    };
    ahead(ahead, *dimmer);
    ahead(ahead, *panel);
}

// Grows the panel a tenth beyond its size and then settles it, 0.7 seconds in all.
void RingAlert_MoreGame::popPanel() {
    run(panel, sequence(scaleTo(0.5, 1.1f * scaleMin), scaleTo(0.2, scaleMin)));
}

void RingAlert_MoreGame::reveal() {
    // Called for each icon that is answered; after the first call the panel is visible and the
    // rest do nothing, so the pop is not replayed.
    if (!panel || panel->isVisible())
        return;
    TouchStatus(true);
    popPanel();
    if (connectingLayer) {
        connectingLayer->removeFromParent();
        // These are plain pointers to nodes that have just been removed, so they are cleared with
        // them.
        connectingLayer = nullptr;
        spinner = nullptr;
    }
    dimmer->setVisible(true);
    panel->setVisible(true);
}

void RingAlert_MoreGame::onwebMoreApp(ImageButton* sender) {
    audio().playEffect("button.mp3");
    const int game = sender->tag();
    // A box without a game of the list behind it has no link to open.
    if (game < 0 || game >= games_ || webStrMoregameURL[game].empty())
        return;
    AdmobHelper::showMoreApps(webStrMoregameURL[game]);
    log(kLogTag, "Request to: %s", webStrMoregameURL[game].c_str());
}

void RingAlert_MoreGame::onwebClose(ImageButton*) {
    audio().playEffect("button.mp3");
    TouchStatus(false);
    // The first step goes to the scale the panel rests at, which holds it for 0.3 seconds before
    // it shrinks.
    run(panel, sequence(scaleTo(0.3, scaleMin), scaleTo(0.3, 0), call([this] { onwebCloseDelay(); })));
}

void RingAlert_MoreGame::onwebCloseDelay() {
    RingIndex = kRingClosed;
    // Has to be tested before the index is reset to 0 below.
    if (AlertIndex_MoreGame != RingAlert::kSavedPoster)
        isWebPosterLoaded = kPosterGone;
    unscheduleAllCallbacks();
    AlertIndex_MoreGame = 0;
    Director::get().resume();
    // Last, since removal may destroy the layer.
    removeLayer();
}

// The listener is registered the first time touches are turned on and merely enabled or disabled
// afterwards, so it is never added twice. It exists from init() on, while the close button and the
// scroller are null until buildList() has run.
void RingAlert_MoreGame::TouchStatus(bool on) {
    if (on && !listening_) {
        EventDispatcher::get().addListener(touchListener, this);
        listening_ = true;
    }
    touchListener->setEnabled(on);
    // A second tap on close while the panel shrinks would end the layer twice.
    if (closeButton)
        closeButton->setTouchEnabled(on);
    if (scroller)
        scroller->setEnabled(on);
}
