#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Math.h"
#include "engine/input/Listeners.h"
#include "game/app/DesignSpace.h"
#include "game/app/ScreenFactory.h"
#include "game/promo/RingAlert.h"
#include "game/promo/RingAlert_MoreGame.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Menu;
class MenuItemImage;
class ProgressBar;
class Scene;
class Skeleton;
class Sprite;
class Texture;
struct HttpResponse;
} // namespace engine

// The title screen, the first scene and the one every home button returns to. It opens on a
// loading overlay of 1000 ticks of 0.01 s; then the title drops in, the girl walks in, the play
// button spins into place and the other buttons bounce up. Play starts cooking step 1. It also
// opens the web poster, preloads the more-games list unseen, and shows a new-game icon fetched
// from the promotion service.
class Splash : public engine::Layer {
public:
    static constexpr int kPosterTag = RingAlert::kTag;
    static constexpr int kMoreGameTag = RingAlert_MoreGame::kTag;
    // updateLines ticks before the overlay goes.
    static constexpr int kLoadingTicks = 1000;
    // On the screen: the title under the new-game icon, both under the loading overlay.
    static constexpr int kTitleZOrder = 10;
    static constexpr int kNewGameZOrder = 14;
    static constexpr int kLoadingZOrder = 15;
    // In the new-game frame: the icon behind the frame, the rays behind the icon.
    static constexpr int kNewGameIconZOrder = -1;
    static constexpr int kNewGameRaysZOrder = -2;
    // On the play sprite: the stars when it comes alive, the fireworks when it is tapped.
    static constexpr int kPlayStarsZOrder = 50;
    static constexpr int kPlayFireworksZOrder = 500;

    static std::shared_ptr<engine::Scene> createScene();
    // Builds and sets up one layer.
    static std::shared_ptr<Splash> create();

    // Design point (x, y) of the 768 x 1024 portrait in screen points.
    engine::Vec2 screen(float x, float y) const { return design.screen(x, y); }

    void addMenuItem();
    void SoundChecking();
    // Builds and runs the loading overlay.
    void Generatebird();
    // Every 0.01 s while loading.
    void updateLines(float dt);
    // 3.2 s after loading ends: play, the new-game icon and the back key come alive.
    void PlayEnable();
    // DelaySound's one cue: the play button's whoosh.
    static constexpr int kPlayWhoosh = 1;
    void DelaySound(int n);
    // DelayTask's one task: the store page, at the end of the rate-us pulse.
    static constexpr int kStorePage = 2;
    void DelayTask(int n);
    // 1 s after play: cooking step 1.
    void Next_Wait();
    // The unseen more-games list, so that its icons are ready later.
    void ForMoreAlert();
    void requestNewGameIconWeb();
    void writeFileFromRequest(const engine::HttpResponse& response, const std::string& name);
    void loadDataWithRapidJson(const engine::HttpResponse& response);
    void getProfilePictureFromServer(const std::string& link);

    void onSound(engine::MenuItemImage* sender);
    void onMoreGame(engine::MenuItemImage* sender);
    void onRateUs(engine::MenuItemImage* sender);
    void onSocial(engine::MenuItemImage* sender);

    void checkSchedule(float dt);
    // The touch listener and the menu node together.
    void TouchStatus(bool on);

    DesignSpace design;
    float scaleX = 1, scaleY = 1, scaleMin = 1, scaleAverage = 1;

    bool playEnabled = false;
    // Play was tapped: the screen is on its way to step 1 and its touch stays off.
    bool playTapped = false;
    int loadingCounter = 0;
    engine::Layer* loadingLayer = nullptr;
    engine::ProgressBar* loadingBar = nullptr;

    engine::Sprite* background = nullptr;
    engine::Sprite* table = nullptr;
    engine::Sprite* plate = nullptr;
    engine::Sprite* title = nullptr;
    engine::Sprite* titleOrnament = nullptr;
    engine::Skeleton* girl = nullptr;
    engine::Sprite* play = nullptr;
    engine::Sprite* playOrnament = nullptr;

    engine::Menu* menu = nullptr;
    engine::MenuItemImage* soundButton = nullptr;
    engine::MenuItemImage* moreGamesButton = nullptr;
    engine::MenuItemImage* rateUsButton = nullptr;
    engine::MenuItemImage* infoButton = nullptr;

    engine::Sprite* newGameFrame = nullptr;
    engine::Sprite* newGameIcon = nullptr;
    engine::Vec2 newGameIconPosition;

    engine::Vec2 touchPoint;
    // The link of the picture request sent last.
    std::string pendingPictureLink;
    std::shared_ptr<engine::TouchAllAtOnceListener> touchListener;
    std::shared_ptr<engine::KeyListener> keyListener;

private:
    friend std::shared_ptr<Splash> makeLayer<Splash>();
    void init();
    void addTitle();
    void playLoadingCues();
    void startTitleAnimation();
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    void onBackKey();
    void onPlay();
    // The pop-ups this screen lays over itself.
    void openPoster();
    engine::Node* openMoreGames();
    void openGamePopup(int variant);
    void onNewGameFeed(const engine::HttpResponse& response);
    void onNewGamePicture(const engine::HttpResponse& response, promo::DecodedPicture& picture);
    // The frame shown, its icon fitted to the default picture's box.
    void showNewGamePicture(const std::shared_ptr<engine::Texture>& texture);
    // Still the running scene: responses for a screen that was left act on nothing.
    bool isShowing() const;
    // A game pop-up, the shown poster or the shown more-games list still waits over the screen.
    bool popUpStillOpen() const;
    // Touch may come back: play is alive, not yet tapped, and no pop-up is open.
    bool mayTouch() const;
    static engine::Vec2 centreOf(const engine::Node* node);
    // A pulse of `factor` there and back, `half` seconds each way.
    void pulse(engine::Node* node, float factor, double half);
};
