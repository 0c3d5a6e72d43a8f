#pragma once

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "game/frame/SceneFrame.h"

#include <array>
#include <memory>

namespace engine {
class Node;
class ParticleSystem;
class ProgressBar;
class Sprite;
} // namespace engine

// A donut's stage, kept in its tag.
enum class DonutStage : int {
    kRaw = 0,
    kFrying = 1,
    kReady = 2,
    kPlated = 3,
    kOverdone = 5,
};

// The tag of a donut's progress frame: whether the donut has been in the fryer and so may be plated.
enum class FryMark : int {
    kUnfried = 0,
    kFried = 1,
    kPlated = 5,
};

// Cooking step 3, frying: raw donuts wait on the left plate, the child drags each into the fry
// machine, takes it out while it is golden and drops it on the right plate before it burns. Four
// plated donuts bring the next button. Split by concern: the layout (Donut_Level3.cpp), the donut
// pool (DonutPool.cpp), the frying timeline (Frying.cpp) and the touch with the plating (Plating.cpp).
class Donut_Level3 : public SceneFrame {
public:
    static constexpr int kPoolSize = 150;
    static constexpr int kLeftPlaces = 6;
    static constexpr int kRightPlaces = 18;
    // selectedDonut when no donut is held, and after a plating until the finger lifts.
    static constexpr int kNoDonut = -1;
    static constexpr int kPlatedThisTouch = -5;

    // DelayTask: the finish after the fourth plated donut, the only task of this step.
    static constexpr int kTaskFinish = 15;
    // DelaySound: the ready ding, and the stop of every effect.
    static constexpr int kSoundReady = 4;
    static constexpr int kSoundStopAll = 99;
    // ChangeTag: a frying donut becomes ready, a ready one overdone.
    static constexpr int kBecomeReady = 1;
    static constexpr int kBecomeOverdone = 2;

    static std::shared_ptr<engine::Scene> createScene();
    Donut_Level3();

    void DelayTask(int n);
    void DelaySound(int id);
    void DelayParticle(int type, engine::Node* node, engine::Vec2 position);
    void ChangeTag(engine::Sprite* sprite, int type);
    // The donut at `index` burns: smoke rises from it, then it goes for good.
    void Changeimage(engine::Sprite* sprite, int index);

    // The stage and fry mark of donut i of the pool, read from and written to the tags.
    DonutStage stageOf(int i) const;
    FryMark markOf(int i) const;
    void setStage(int i, DonutStage stage);
    void setMark(int i, FryMark mark);

    bool isStarted = false;
    int selectedDonut = kNoDonut;
    int dropCount = 0;
    int platedIndex = -1;
    engine::Vec2 savedPosition;

    engine::Sprite* bg = nullptr;
    engine::Sprite* plateStrip = nullptr;
    engine::Sprite* handHint = nullptr;
    engine::Sprite* fryer = nullptr;
    engine::Sprite* fryerArea = nullptr;
    engine::Sprite* leftPlate = nullptr;
    engine::Sprite* rightPlate = nullptr;
    std::array<engine::Sprite*, kPoolSize> donuts{};
    std::array<engine::Sprite*, kPoolSize> progressFrames{};
    std::array<engine::ProgressBar*, kPoolSize> progressBars{};
    std::array<engine::Sprite*, kPoolSize> oils{};
    std::array<engine::ParticleSystem*, kPoolSize> smokes{};
    std::array<engine::Vec2, kLeftPlaces> leftPlaces{};
    std::array<engine::Vec2, kRightPlaces> rightPlaces{};
    std::array<engine::Sprite*, kRightPlaces> platedDonuts{};

protected:
    void addBackground() override;
    void addSprites() override;
    void onPopUpClosed() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

private:
    // DonutPool.cpp
    void addDonutPool();
    struct PoolPictures;
    void addDonut(int i, const PoolPictures& pictures);
    void addPlatedDonuts();
    // Frying.cpp
    void dropIntoFryer(int i);
    void refillLeftPlate(int dropped);
    // Plating.cpp
    int donutAt(engine::Vec2 point) const;
    void pickUp(int i);
    void plate(int i);
    void slideLeftPlateOut();
    void letGo(int i);
};
