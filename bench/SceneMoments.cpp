#include "bench/SceneMoments.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Listeners.h"
#include "engine/nodes/GridNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "game/ads/MyAds.h"
#include "game/app/Globals.h"
#include "game/app/ScreenManager.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "game/frame/SceneFrame.h"
#include "game/popups/RingAlertExtra.h"
#include "game/promo/RingAlert_MoreGame.h"
#include "game/screens/LastScreen.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace scene_moments {

using namespace engine;

void runFor(double seconds) {
    auto frames = static_cast<long>(seconds / kStep + 0.5);
    for (long i = 0; i < frames; ++i)
        Director::get().step(kStep);
}

namespace {

SceneFrame* runningStep() {
    Scene* scene = Director::get().runningScene();
    if (!scene)
        return nullptr;
    for (auto& child : scene->children())
        if (auto* frame = dynamic_cast<SceneFrame*>(child.get()))
            return frame;
    return nullptr;
}

// The dispatcher takes view points (from the top-left corner).
Vec2 toView(Vec2 world) {
    return {world.x, Director::get().visibleSize().height - world.y};
}

} // namespace

bool openStep(int n, double seconds) {
    static constexpr void (*kSteps[])() = {&ScreenManager::onDonut_Level1, &ScreenManager::onDonut_Level2,
                                           &ScreenManager::onDonut_Level3, &ScreenManager::onDonut_Level4};
    runFor(kTitleSettled);
    kSteps[n - 1]();
    runFor(seconds);
    return runningStep() != nullptr;
}

bool saveScreenPhoto() {
    const Size size = Director::get().visibleSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t p = 0; p < rgba.size(); p += 4) {
        const auto row = static_cast<int>(p / 4 / static_cast<size_t>(w));
        rgba[p] = static_cast<uint8_t>(255 * row / h);
        rgba[p + 1] = 150;
        rgba[p + 2] = 190;
        rgba[p + 3] = 255;
    }
    return Image(w, h, std::move(rgba))
        .save(Files::get().writablePath() + LastScreen::kPictureFile, ImageFormat::Jpeg);
}

namespace {

// A pop-up opened over a step has come in this long after.
constexpr double kPopUpShown = 1;

// A game pop-up over step 1 once its intro has gone, as the step opens its own.
bool openPopup(int variant) {
    if (!openStep(1, kIntroGone))
        return false;
    SceneFrame* step = runningStep();
    step->TouchStatus(false);
    RingAlertExtra::open(step, variant);
    runFor(kPopUpShown);
    return true;
}

// The more-games list of 16 over step 1, with every icon in memory as after the feed chain.
bool openMoreGames() {
    if (!openStep(1, kIntroGone))
        return false;
    constexpr int kGames = 16;
    for (int i = 0; i < kGames; ++i) {
        std::vector<uint8_t> rgba(128 * 128 * 4);
        for (size_t p = 0; p < rgba.size(); p += 4) {
            rgba[p] = static_cast<uint8_t>(40 + 12 * i);
            rgba[p + 1] = static_cast<uint8_t>(200 - 10 * i);
            rgba[p + 2] = 160;
            rgba[p + 3] = 255;
        }
        // As the feed chain keeps them: downloaded bytes through the texture cache.
        const std::vector<uint8_t> png = Image(128, 128, std::move(rgba)).encode(ImageFormat::Png);
        webTexture[i] = TextureCache::get().addImage("https://example.com/icon" + std::to_string(i + 1), png);
        webStrName[i] = "Donut Game " + std::to_string(i + 1);
        webStrMoregameURL[i] = "https://example.com/game" + std::to_string(i + 1);
    }
    CallCount = kGames;
    isLoadedAllImageFromServer = 1;
    SceneFrame* step = runningStep();
    step->TouchStatus(false);
    AlertIndex_MoreGame = RingAlert_MoreGame::kVariant;
    step->addChild(RingAlert_MoreGame::create(), RingAlert_MoreGame::kZOrder, RingAlert_MoreGame::kTag);
    runFor(kPopUpShown);
    return true;
}

bool openAds() {
    runFor(kTitleSettled);
    Director::get().replaceScene(MyAds::createScene());
    runFor(7);
    return true;
}

// The finger scrolling the more-games list: down at the list's middle before the measured
// frames, then a move every frame, up and down by a third of the screen each second.
void dragFrame(int frame) {
    const Size size = Director::get().visibleSize();
    const float x = size.width / 2, middle = size.height / 2;
    if (frame < 0) {
        EventDispatcher::get().queueTouchBegan(0, {x, middle});
        return;
    }
    const float phase = static_cast<float>(frame % 120) / 60.0f;
    const float offset = (phase < 1 ? phase : 2 - phase) - 0.5f;
    EventDispatcher::get().queueTouchMoved(0, {x, middle + offset * size.height / 3});
}

// Step 2 while the dough ripples: the roller taken once the dough has come, rolled over the dough
// for six steps and held still there, so the measured frames draw the rippling sheet (the 50 x 30
// tiles of its grid) with no further input.
bool openRolling() {
    constexpr double kDoughArrived = 7;
    constexpr int kSteps = 6;
    if (!openStep(2, kIntroGone))
        return false;
    runFor(kDoughArrived);
    auto* step = dynamic_cast<Donut_Level2*>(runningStep());
    if (!step || !step->touchListener->isEnabled())
        return false;
    EventDispatcher::get().queueTouchBegan(0, toView(step->roller->position()));
    runFor(kStep);
    const Vec2 centre = step->doughArea->position();
    const float reach = step->doughArea->boundingBox().size.width / 4;
    for (int frame = 0; step->rollCount < kSteps && frame < 600; ++frame) {
        EventDispatcher::get().queueTouchMoved(0, toView(centre + Vec2{frame % 2 ? reach : -reach, 0}));
        runFor(kStep);
    }
    return step->rollCount == kSteps && step->doughGrid->gridActive();
}

// Step 3 past its intro with six donuts dropped into the fryer 0.25 s apart, each with its bar
// and oil, none ready yet: the busiest frames of the step, which builds the most nodes of any
// screen (150 donuts, each with its progress frame, bar and oil).
constexpr double kDropEvery = 0.25;
constexpr int kFrying = 6;
constexpr int kMoveFrames = 3;
// The drops, in points times scaleMin from the fryer's middle: two rows of three.
constexpr Vec2 kDropOffsets[kFrying] = {{-120, 55}, {0, 55}, {120, 55}, {-120, -55}, {0, -55}, {120, -55}};

bool pickable(const Donut_Level3& s, int j) {
    const DonutStage stage = s.stageOf(j);
    return (stage == DonutStage::kRaw || stage == DonutStage::kReady) && s.donuts[j]->isVisible();
}

// A point of donut i's box that no donut before it takes; the middle of its lowest strip.
Vec2 gripOf(const Donut_Level3& s, int i) {
    const Rect box = s.donuts[i]->boundingBox();
    for (float fy = 0.1f; fy < 1; fy += 0.1f) {
        const Vec2 p{box.midX(), box.minY() + fy * box.size.height};
        bool taken = false;
        for (int j = 0; j < i && !taken; ++j)
            taken = pickable(s, j) && s.donuts[j]->boundingBox().containsPoint(p);
        if (!taken)
            return p;
    }
    return {box.midX(), box.midY()};
}

void dragInto(Donut_Level3& s, int i, Vec2 to) {
    auto& events = EventDispatcher::get();
    const Vec2 from = gripOf(s, i);
    events.queueTouchBegan(0, toView(from));
    Director::get().step(kStep);
    for (int k = 1; k <= kMoveFrames; ++k) {
        events.queueTouchMoved(0, toView(from + (to - from) * (static_cast<float>(k) / kMoveFrames)));
        Director::get().step(kStep);
    }
    events.queueTouchEnded(0, toView(to));
    Director::get().step(kStep);
}

// The first raw donut on the left plate; -1: none.
int firstRaw(const Donut_Level3& s) {
    for (int i = 0; i < Donut_Level3::kPoolSize; ++i)
        if (s.stageOf(i) == DonutStage::kRaw && s.donuts[i]->isVisible() &&
            s.donuts[i]->position().x < s.fryerArea->boundingBox().minX())
            return i;
    return -1;
}

bool openSixFrying() {
    // Half a second past kIntroGone: this scene has always been measured from there, and its
    // figures stay comparable with the earlier runs.
    constexpr double kFryingIntroGone = 9.5;
    if (!openStep(3, kFryingIntroGone))
        return false;
    auto* s = dynamic_cast<Donut_Level3*>(runningStep());
    if (!s || !s->touchListener->isEnabled())
        return false;
    const Vec2 centre = s->fryer->position();
    for (const Vec2& offset : kDropOffsets) {
        const int raw = firstRaw(*s);
        if (raw < 0)
            return false;
        dragInto(*s, raw, centre + offset * s->scaleMin);
        runFor(kDropEvery - (kMoveFrames + 2) * kStep);
    }
    return s->dropCount == kFrying;
}

// Step 1 while the sugar pours: the tray taken to the bowl by the dispatcher's touches once it
// has come, then 0.7 s, so the measured frames draw the stream of sugar over the tilted tray
// while the heap in the tray shrinks and the one in the bowl grows.
bool openPour() {
    constexpr double kStreaming = 0.7;
    if (!openStep(1, kIntroGone))
        return false;
    auto* step = dynamic_cast<Donut_Level1*>(runningStep());
    if (!step || !step->touchListener->isEnabled() || step->sugarTray->tag() != Donut_Level1::kReady)
        return false;
    EventDispatcher::get().queueTouchBegan(0, toView(step->sugarTray->position()));
    runFor(kStep);
    EventDispatcher::get().queueTouchMoved(0, toView(step->dropZone->position()));
    runFor(kStep);
    EventDispatcher::get().queueTouchEnded(0, toView(step->dropZone->position()));
    runFor(kStreaming);
    return step->sugarEmitter->isVisible() && step->sugarTray->tag() == Donut_Level1::kDone;
}

// The final photo screen as step 4 leaves for it: a photograph of the screen's size saved, then the
// short fade; the frame has spun into place and no poster comes.
bool openLastScreen() {
    runFor(kTitleSettled);
    if (!saveScreenPhoto())
        return false;
    ScreenManager::onLastScreen();
    runFor(2);
    return true;
}

// Not a screen yet: a label whose text changes every frame, as a score or a countdown does.
bool openScoreLabel() {
    runFor(kTitleSettled);
    auto scene = Scene::create();
    auto* label = scene->addChild(Label::create("Score 0", "Arial_Rounded_MT_Bold.ttf", 40));
    label->setPosition(540, 960);
    auto score = std::make_shared<int>(0);
    label->schedule([label, score](float) { label->setString("Score " + std::to_string(++*score)); }, "score",
                    0);
    Director::get().replaceScene(scene);
    runFor(2);
    return true;
}

// Step 4 with toppings tapped onto the ring and an icing chosen, ready to be rubbed in.
Donut_Level4* runningDecorating() {
    return dynamic_cast<Donut_Level4*>(runningStep());
}

// A point of the donut's ring, `degrees` round it, where the screen reports touches (y down).
Vec2 ringInView(const Donut_Level4& step, float degrees) {
    constexpr float kRadius = 170;
    const Size size = step.donut->contentSize();
    const float a = degrees * std::numbers::pi_v<float> / 180;
    return toView(step.donut->convertToWorldSpace(
        {size.width / 2 + kRadius * std::cos(a), size.height / 2 + kRadius * std::sin(a)}));
}

bool openRubbing() {
    if (!openStep(4, kIntroGone))
        return false;
    Donut_Level4* step = runningDecorating();
    step->btnAction(step->categoryButtons[decorating::kCandy - 1]);
    constexpr int kToppings = 8;
    for (int i = 0; i < kToppings; ++i) {
        EventDispatcher::get().queueTouchBegan(0, ringInView(*step, 45.0f * static_cast<float>(i)));
        EventDispatcher::get().queueTouchEnded(0, ringInView(*step, 45.0f * static_cast<float>(i)));
        runFor(0.2);
    }
    step->btnAction(step->categoryButtons[decorating::kIcing - 1]);
    step->IcingChange(step->thumbnails[1]);
    runFor(0.5);
    return step->toppingPieces.size() == kToppings && step->revealCount == 1;
}

// The finger going round the ring, a move every frame, erasing as it goes.
void rubFrame(int frame) {
    Donut_Level4* step = runningDecorating();
    if (frame < 0)
        EventDispatcher::get().queueTouchBegan(0, ringInView(*step, 0));
    else
        EventDispatcher::get().queueTouchMoved(
            0, ringInView(*step, kRubDegreesPerMove * static_cast<float>(frame)));
}

const SceneCase kScenes[] = {
    {"Splash@3s",
     [] {
         runFor(3);
         return true;
     }},
    {"Splash@14s",
     [] {
         runFor(14);
         return true;
     }},
    {"Donut_Level1", [] { return openStep(1, kIntroGone); }},
    {"Donut_Level1+pour", openPour},
    {"Donut_Level2", [] { return openStep(2, kIntroGone); }},
    {"Donut_Level2+ripple", openRolling},
    {"Donut_Level3", [] { return openStep(3, kIntroGone); }},
    {"Donut_Level3+6frying", openSixFrying},
    {"Donut_Level4", [] { return openStep(4, kIntroGone); }},
    {"Donut_Level4+rub", openRubbing, rubFrame},
    {"RingAlertExtra31", [] { return openStep(1, 1.5); }},
    {"RingAlertExtra32", [] { return openPopup(RingAlertExtra::kStepFinished); }},
    {"RingAlertExtra51", [] { return openPopup(RingAlertExtra::kExit); }},
    {"MyAds", openAds},
    {"RingAlert_MoreGame", openMoreGames},
    {"RingAlert_MoreGame+drag", openMoreGames, dragFrame},
    {"LastScreen", openLastScreen},
    {"ScoreLabel", openScoreLabel},
};

} // namespace

std::span<const SceneCase> sceneCases() {
    return kScenes;
}

} // namespace scene_moments
