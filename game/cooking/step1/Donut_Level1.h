#pragma once

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "game/cooking/DraggableTool.h"
#include "game/frame/SceneFrame.h"

#include <array>
#include <memory>
#include <vector>

namespace engine {
class Action;
class GridNode;
class Node;
class ParticleSystem;
class Sprite;
struct Touch;
} // namespace engine

// Cooking step 1, batter: ten tools come in one after the other with the pointing hand; the
// child drags each ingredient to the bowl, where it pours with its animation, and stirs twice
// with the mixer. Split by concern: the layout (Layout.cpp), the tool sequence and its cues
// (ToolSequence.cpp), the touch with the pick, drag and return (Touch.cpp), the pouring
// (Pouring.cpp) and the mixing (Mixing.cpp).
class Donut_Level1 : public SceneFrame {
public:
    // The tools in their order (toolNumber).
    enum Tool : int {
        kSugar = 1,
        kSoda = 2,
        kButter = 3,
        kEggs = 4,
        kWater = 5,
        kFirstMixing = 6,
        kFlour = 7,
        kSalt = 8,
        kMilk = 9,
        kSecondMixing = 10,
    };
    // Tags: the one tool that may be picked now, and a tool that has been used.
    static constexpr int kReady = 10;
    static constexpr int kDone = 9;
    // DelaySound: stop every effect.
    static constexpr int kStopSounds = 99;
    // The bowl frames: the first mixing ends on frame 4, the second on frame 10.
    static constexpr int kFirstMixingEnd = 4;
    static constexpr int kSecondMixingEnd = 10;

    static std::shared_ptr<engine::Scene> createScene();
    Donut_Level1();

    void ToolEntry();
    void HandIndication();
    void ToolTapCommon();
    void changeTexture(int n);
    void ChangeOrder(int n);
    void DelaySound(int n);
    void DelayParticle(int kind, engine::Node* parent, engine::Vec2 position);

    int toolNumber = 0;
    int toolInHand = 0;
    int eggsCracked = 0;
    int mixStep = 0;
    int heldEgg = 0;
    bool isStarted = false;
    // Indexed 1 and 2, as heldEgg counts; 0 is unused.
    std::array<engine::Vec2, 3> eggHome{};
    engine::Vec2 touchWorld;
    engine::Vec2 touchInMilk;

    engine::Sprite* background = nullptr;
    engine::Sprite* bowlBack = nullptr;
    engine::Sprite* bowlFront = nullptr;
    engine::Sprite* sugarTray = nullptr;
    engine::Sprite* eggPlate = nullptr;
    std::array<engine::Sprite*, 3> eggs{};
    engine::Sprite* waterJug = nullptr;
    engine::Sprite* flourBag = nullptr;
    engine::Sprite* saltJar = nullptr;
    engine::Sprite* milkJug = nullptr;
    engine::Sprite* mixer = nullptr;
    engine::Sprite* dropZone = nullptr;
    engine::Sprite* pickHand = nullptr;
    engine::Sprite* bowlHand = nullptr;

    engine::Sprite* bowlSugar = nullptr;
    engine::Sprite* bowlSoda = nullptr;
    engine::Sprite* bowlButter = nullptr;
    std::array<engine::Sprite*, 3> eggCracks{};
    engine::GridNode* waterGrid = nullptr;
    engine::Sprite* bowlWater = nullptr;
    engine::Sprite* bowlFlour = nullptr;
    engine::Sprite* bowlSalt = nullptr;
    engine::GridNode* milkGrid = nullptr;
    engine::Sprite* bowlMilk = nullptr;

    engine::Sprite* traySugar = nullptr;
    engine::Sprite* trayFront = nullptr;
    engine::ParticleSystem* sugarEmitter = nullptr;
    engine::ParticleSystem* sodaEmitter = nullptr;
    engine::Sprite* plateButter = nullptr;
    engine::ParticleSystem* flourEmitter = nullptr;
    engine::ParticleSystem* saltEmitter = nullptr;
    engine::ParticleSystem* milkEmitter = nullptr;
    // Made when the water is poured.
    engine::ParticleSystem* waterEmitter = nullptr;

protected:
    void addBackground() override;
    void addSprites() override;
    void onPopUpClosed() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

private:
    // Layout.cpp
    void addEggs();
    void addTools();
    void addBowlContents();
    void addContainerInsides();
    void addHands();
    // Touch.cpp
    void readTouch(const std::vector<engine::Touch*>& touches);
    void pickTool();
    void pickEgg();
    // The tool the finger drags now; none for the mixer, or an egg before any was picked.
    DraggableTool* dragged();
    void returnTool();
    // Pouring.cpp
    void pour();
    void pourSugar();
    void pourSoda();
    void pourButter();
    void dropEgg();
    void pourWater();
    void pourFlour();
    void pourSalt();
    void pourMilk();
    // The burst over the bowl (its centre read now), `after` seconds, then the next tool.
    std::unique_ptr<engine::Action> burstThenNext(double after);
    // Mixing.cpp
    void moveMixer();
    void stirTick();
    void applyBowlFrame(int step);
    void endFirstMixing();
    void endSecondMixing();
    void letGoOfMixer();
    engine::GridNode* mixingGrid() const;

    // The draggable containers by tool number (the two mixings have none), and the two eggs.
    std::array<DraggableTool, 11> tools_{};
    std::array<DraggableTool, 3> eggTools_{};
};
