#pragma once

#include "engine/core/Action.h"
#include "engine/core/Scene.h"
#include "game/cooking/DraggableTool.h"
#include "game/frame/SceneFrame.h"

#include <array>
#include <memory>

namespace engine {
class GridNode;
class ParticleSystem;
class Sprite;
} // namespace engine

// Cooking step 2, the dough: flour is sprinkled on the table, the bowl tips the dough out, the
// child rolls it flat in fourteen steps with the rolling pin while the sheet ripples, and cuts
// four donuts out of it with the mold. Split by concern: layout (Donut_Level2.cpp), the timed
// tasks and their cues (Tasks), rolling (Rolling) and cutting (Cutting).
class Donut_Level2 : public SceneFrame {
public:
    // What selectedTool holds.
    static constexpr int kNoTool = -1;
    static constexpr int kToolDone = 0;
    static constexpr int kRoller = 1;
    static constexpr int kCutter = 2;
    // What taskNumber holds: which tool may be picked up.
    static constexpr int kRollerTurn = 0;
    static constexpr int kCutterTurn = 1;
    // DelayTask numbers.
    static constexpr int kFlourTask = 1;
    static constexpr int kDoughTask = 2;
    static constexpr int kCuttingTask = 3;
    static constexpr int kShapesOutTask = 4;
    static constexpr int kMarkCutTask = 5;
    static constexpr int kFinishTask = 15;
    // DelaySound ids.
    static constexpr int kCutSound = 1;
    static constexpr int kWhooshSound = 3;
    static constexpr int kFlourSound = 4;
    // DelayParticle types.
    static constexpr int kStarsBurst = 1;
    static constexpr int kFireworkBurst = 2;
    static constexpr int kFinishBurst = 5;
    // Accepted rolling steps that roll the dough flat.
    static constexpr int kRollSteps = 14;
    static constexpr int kShapes = 4;
    // The tag of the ripple on doughGrid.
    static constexpr int kRippleTag = 20;

    static std::shared_ptr<engine::Scene> createScene();
    Donut_Level2();

    void changeTaskNumber(int n) { taskNumber = n; }
    void DelayTask(int n);
    void DelaySound(int id);
    void DelayParticle(int type, engine::Node* node, engine::Vec2 position);

    // The tasks DelayTask starts, by their numbers above.
    void flourTask();
    void doughTask();
    void cuttingTask();
    void shapesOutTask();
    void markCutTask();
    void finishTask();

    bool isStarted = false;
    int selectedTool = kNoTool;
    int taskNumber = kRollerTurn;
    int rollCount = 0;
    int cutCount = 0;
    int cutIndex = 0;
    // The ripple running on doughGrid, if any. Each rolling step starts a fresh one in place of
    // the one before, which it would draw over anyway.
    engine::Action* waveEffect() const;

    engine::Sprite* bg = nullptr;
    engine::ParticleSystem* backDust = nullptr;
    // Hidden: where the roller rolls the dough, and the point under the finger that must reach it.
    engine::Sprite* doughArea = nullptr;
    engine::Sprite* toolProbe = nullptr;
    engine::Sprite* handHint = nullptr;
    engine::Sprite* tableFloor = nullptr;
    engine::Sprite* bowlBack = nullptr;
    engine::Sprite* bowlFront = nullptr;
    engine::Sprite* bowlDough = nullptr;
    engine::GridNode* doughGrid = nullptr;
    engine::Sprite* dough = nullptr;
    engine::Sprite* flourSpoon = nullptr;
    engine::Sprite* flourSpoonFill = nullptr;
    engine::ParticleSystem* flourParticle = nullptr;
    engine::Sprite* roller = nullptr;
    // The shapes shown on the dough; the smaller hidden areas the mold must reach to cut them,
    // tagged 0 until cut and 1 after.
    std::array<engine::Sprite*, kShapes> cutMarks{};
    std::array<engine::Sprite*, kShapes> cutAreas{};
    engine::Sprite* cutter = nullptr;

protected:
    void addBackground() override;
    void addSprites() override;
    void onPopUpClosed() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

private:
    // The two tools and the probe under the finger, which is what must reach the dough or a shape.
    DraggableTool rollerTool, cutterTool, probe;

    engine::Sprite* addSprite(const char* picture, engine::Vec2 design, float scale, int zOrder = 0);

    void pointAtRoller();
    void pointAtCutter();
    void pickUp(int tool);
    void roll(engine::Vec2 point);
    void rollingStep();
    void rollingDone();
    void returnRoller();
    void cut(engine::Vec2 point);
    void cutShape(int i);
    void returnCutter();
};
