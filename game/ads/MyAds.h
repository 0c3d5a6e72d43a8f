#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Math.h"
#include "engine/input/Listeners.h"
#include "game/app/DesignSpace.h"
#include "game/app/ScreenFactory.h"

#include <array>
#include <memory>

namespace engine {
class Scene;
class Sprite;
} // namespace engine

// The banner area every screen lays over itself (z-order 105, tag 500). Ten times a second it
// chooses between the ad network's banner and our own house banners, which take turns every
// 6 s. The rotation counters are globals, so the turn goes on from screen to screen.
class MyAds : public engine::Layer {
public:
    static constexpr int kZOrder = 105;
    static constexpr int kTag = 500;

    // Builds and sets up one layer; the screens add it right after they set AdManage.
    static std::shared_ptr<MyAds> create();
    // A scene holding one layer, for trying the banner on its own.
    static std::shared_ptr<engine::Scene> createScene();

    MyAds();

    // The tick, every 0.1 s.
    void checkSchedule(float dt);
    void TouchStatus(bool on);
    void DelayTask(int n);

    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    DesignSpace design;
    float scaleX = 1, scaleY = 1, scaleMin = 1, scaleAverage = 1;

    engine::Sprite* bannerBlock = nullptr;
    // House banners 1 to 3 at [0] to [2]; BannerNo picks one.
    std::array<engine::Sprite*, 3> banners{};
    engine::Sprite* bannerTouch = nullptr;
    engine::Sprite* getItButton = nullptr;
    engine::Vec2 touchWorld, touchLocal;
    std::shared_ptr<engine::TouchAllAtOnceListener> touchListener;

private:
    friend std::shared_ptr<MyAds> makeLayer<MyAds>();
    void init();
    void setHouseBannerOpacity(int opacity);
    void showOnlyBanner(int number);
    void trackTouch(const engine::Touch& touch);
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches);
};
