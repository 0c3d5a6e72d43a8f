#include "bench/FryingBench.h"

#include "bench/Clock.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "game/app/Globals.h"
#include "game/app/ScreenManager.h"
#include "game/cooking/step3/Donut_Level3.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The pictures a build reads: every picture file opened while `recording` is on.
namespace {

bool recording = false;
std::vector<std::string> picturesRead;

void notePicture(const char* path) {
    if (!recording || !path)
        return;
    const size_t n = std::strlen(path);
    const bool picture =
        n > 4 && (std::strcmp(path + n - 4, ".png") == 0 || std::strcmp(path + n - 4, ".jpg") == 0);
    if (picture && std::find(picturesRead.begin(), picturesRead.end(), path) == picturesRead.end())
        picturesRead.emplace_back(path);
}

} // namespace

extern "C" FILE* fopen(const char* path, const char* mode) {
    using Open = FILE* (*)(const char*, const char*);
    static auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen"));
    notePicture(path);
    return real(path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
    using Open = FILE* (*)(const char*, const char*);
    static auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen64"));
    notePicture(path);
    return real(path, mode);
}

namespace frying_bench {

using namespace engine;

namespace {

constexpr double kStep = 1.0 / 60;
// The step's story intro has come and gone.
constexpr double kIntroGone = 9.5;
constexpr double kDropEvery = 0.25;
constexpr int kFrying = 6;
constexpr int kMoveFrames = 3;
// The drops, in points times scaleMin from the fryer's middle: two rows of three.
constexpr Vec2 kDropOffsets[kFrying] = {{-120, 55}, {0, 55}, {120, 55}, {-120, -55}, {0, -55}, {120, -55}};

void runFor(double seconds) {
    const auto frames = static_cast<long>(seconds / kStep + 0.5);
    for (long i = 0; i < frames; ++i)
        Director::get().step(kStep);
}

Donut_Level3* runningFryer() {
    Scene* scene = Director::get().runningScene();
    return scene && !scene->children().empty() ? dynamic_cast<Donut_Level3*>(scene->children().front().get())
                                               : nullptr;
}

// The dispatcher takes view points (from the top-left corner).
Vec2 toView(Vec2 world) {
    return {world.x, Director::get().visibleSize().height - world.y};
}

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

} // namespace

bool openSixFrying() {
    runFor(1);
    ScreenManager::onDonut_Level3();
    runFor(kIntroGone);
    Donut_Level3* s = runningFryer();
    if (!s || !s->touchListener->isEnabled())
        return false;
    const Vec2 centre = s->fryer->position();
    for (const Vec2& offset : kDropOffsets) {
        // The first raw donut on the left plate.
        int raw = -1;
        for (int i = 0; i < Donut_Level3::kPoolSize && raw < 0; ++i)
            if (s->stageOf(i) == DonutStage::kRaw && s->donuts[i]->isVisible() &&
                s->donuts[i]->position().x < s->fryerArea->boundingBox().minX())
                raw = i;
        if (raw < 0)
            return false;
        dragInto(*s, raw, centre + offset * s->scaleMin);
        runFor(kDropEvery - (kMoveFrames + 2) * kStep);
    }
    return s->dropCount == kFrying;
}

BuildCost timeStep3Build() {
    BuildCost cost;
    Director& director = Director::get();
    picturesRead.clear();
    recording = true;
    // What step 2's step-finished pop-up leaves as it goes: the next frame's check builds step 3.
    RingIndex = kRingNextStep;
    director.setDrawingEnabled(false);
    double cpu = threadSeconds();
    director.step(kStep);
    cost.buildMs = 1000 * (threadSeconds() - cpu);
    recording = false;
    director.setDrawingEnabled(true);
    const double wall = wallSeconds();
    director.step(kStep);
    glFinish();
    cost.firstFrameMs = 1000 * (wallSeconds() - wall);
    runFor(0.5);
    cost.reached = runningFryer() != nullptr;
    cost.pictures = static_cast<int>(picturesRead.size());
    cpu = threadSeconds();
    for (const std::string& path : picturesRead)
        Image::fromFile(path);
    cost.decodeMs = 1000 * (threadSeconds() - cpu);
    return cost;
}

} // namespace frying_bench
