#pragma once

#include "engine/core/Layer.h"
#include "engine/input/Listeners.h"
#include "game/app/DesignSpace.h"
#include "game/app/ScreenFactory.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class ImageButton;
class Label;
class ScrollView;
class Sprite;
struct HttpResponse;
} // namespace engine
namespace promo {
struct DecodedPicture;
} // namespace promo

// The more-games list: a panel over the running screen with the maker's games in two scrolling
// columns, each box with its icon and name; a tap on a box opens the game's store page. The
// list comes from the game-list feed and its icons one after another; once every icon is in
// memory the list opens at once for the rest of the run. The opener writes
// AlertIndex_MoreGame = 200 and adds it at z-order 101 with tag 1001; it answers through
// RingIndex.
class RingAlert_MoreGame : public engine::Layer {
public:
    static constexpr int kVariant = 200;
    static constexpr int kZOrder = 101;
    static constexpr int kTag = 1001;

    // Builds the list for the current AlertIndex_MoreGame.
    static std::shared_ptr<RingAlert_MoreGame> create();
    // The more-games button of a screen past the title. The list needs the feed that the title
    // screen's more-games button loads: offline or without it, the developer's store page opens
    // instead. Otherwise `touchOff` runs and the list is laid over `screen`; null when it went to
    // the store.
    static RingAlert_MoreGame* openPastTitle(engine::Node* screen, const std::function<void()>& touchOff);

    // A box: opens the store link of its game.
    void onwebMoreApp(engine::ImageButton* sender);
    // The close button: the panel shrinks away, then onwebCloseDelay.
    void onwebClose(engine::ImageButton* sender);
    // Hands the result to the screen below and removes the layer.
    void onwebCloseDelay();
    void TouchStatus(bool on);

    // The feed chain: save the body, read it back into the tables, fetch an icon.
    void writeFileFromRequest(const engine::HttpResponse& response, const std::string& name);
    void loadDataWithRapidJson(const engine::HttpResponse& response);
    void getProfilePictureFromServer(const std::string& url);

    void onEnter() override;

    DesignSpace design;
    float scaleX = 1, scaleY = 1, scaleMin = 1;
    engine::Sprite* dimmer = nullptr;
    engine::Sprite* panel = nullptr;
    engine::ScrollView* scroller = nullptr;
    // CallCount of each, in the scroller's container; box i has tag i.
    std::vector<engine::ImageButton*> boxes;
    std::vector<engine::Sprite*> icons;
    std::vector<engine::Label*> labels;
    engine::ImageButton* header = nullptr;
    engine::ImageButton* closeButton = nullptr;
    engine::Layer* connectingLayer = nullptr;
    engine::Sprite* spinner = nullptr;
    // The icon the chain fetches next.
    int nextIcon = 0;
    std::shared_ptr<engine::TouchAllAtOnceListener> touchListener;

private:
    friend std::shared_ptr<RingAlert_MoreGame> makeLayer<RingAlert_MoreGame>();
    void init();
    // The panel with its list, header and close button; shown or waiting for the first icon.
    void buildList(bool shown);
    void addLabels();
    // The hidden list's pictures go to the GL while the connecting layer shows, so the frame that
    // shows the list need not write them all.
    void uploadListAhead();
    void popPanel();
    // The first icon has come (or none will): the panel replaces the connecting layer.
    void reveal();
    void addConnectingLayer();
    void requestFeed();
    void onFeed(const engine::HttpResponse& response);
    void onIcon(const engine::HttpResponse& response, promo::DecodedPicture& picture);
    // What the next icon may take decoded: the icons of one list share a budget, so sixteen
    // pictures from the network cannot each take the most a download may.
    size_t iconBytesLeft() const;
    static constexpr size_t kIconBudgetBytes = size_t{32} << 20;
    // Removed now, or as soon as it is added when it ended while being built.
    void removeLayer();

    // Boxes with a game of the list behind them.
    int games_ = 0;
    bool listening_ = false;
    bool removeOnEnter_ = false;
};
