#pragma once

#include "engine/core/Layer.h"
#include "engine/input/Listeners.h"
#include "game/app/DesignSpace.h"
#include "game/app/ScreenFactory.h"

#include <array>
#include <memory>
#include <vector>

namespace engine {
class Skeleton;
class Sprite;
} // namespace engine

// The game's own pop-up. The caller switches its own touch off, writes the variant into
// AlertIndexEx and adds the pop-up over itself; the pop-up leaves its result in RingIndex and
// removes itself, and the caller's per-frame check picks the result up.
class RingAlertExtra : public engine::Layer {
public:
    // Variants, the values of AlertIndexEx.
    static constexpr int kSocial = 3;
    static constexpr int kStoryIntro = 31;
    static constexpr int kStepFinished = 32;
    static constexpr int kExit = 51;
    static constexpr int kVideoOffer = 52;

    // Builds the pop-up that AlertIndexEx names.
    static std::shared_ptr<RingAlertExtra> create();
    // The z-order a screen gives the variant over itself.
    static int zOrderFor(int variant);
    // Writes AlertIndexEx and lays the variant over `screen` at its z-order; the screen has
    // switched its own touch off before.
    static RingAlertExtra* open(engine::Node* screen, int variant);

    // The buttons of the exit question and the video offer.
    void addMenuItem();
    // closeRingAlertDelay's codes: kClose and kGoOn remove the pop-up with kRingClosed or
    // kRingNextStep; kFirstLink to kFirstLink + 3 open the social and privacy links.
    static constexpr int kClose = 1;
    static constexpr int kGoOn = 2;
    static constexpr int kFirstLink = 8;
    void closeRingAlertDelay(int code);
    // Closed by a button of the exit question or the video offer.
    void someDelayToSet();
    // DelaySound's cues: the board's pop sound; the girl claps and the children cheer; silence.
    static constexpr int kPopSound = 1;
    static constexpr int kCheer = 2;
    static constexpr int kSilence = 3;
    void DelaySound(int n);
    void TouchStatus(bool on);

    // The AlertIndexEx this pop-up was built for.
    int variant = 0;
    DesignSpace design;
    float scaleX = 1, scaleY = 1, scaleMin = 1;
    engine::Sprite* dimmer = nullptr;
    engine::Sprite* board = nullptr;
    engine::Skeleton* girl = nullptr;
    // Story intro: the step's picture inside the board.
    engine::Sprite* storyPicture = nullptr;
    // Social links: Facebook, Twitter, YouTube, privacy policy; children of the board.
    std::array<engine::Sprite*, 4> linkButtons{};
    engine::Sprite* privacyBlink = nullptr;
    engine::Sprite* closeButton = nullptr;
    // A button of the exit question or the video offer: a picture in the board, named by its
    // file, and what a tap on it does.
    struct Button {
        engine::Sprite* sprite = nullptr;
        void (RingAlertExtra::*onTap)() = nullptr;
    };
    std::vector<Button> buttons;
    std::shared_ptr<engine::TouchAllAtOnceListener> touchListener;

private:
    friend std::shared_ptr<RingAlertExtra> makeLayer<RingAlertExtra>();
    void init();
    void buildSocialLinks();
    void addGirl();
    void buildStoryIntro();
    void buildStepFinished();
    void buildExit();
    void buildVideoOffer();
    void addBoard(const char* picture, float scale);
    void popBoard();
    // After a button that closes the pop-up: a second tap in the 0.25 s before it goes must not
    // act again (a second video, a second trip to the title screen).
    void closeSoon();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onSocialClose();
    void onLink(int index);

    void onYes();
    void onNo();
    void onExitNow();
    void onRateUs();
    void onWatchVideo();

    // Step 4 draws its toppings at global z 1 and 2: the exit and video pop-ups must lie above.
    float boardGlobalZ_ = 0;
};
