#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/input/Listeners.h"
#include "game/app/DesignSpace.h"

#include <array>
#include <memory>
#include <vector>

namespace engine {
class Menu;
class MenuItemImage;
class Sprite;
struct Touch;
} // namespace engine

// The Next_Wait kinds the frame's rows name; a step's own kinds are its own.
namespace nextWait {
inline constexpr int kNone = 0;
// What the next button of steps 2 and 3 asks for (step 4: its photograph).
inline constexpr int kNext = 1;
inline constexpr int kStoryIntro = 2;
inline constexpr int kStepFinished = 3;
// Step 4 opens its story intro with a kind of its own.
inline constexpr int kStep4Intro = 11;
} // namespace nextWait

// ArrowMove's modes: the pointing hand sways sideways, bobs up and down, or holds still (any
// other mode).
enum class HandMode : int { kStill = 0, kSways = 1, kBobs = 2 };

// Where the four cooking steps differ in their shared frame. One row per step (FrameSetup::of).
struct FrameSetup {
    static constexpr int kMenuZOrder = 15;
    // Step 4 keeps its menu bar one below the other steps'.
    static constexpr int kStep4MenuZOrder = 14;

    // A Next_Wait kind that opens a game pop-up of this variant (AlertIndexEx).
    struct PopUpKind {
        int kind = 0;
        int alertIndexEx = 0;
    };

    int step = 0;
    // Steps 1 and 3 show the network banner and load the interstitial, and leave AdManage false
    // so the house-ad layer may use the banner area; steps 2 and 4 hide it and set AdManage.
    bool showsBanner = false;
    int menuZOrder = kMenuZOrder;
    // Design point of the next button.
    engine::Vec2 nextPlace;
    // Step 4's next button works from the start; the others wait for the step's work (or isDebug).
    bool nextShownAtStart = false;
    // Step 4 has a replay button where the others have more games.
    bool hasReplay = false;
    // Step 4 opens the drop-down downwards, the others to the right.
    bool dropsDown = false;
    // Step 1 stops the next button's pulse before pressing it.
    bool nextStopsPulse = false;
    // What the next button opens through Next_Wait; kNone: the step has its own next button.
    int nextWaitKind = nextWait::kNone;
    const char* guardedSound = "";
    double guardDelay = 0;
    void (*home)() = nullptr;
    // Where kRingNextStep (the step-finished pop-up's "go on") leads; null: nowhere.
    void (*nextStep)() = nullptr;
    std::array<PopUpKind, 3> popUpKinds{};
    // A Next_Wait kind that goes to nextStep at once; kNone: none.
    int leaveKind = nextWait::kNone;
    // The Next_Wait kind of the story intro that opens the step.
    int introKind = nextWait::kStoryIntro;
    // The design line that uniform positions keep their distance from; 0: the step has none.
    float designLine = 0;

    // The row of step 1 to 4.
    static const FrameSetup& of(int step);
};

// The frame every cooking step carries around its own content: the drop-down menu bar (menu,
// sound, home), more games or replay, the next button, the sound toggle and its start-up check,
// the back key, the per-frame check of the pop-up result, touch switching, the pointing hand, the
// praise voice and the guarded sound. A step derives from it, fills in the hooks of build() and
// is made by makeStepScene<Step>().
class SceneFrame : public engine::Layer {
public:
    explicit SceneFrame(int step);

    // Builds the step in the one order every step follows: the frame's set-up (touch listener,
    // banner, AdManage, house ads, scale factors), addBackground, addMenuItem, addSprites,
    // SoundChecking, start, then checkSchedule every frame and the back key.
    void build();

    void addMenuItem();
    // Music and the sound button's picture from the persisted "isSound".
    void SoundChecking();

    void onMenu(engine::MenuItemImage* sender);
    void onSound(engine::MenuItemImage* sender);
    void onHome(engine::MenuItemImage* sender);
    void onMoreGame(engine::MenuItemImage* sender);
    // Steps 1 to 3: opens what the row's nextWaitKind names. Step 4 replaces it.
    virtual void onNextLevel(engine::MenuItemImage* sender);
    void onReplay(engine::MenuItemImage* sender);
    // The end of the menu button's pulse.
    void enableMenu();

    // The touch listener and the whole menu together; steps with more controls add theirs.
    virtual void TouchStatus(bool on);
    // Every frame: kRingClosed switches touch back on, kRingNextStep leads to the next step.
    virtual void checkSchedule();
    // The back key: the exit question, only while the menu is usable.
    void onKeyReleased(engine::KeyCode key);
    // The pop-ups and ways out of the row; a step handles its own kinds and passes the rest here.
    virtual void Next_Wait(int kind);

    // The pointing hand at `position`, turned by `angle` degrees, moving as `mode` says.
    void ArrowMove(engine::Sprite* sprite, engine::Vec2 position, float angle, HandMode mode);
    // The same with the mode's number (1 sways, 2 bobs, any other holds still).
    void ArrowMove(engine::Sprite* sprite, engine::Vec2 position, float angle, int mode) {
        ArrowMove(sprite, position, angle, static_cast<HandMode>(mode));
    }
    // One of the nine praise voices at random.
    void onFeedBackSound();
    // soapSound's kinds: the guard alone, or the guard and the step's sound.
    static constexpr int kGuardOnly = 0;
    static constexpr int kGuardAndSound = 1;
    // Starts the guard (and with kGuardAndSound the step's sound); callers play only while
    // soundVar is false.
    void soapSound(int kind);
    void changeSoundVarValue();

    const FrameSetup& setup;
    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    DesignSpace design;
    float scaleX = 1, scaleY = 1, scaleMin = 1, scaleAverage = 1;
    // Uniform positions' lift: (scaleY - scaleMin) times the row's designLine.
    float offsetY = 0;

    engine::Menu* menu = nullptr;
    engine::MenuItemImage* menuButton = nullptr;
    engine::MenuItemImage* soundButton = nullptr;
    engine::MenuItemImage* homeButton = nullptr;
    engine::MenuItemImage* moreGameButton = nullptr;
    engine::MenuItemImage* nextButton = nullptr;
    engine::MenuItemImage* replayButton = nullptr;
    // True while the drop-down is open.
    bool isMenuOpen = false;
    // True while the guarded sound may not start again.
    bool soundVar = false;
    std::shared_ptr<engine::TouchAllAtOnceListener> touchListener;
    std::shared_ptr<engine::KeyListener> keyListener;

protected:
    // The hooks of build(), in its order.
    virtual void addBackground() {}
    virtual void addSprites() {}
    // The step's start: by default touch off and the story intro over the step.
    virtual void start();

    // The step's own resumption when a pop-up has closed with kRingClosed.
    virtual void onPopUpClosed() {}
    virtual void onTouchesBegan(const std::vector<engine::Touch*>&) {}
    virtual void onTouchesMoved(const std::vector<engine::Touch*>&) {}
    virtual void onTouchesEnded(const std::vector<engine::Touch*>&) {}

    // A design point on this screen, stretched with it.
    engine::Vec2 screen(float x, float y) const { return design.screen(x, y); }
    engine::Vec2 screen(engine::Vec2 p) const { return design.screen(p); }
    // A design point kept in proportion with the step's objects around its design line.
    engine::Vec2 uniform(float x, float y) const { return design.uniform(x, y); }
    engine::Vec2 uniform(engine::Vec2 p) const { return design.uniform(p); }

private:
    void setUpFrame();
    void startFrame();
    engine::MenuItemImage* addButton(const char* picture, void (SceneFrame::*handler)(engine::MenuItemImage*),
                                     engine::Vec2 place);
};

// A cooking step's scene: one scene holding the step's layer, built.
template <class Step>
std::shared_ptr<engine::Scene> makeStepScene() {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<Step>();
    scene->addChild(layer);
    layer->build();
    return scene;
}
