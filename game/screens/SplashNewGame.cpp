// The title screen's new-game icon: a frame that shows the icon of the game the new-game feed
// names, fetched through the promotion service's feed chain.
#include "game/screens/Splash.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/system/Log.h"
#include "game/app/AdmobHelper.h"
#include "game/app/Calm.h"
#include "game/app/Globals.h"
#include "game/promo/Feeds.h"

using namespace engine;

namespace {

constexpr const char* kLogTag = "Splash";
// The icon picture was drawn for a box of this width; a downloaded one is fitted into it.
constexpr float kNewGameIconWidth = 102;
// Together with the box width this gives the drawn width: 102 * 1.0784314 is about 110 units
// inside the frame.
constexpr float kNewGameIconScale = 1.0784314f;

} // namespace

// Builds the frame with its icon and rays, hidden, then starts the chain: feed, saved file,
// picture link, picture. The nodes have to exist before the request goes out, because
// showNewGamePicture uses newGameFrame and newGameIcon without a null check.
void Splash::requestNewGameIconWeb() {
    newGameFrame = addChild(Sprite::create("web_New_Game_Frame.png"), kNewGameZOrder);
    newGameFrame->setPosition(newGameIconPosition);
    newGameFrame->setScale(scaleMin);
    // One pulse lasts half a second: 0.25 s down to 95% of scaleMin and 0.25 s back up.
    runAttention(newGameFrame,
                 repeatForever(sequence(scaleTo(0.25, 0.95f * scaleMin), scaleTo(0.25, scaleMin))));

    const Vec2 centre = centreOf(newGameFrame);
    newGameIcon = newGameFrame->addChild(Sprite::create("web_new_game_icon.png"), kNewGameIconZOrder);
    newGameIcon->setPosition(centre.x, centre.y + 13);
    newGameIcon->setScale(kNewGameIconScale);
    auto* rays = newGameFrame->addChild(Sprite::create("web_rays.png"), kNewGameRaysZOrder);
    rays->setPosition(centre);
    run(rays, repeatForever(rotateBy(4, 360)));
    newGameFrame->setVisible(false);

    // A picture from an earlier fetch is shown at once. This stands before the connection check,
    // so it also appears offline.
    if (isNewGameTextureLoaded && webNewGameTexture)
        showNewGamePicture(webNewGameTexture);

    if (!AdmobHelper::isInternetConnected())
        return;
    promo::request(promo::endpoint(promo::kNewGamePath), this, &Splash::onNewGameFeed);
}

// Each answer arrives some time after its request, so the screen may have been left by then; in
// that case the feed is neither saved nor parsed.
void Splash::onNewGameFeed(const HttpResponse& response) {
    if (!isShowing())
        return;
    if (!response.succeeded()) {
        promo::logFeedFailure(response);
        return;
    }
    log(kLogTag, "%s", "");
    writeFileFromRequest(response, promo::kNewGameFile);
}

// The chain goes on only when the feed was saved, since the next step reads the file and not the
// response.
void Splash::writeFileFromRequest(const HttpResponse& response, const std::string& name) {
    if (promo::saveFeed(response, name))
        loadDataWithRapidJson(response);
}

// Parses the text read back from kNewGameFile, which is why the response goes unused. The icon
// link is taken only after loadNewGame has accepted the text; otherwise the chain ends and the
// frame stays as it was.
void Splash::loadDataWithRapidJson(const HttpResponse&) {
    const std::optional<std::string> text = promo::readBackFeed(promo::kNewGameFile);
    if (text && promo::loadNewGame(*text))
        getProfilePictureFromServer(webStrIconURL1[1]);
}

void Splash::getProfilePictureFromServer(const std::string& link) {
    log(kLogTag, "%s", link.c_str());
    // Kept for onNewGamePicture, which gets the response without the link and hands this one to
    // pictureFromResponse.
    pendingPictureLink = link;
    promo::requestPicture(link, this, &Splash::onNewGamePicture);
}

void Splash::onNewGamePicture(const HttpResponse& response, promo::DecodedPicture& decoded) {
    // A picture for a screen that is being left is not made a texture.
    if (!isShowing() || !isSplash)
        return;
    auto texture = promo::pictureFromResponse(response, decoded, pendingPictureLink);
    if (!texture)
        return;
    // After the move the local pointer is empty, so the call below passes webNewGameTexture.
    // Texture and flag are set together because requestNewGameIconWeb tests both.
    webNewGameTexture = std::move(texture);
    isNewGameTextureLoaded = true;
    showNewGamePicture(webNewGameTexture);
}

void Splash::showNewGamePicture(const std::shared_ptr<Texture>& texture) {
    newGameFrame->setVisible(true);
    newGameIcon->setTexture(texture);
    // Fits the width whatever the picture's size: a texture 204 wide gets 1.0784314 * 102 / 204,
    // about 0.54, and is drawn about 110 wide. The height follows by the same factor.
    newGameIcon->setScale(kNewGameIconScale * kNewGameIconWidth / static_cast<float>(texture->width()));
}

bool Splash::isShowing() const {
    return isRunning() && scene() == Director::get().runningScene();
}
