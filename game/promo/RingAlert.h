#pragma once

#include "engine/core/Layer.h"
#include "engine/input/Listeners.h"
#include "game/app/DesignSpace.h"
#include "game/app/ScreenFactory.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class ImageButton;
class Sprite;
class Texture;
struct HttpResponse;
} // namespace engine
namespace promo {
struct DecodedPicture;
} // namespace promo

// The web poster: a full-screen promotion poster laid over the running screen. A tap on it
// opens the promoted game's store page; the close button sends it away. Variant 201 (the title
// screen) shows the current turn's poster from the poster feed, downloaded or from its saved
// copy; variant 202 (the final photo screen) shows the saved copy of the poster closed last.
// The opener writes AlertIndex and adds it at z-order 102 with tag 102; it answers through
// RingIndex.
class RingAlert : public engine::Layer {
public:
    static constexpr int kTitlePoster = 201;
    static constexpr int kSavedPoster = 202;
    static constexpr int kZOrder = 102;
    static constexpr int kTag = 102;

    // Builds the poster for the current AlertIndex.
    static std::shared_ptr<RingAlert> create();

    void onwebClose(engine::ImageButton* sender);
    // Hands the result to the screen below and removes the layer.
    void onwebCloseDelay();
    // Saves the poster as shown as "webPoster<turn>.png" in the writable folder.
    void generatePosterImage();
    void TouchStatus(bool on);
    // Its poster is on screen (arriving, resting or leaving): the screen below stays untouchable.
    bool isShown() const;

    // The feed chain: save the body, read the turn's poster from it, fetch its picture.
    void writeFileFromRequest(const engine::HttpResponse& response, const std::string& name);
    void loadDataWithRapidJson(const engine::HttpResponse& response);
    void getProfilePictureFromServer(const std::string& url);

    void onEnter() override;

    // The AlertIndex it was built for.
    int variant = 0;
    DesignSpace design;
    float scaleX = 1, scaleY = 1, scaleMin = 1;
    engine::Sprite* poster = nullptr;
    engine::ImageButton* closeButton = nullptr;
    engine::Sprite* dimmer = nullptr;
    std::shared_ptr<engine::TouchAllAtOnceListener> touchListener;

private:
    friend std::shared_ptr<RingAlert> makeLayer<RingAlert>();
    void init();
    void buildTitlePoster();
    void buildSavedPoster();
    void createPoster();
    void requestFeed();
    void onFeed(const engine::HttpResponse& response);
    void onPicture(const engine::HttpResponse& response, promo::DecodedPicture& picture);
    // The turn's saved copy, when its link has not changed.
    void showSavedCopy(int turn);
    // The dimmer fades in and the poster slides up into place.
    void showPoster();
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    // A saved copy that cannot be shown: no turn counts as saved any more.
    void forgetSavedCopies();
    void removeLayer();

    float x() const;
    float height(float landscapeY, float portraitY) const;

    // The picture on the poster is saved as its turn's copy.
    bool copySaved_ = false;
    bool removeOnEnter_ = false;
};
