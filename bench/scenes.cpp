// Frame cost of every screen of the game, drawn headless: each scene is reached through the
// game's own start (the application object, the title screen, the navigation) at fixed 1/60 s
// steps without drawing, then drawn for a number of frames. The more-games list is measured a
// second time while a finger scrolls it, and a label whose text changes every frame stands in
// for the scores and countdowns to come. Prints, per scene, the main thread's CPU time per frame
// (mean and 95th percentile), the frame's time until the GL has drawn it against its fill floor
// (measured just before the scene's frames, as the machine's load moves; bench/FillFloor.h: the screen's
// clear, the pixels the frame drew at the fill rates, every render target's clear), the pixels drawn and
// their overdraw, draw calls (per frame, and in the busiest frame) and the pictures drawn per frame, the
// texture bytes alive once the scene's navigations are done (pages and pictures of their own) and the
// pages among them, and heap allocations per frame on the main thread: calls of the global operator new,
// and of malloc from anyone (the GL driver included).
//
//   scenes [--size WxH] [--frames F] [--scene NAME] [--shots DIR] [--where | --where-malloc]
//
// --where lists the call stacks of the operator new calls in the measured frames, most frequent
// first, so a steady allocation can be traced to its line; --where-malloc those of malloc.
// --shots DIR saves each scene's last frame there, to see that it is the screen meant.

#include "bench/BenchArgs.h"
#include "bench/Clock.h"
#include "bench/FillFloor.h"
#include "bench/FryingBench.h"
#include "bench/PictureBench.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicState.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Listeners.h"
#include "engine/nodes/GridNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "game/ads/MyAds.h"
#include "game/app/AppDelegate.h"
#include "game/app/Globals.h"
#include "game/app/Host.h"
#include "game/app/ScreenManager.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "game/frame/SceneFrame.h"
#include "game/launch/Launch.h"
#include "game/popups/RingAlertExtra.h"
#include "game/promo/RingAlert_MoreGame.h"
#include "game/screens/LastScreen.h"
#include "platform/headless/HeadlessGl.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <numeric>
#include <string>
#include <vector>

// Allocation counting. Only the main thread's calls count, and only while `counting` is on.
namespace {

thread_local bool counting = false;
thread_local bool inHook = false;
thread_local long newCalls = 0;
thread_local long mallocCalls = 0;

// --where: the stacks of operator new calls, kept in fixed storage (the hook must not allocate).
constexpr int kDepth = 16;
constexpr int kMaxStacks = 512;
struct Stack {
    std::array<void*, kDepth> frames{};
    int depth = 0;
    long count = 0;
};
bool tracing = false;
bool tracingMalloc = false;
Stack stacks[kMaxStacks];
int stackCount = 0;

void traceStack() {
    if (!tracing || inHook)
        return;
    inHook = true;
    void* frames[kDepth + 2];
    int depth = backtrace(frames, kDepth + 2) - 2;
    if (depth > 0) {
        Stack* found = nullptr;
        for (int i = 0; i < stackCount && !found; ++i)
            if (stacks[i].depth == depth &&
                std::equal(frames + 2, frames + 2 + depth, stacks[i].frames.begin()))
                found = &stacks[i];
        if (!found && stackCount < kMaxStacks) {
            found = &stacks[stackCount++];
            std::copy(frames + 2, frames + 2 + depth, found->frames.begin());
            found->depth = depth;
        }
        if (found)
            ++found->count;
    }
    inHook = false;
}

void* countedNew(std::size_t size) {
    if (counting) {
        ++newCalls;
        if (!tracingMalloc)
            traceStack();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedNew(std::size_t size, std::align_val_t align) {
    if (counting) {
        ++newCalls;
        if (!tracingMalloc)
            traceStack();
    }
    void* p = nullptr;
    if (posix_memalign(&p, std::max(sizeof(void*), static_cast<std::size_t>(align)), size ? size : 1) != 0)
        throw std::bad_alloc();
    return p;
}

} // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    if (counting) {
        ++mallocCalls;
        if (tracingMalloc)
            traceStack();
    }
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    if (counting)
        ++mallocCalls;
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    if (counting)
        ++mallocCalls;
    return __libc_realloc(p, size);
}
void* memalign(std::size_t align, std::size_t size) {
    if (counting)
        ++mallocCalls;
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    return memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    void* p = memalign(align, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
}

// Pictures drawn in a frame: the distinct textures bound while counting. Draw calls can come
// down to this number through batching alone; below it only atlases go.
namespace {
constexpr int kMaxPictures = 1024;
GLuint picturesBound[kMaxPictures];
int pictureCount = 0;
} // namespace

extern "C" void glBindTexture(GLenum target, GLuint texture) {
    using Bind = void (*)(GLenum, GLuint);
    static auto real = reinterpret_cast<Bind>(dlsym(RTLD_NEXT, "glBindTexture"));
    if (counting && texture != 0 && pictureCount < kMaxPictures &&
        std::find(picturesBound, picturesBound + pictureCount, texture) == picturesBound + pictureCount)
        picturesBound[pictureCount++] = texture;
    real(target, texture);
}

// Every draw of the frame, those into render targets (a rubbed snapshot) included: the renderer's
// own count starts again with the screen's list and misses what a touch drew before it.
long drawsMade = 0;
extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    using Draw = void (*)(GLenum, GLsizei, GLenum, const void*);
    static auto real = reinterpret_cast<Draw>(dlsym(RTLD_NEXT, "glDrawElements"));
    if (counting)
        ++drawsMade;
    real(mode, count, type, indices);
}

void* operator new(std::size_t size) {
    return countedNew(size);
}
void* operator new[](std::size_t size) {
    return countedNew(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return countedAlignedNew(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return countedAlignedNew(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

using namespace engine;

constexpr double kStep = 1.0 / 60;
// Drawn before the measured frames: the driver's first compiles and uploads.
constexpr int kWarmUpFrames = 30;
// Rounds of the fill floor's frames before each scene's.
constexpr int kFloorRounds = 4;

// Offline unless told, and says nothing: a host call costs the game nothing of its own.
class QuietHost : public Host {
public:
    void hideAd() override {}
    void showAd() override {}
    void loadAdmob() override {}
    void isAvailAd() override {}
    void loadAdcolony_Reward() override {}
    void setValueForCheckScreen(const std::string&) override {}
    void showMoreApps(const std::string&) override {}
    void loadApp(const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&, const std::string&) override {}
    void SaveImageAndroidJNI() override {}
    void ShareImageJNI() override {}
    bool isConnected() override { return online; }
    // Off but while the promotion service sends the more-games list its icons.
    bool online = false;
};

// Plays nothing and keeps nothing, so the sound calls cost what the game spends on them.
class QuietAudio : public AudioEngine {
public:
    int playEffect(const std::string&, bool, float, float, float) override { return ++lastId_; }
    void stopEffect(int) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float volume) override { volume_ = std::clamp(volume, 0.0f, 1.0f); }
    float effectsVolume() const override { return volume_; }
    void playBackgroundMusic(const std::string&, bool) override { music_.play(); }
    void pauseBackgroundMusic() override { music_.pause(); }
    void resumeBackgroundMusic() override { music_.resume(); }
    void stopBackgroundMusic() override { music_.stop(); }
    bool isBackgroundMusicPlaying() const override { return music_.playing(); }
    bool isBackgroundMusicPaused() const override { return music_.paused(); }
    void setBackgroundMusicVolume(float volume) override { musicVolume_ = std::clamp(volume, 0.0f, 1.0f); }
    float backgroundMusicVolume() const override { return musicVolume_; }
    void end() override { music_.stop(); }

private:
    int lastId_ = 0;
    float volume_ = 1;
    float musicVolume_ = 1;
    MusicState music_;
};

void runFor(double seconds) {
    auto frames = static_cast<long>(seconds / kStep + 0.5);
    for (long i = 0; i < frames; ++i)
        Director::get().step(kStep);
}

SceneFrame* runningStep() {
    Scene* scene = Director::get().runningScene();
    if (!scene)
        return nullptr;
    for (auto& child : scene->children())
        if (auto* frame = dynamic_cast<SceneFrame*>(child.get()))
            return frame;
    return nullptr;
}

// Cooking step `n` from the title screen, as its play button leads there; the story intro has
// come and gone after `seconds`.
bool openStep(int n, double seconds) {
    static constexpr void (*kSteps[])() = {&ScreenManager::onDonut_Level1, &ScreenManager::onDonut_Level2,
                                           &ScreenManager::onDonut_Level3, &ScreenManager::onDonut_Level4};
    runFor(1);
    kSteps[n - 1]();
    runFor(seconds);
    return runningStep() != nullptr;
}

// A game pop-up over step 1 once its intro has gone, as the step opens its own.
bool openPopup(int variant) {
    if (!openStep(1, 9))
        return false;
    SceneFrame* step = runningStep();
    step->TouchStatus(false);
    RingAlertExtra::open(step, variant);
    runFor(1);
    return true;
}

// The more-games list of 16 over step 1, with every icon in memory as after the feed chain.
bool openMoreGames() {
    if (!openStep(1, 9))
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
    runFor(1);
    return true;
}

bool openAds() {
    runFor(1);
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

// The final photo screen as step 4 leaves for it: a photograph of the screen's size saved, then the
// short fade; the frame has spun into place and no poster comes.
// Step 2 while the dough ripples: the roller taken once the dough has come, rolled over the dough
// for six steps and held still there, so the measured frames draw the rippling sheet (the 50 x 30
// tiles of its grid) with no further input.
bool openRolling() {
    constexpr double kDoughArrived = 7;
    constexpr int kSteps = 6;
    if (!openStep(2, 9))
        return false;
    runFor(kDoughArrived);
    auto* step = dynamic_cast<Donut_Level2*>(runningStep());
    if (!step || !step->touchListener->isEnabled())
        return false;
    const float height = Director::get().visibleSize().height;
    auto view = [height](Vec2 world) { return Vec2{world.x, height - world.y}; };
    EventDispatcher::get().queueTouchBegan(0, view(step->roller->position()));
    runFor(1.0 / 60);
    const Vec2 centre = step->doughArea->position();
    const float reach = step->doughArea->boundingBox().size.width / 4;
    for (int frame = 0; step->rollCount < kSteps && frame < 600; ++frame) {
        EventDispatcher::get().queueTouchMoved(0, view(centre + Vec2{frame % 2 ? reach : -reach, 0}));
        runFor(1.0 / 60);
    }
    return step->rollCount == kSteps && step->doughGrid->gridActive();
}

// Step 1 while the sugar pours: the tray taken to the bowl by the dispatcher's touches once it
// has come, then 0.7 s, so the measured frames draw the stream of sugar over the tilted tray
// while the heap in the tray shrinks and the one in the bowl grows.
bool openPour() {
    constexpr double kStreaming = 0.7;
    if (!openStep(1, 9))
        return false;
    auto* step = dynamic_cast<Donut_Level1*>(runningStep());
    if (!step || !step->touchListener->isEnabled() || step->sugarTray->tag() != Donut_Level1::kReady)
        return false;
    const float height = Director::get().visibleSize().height;
    auto view = [height](Vec2 world) { return Vec2{world.x, height - world.y}; };
    EventDispatcher::get().queueTouchBegan(0, view(step->sugarTray->position()));
    runFor(1.0 / 60);
    EventDispatcher::get().queueTouchMoved(0, view(step->dropZone->position()));
    runFor(1.0 / 60);
    EventDispatcher::get().queueTouchEnded(0, view(step->dropZone->position()));
    runFor(kStreaming);
    return step->sugarEmitter->isVisible() && step->sugarTray->tag() == Donut_Level1::kDone;
}

bool openLastScreen() {
    runFor(1);
    if (!picture_bench::saveScreenPhoto())
        return false;
    ScreenManager::onLastScreen();
    runFor(2);
    return true;
}

// Not a screen yet: a label whose text changes every frame, as a score or a countdown does.
bool openScoreLabel() {
    runFor(1);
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
    const float a = degrees * 3.14159265f / 180;
    const Vec2 world = step.donut->convertToWorldSpace(
        {size.width / 2 + kRadius * std::cos(a), size.height / 2 + kRadius * std::sin(a)});
    return {world.x, Director::get().visibleSize().height - world.y};
}

bool openRubbing() {
    if (!openStep(4, 9))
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
        EventDispatcher::get().queueTouchMoved(0, ringInView(*step, 3.0f * static_cast<float>(frame)));
}

struct SceneCase {
    const char* name;
    // From the title screen just launched to the moment measured; false when it did not get there.
    bool (*reach)();
    // Input before each measured frame (and with -1 once before them); null: none.
    void (*input)(int frame) = nullptr;
};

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
    {"Donut_Level1", [] { return openStep(1, 9); }},
    {"Donut_Level1+pour", openPour},
    {"Donut_Level2", [] { return openStep(2, 9); }},
    {"Donut_Level2+ripple", openRolling},
    {"Donut_Level3", [] { return openStep(3, 9); }},
    {"Donut_Level3+6frying", frying_bench::openSixFrying},
    {"Donut_Level4", [] { return openStep(4, 9); }},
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

struct Options {
    int width = 1080;
    int height = 1920;
    int frames = 300;
    std::string scene;
    bool where = false;
    // Where each scene's last measured frame is saved as <scene>.png; empty: nowhere.
    std::string shots;
};

bool known(const std::string& name) {
    return std::any_of(std::begin(kScenes), std::end(kScenes), [&](auto& s) { return name == s.name; });
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--where" || arg == "--where-malloc") {
            options.where = true;
            tracingMalloc = arg == "--where-malloc";
        } else if (arg == "--shots" && value) {
            options.shots = value;
            ++i;
        } else if (arg == "--frames" && value && positive(value, options.frames)) {
            ++i;
        } else if (arg == "--scene" && value && known(value)) {
            options.scene = value;
            ++i;
        } else if (arg == "--size" && value && parseSize(value, options.width, options.height)) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

struct Result {
    std::string name;
    bool reached = false;
    double cpuMean = 0, cpuP95 = 0, frameMean = 0;
    double drawCalls = 0, pictures = 0, news = 0, mallocs = 0, logLines = 0;
    // Per frame: pixels drawn (into render targets too), and the least the frame could cost.
    double pixels = 0, overdraw = 0, floorMs = 0;
    fill_floor::Floor floor;
    long busiestDraws = 0;
    // Once the scene is reached, its navigations done: every picture alive, and the pages among them.
    size_t textureBytes = 0;
    size_t pages = 0;
};

// What the frames between two counts drew, each: pixels, overdraw and floor.
void addFill(Result& r, const Renderer::FillStats& a, const Renderer::FillStats& b,
             const fill_floor::Floor& floor, int frames) {
    const double blended = (b.blendedPixels - a.blendedPixels) / frames;
    const double opaque = (b.opaquePixels - a.opaquePixels) / frames;
    r.pixels = blended + opaque;
    r.overdraw = r.pixels / (static_cast<double>(floor.width) * floor.height);
    r.floorMs =
        fill_floor::floorMs(floor, blended, opaque, (b.targetClearedPixels - a.targetClearedPixels) / frames);
}

// A fresh game up to its title screen, as the platform starts it.
std::unique_ptr<AppDelegate> launch() {
    Director::get().reset();
    EventDispatcher::get().removeAllListeners();
    TextureCache::get().removeAllTextures();
    resetGlobals();
    seedRandom(1);
    auto app = appInit();
    app->applicationDidFinishLaunching();
    return app;
}

Result measure(const SceneCase& c, const Options& o, platform::HeadlessGl& gl, Renderer& renderer,
               const long& logLines) {
    Result r;
    r.name = c.name;
    Director& director = Director::get();
    director.setDrawingEnabled(false);
    auto app = launch();
    r.reached = c.reach();
    r.textureBytes = TextureCache::get().bytesAlive();
    r.pages = TextureCache::get().atlas().pageCount();
    if (r.reached) {
        director.setDrawingEnabled(true);
        gl.bindScreen();
        if (c.input)
            c.input(-1);
        for (int i = 0; i < kWarmUpFrames; ++i) {
            if (c.input)
                c.input(i);
            director.step(kStep);
            glFinish();
        }
        std::vector<double> cpu;
        cpu.reserve(o.frames);
        long draws = 0, pictures = 0;
        double frameTotal = 0;
        newCalls = mallocCalls = 0;
        const long logsBefore = logLines;
        tracing = o.where;
        r.floor = fill_floor::measure(o.width, o.height, kFloorRounds);
        gl.bindScreen();
        const Renderer::FillStats fillBefore = renderer.fillStats();
        for (int i = 0; i < o.frames; ++i) {
            double wall = wallSeconds(), start = threadSeconds();
            if (c.input)
                c.input(kWarmUpFrames + i);
            pictureCount = 0;
            drawsMade = 0;
            counting = true;
            director.step(kStep);
            counting = false;
            cpu.push_back(threadSeconds() - start);
            glFinish();
            frameTotal += wallSeconds() - wall;
            draws += drawsMade;
            r.busiestDraws = std::max(r.busiestDraws, drawsMade);
            pictures += pictureCount;
        }
        tracing = false;
        addFill(r, fillBefore, renderer.fillStats(), r.floor, o.frames);
        if (c.input) {
            EventDispatcher::get().queueTouchEnded(0, {0, 0});
            director.step(kStep);
        }
        if (!o.shots.empty()) {
            std::filesystem::create_directories(o.shots);
            const std::string path = o.shots + "/" + c.name + ".png";
            if (!renderer.readScreen().save(path, ImageFormat::Png))
                std::fprintf(stderr, "could not write %s\n", path.c_str());
        }
        std::vector<double> sorted = cpu;
        std::sort(sorted.begin(), sorted.end());
        const double n = o.frames;
        r.cpuMean = 1000 * std::accumulate(cpu.begin(), cpu.end(), 0.0) / n;
        r.cpuP95 = 1000 * sorted[std::min(sorted.size() - 1, static_cast<size_t>(0.95 * n))];
        r.frameMean = 1000 * frameTotal / n;
        r.drawCalls = static_cast<double>(draws) / n;
        r.pictures = static_cast<double>(pictures) / n;
        r.news = static_cast<double>(newCalls) / n;
        r.mallocs = static_cast<double>(mallocCalls) / n;
        r.logLines = static_cast<double>(logLines - logsBefore) / n;
    }
    director.reset();
    EventDispatcher::get().removeAllListeners();
    for (auto& t : webTexture)
        t.reset();
    app.reset();
    setAudioEngine(std::make_unique<QuietAudio>());
    return r;
}

// One line per frame of each stack: "function at file:line", through addr2line.
void printStacks(long frames) {
    std::sort(stacks, stacks + stackCount, [](const Stack& a, const Stack& b) { return a.count > b.count; });
    for (int s = 0; s < std::min(stackCount, 15); ++s) {
        std::printf("\n%.2f %s calls per frame from:\n", static_cast<double>(stacks[s].count) / frames,
                    tracingMalloc ? "malloc" : "operator new");
        for (int f = 0; f < stacks[s].depth; ++f) {
            Dl_info info{};
            void* at = static_cast<char*>(stacks[s].frames[f]) - 1;
            if (!dladdr(at, &info) || !info.dli_fname) {
                std::printf("    %p\n", at);
                continue;
            }
            char command[1024];
            std::snprintf(
                command, sizeof command, "addr2line -C -f -p -e '%s' %#lx", info.dli_fname,
                static_cast<unsigned long>(static_cast<char*>(at) - static_cast<char*>(info.dli_fbase)));
            char line[1024] = {};
            FILE* pipe = popen(command, "r");
            if (pipe && std::fgets(line, sizeof line, pipe))
                std::printf("    %s", line);
            else
                std::printf("    %s+%p\n", info.dli_fname, at);
            if (pipe)
                pclose(pipe);
        }
    }
}

// Each screen's build from the screen before it, as play reaches it. The best of a few fresh
// runs of each figure, as the machine's load moves them.
std::vector<picture_bench::BuildCost> measureBuilds(platform::HeadlessGl& gl, const std::string& only) {
    constexpr int kRuns = 3;
    Director& director = Director::get();
    std::vector<picture_bench::BuildCost> best;
    for (const picture_bench::ScreenBuild& screen : picture_bench::screenBuilds()) {
        picture_bench::BuildCost kept;
        if (!only.empty() && !only.starts_with(screen.name)) {
            best.push_back(kept);
            continue;
        }
        for (int run = 0; run < kRuns; ++run) {
            director.setDrawingEnabled(false);
            auto app = launch();
            gl.bindScreen();
            if (screen.reachBefore()) {
                const picture_bench::BuildCost cost = picture_bench::timeBuild(screen);
                if (cost.reached && (!kept.reached || cost.buildMs < kept.buildMs))
                    kept.buildMs = cost.buildMs, kept.buildCpuMs = cost.buildCpuMs,
                    kept.pictures = cost.pictures;
                if (cost.reached && (!kept.reached || cost.decodeMs < kept.decodeMs))
                    kept.decodeMs = cost.decodeMs;
                kept.reached = kept.reached || cost.reached;
            }
            director.reset();
            EventDispatcher::get().removeAllListeners();
            app.reset();
            setAudioEngine(std::make_unique<QuietAudio>());
        }
        best.push_back(kept);
    }
    return best;
}

// The title screen past its loading overlay, then the more-games list over it taking its
// sixteen icons from the promotion service.
picture_bench::ArrivalCost measureIconArrivals(platform::HeadlessGl& gl, QuietHost& host) {
    constexpr double kPastLoading = 11;
    Director& director = Director::get();
    director.setDrawingEnabled(false);
    auto app = launch();
    gl.bindScreen();
    runFor(kPastLoading);
    host.online = true;
    const picture_bench::ArrivalCost cost = picture_bench::timeIconArrivals();
    host.online = false;
    director.reset();
    EventDispatcher::get().removeAllListeners();
    for (auto& t : webTexture)
        t.reset();
    app.reset();
    setAudioEngine(std::make_unique<QuietAudio>());
    return cost;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--size WxH] [--frames F] [--scene NAME] [--shots DIR] [--where | "
                     "--where-malloc]\nscenes:",
                     argv[0]);
        for (auto& s : kScenes)
            std::fprintf(stderr, " %s", s.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    setLogToStderr(false);
    long logLines = 0;
    addLogSink([&logLines](const std::string&, const std::string&) { ++logLines; });

    auto gl = platform::HeadlessGl::create(options.width, options.height);
    if (!gl) {
        std::fprintf(stderr, "no headless GL context\n");
        return 1;
    }
    gl->makeCurrent();
    gl->bindScreen();

    namespace fs = std::filesystem;
    char pattern[] = "/tmp/dk-scenes-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::string folder = std::string(pattern) + "/";
    Files::get().setWritablePath(folder);
    Files::get().addSearchPath(DK_PACK_DIR);
    Settings::get().open(folder + "settings.db");
    auto quietHost = std::make_unique<QuietHost>();
    QuietHost& host = *quietHost;
    setHost(std::move(quietHost));
    setAudioEngine(std::make_unique<QuietAudio>());

    Director& director = Director::get();
    director.setView(std::make_unique<View>(
        "Donut Kitchen", Size(static_cast<float>(options.width), static_cast<float>(options.height))));
    std::vector<Result> results;
    const double loadAtStart = fill_floor::loadAverage();
    std::vector<picture_bench::BuildCost> builds;
    picture_bench::ArrivalCost arrivals;
    {
        Renderer renderer;
        if (!renderer.valid()) {
            std::fprintf(stderr, "the renderer's shaders did not build\n");
            return 1;
        }
        renderer.setViewport(options.width, options.height);
        director.setSceneDrawer(&renderer);
        EventDispatcher::get();
        for (const SceneCase& c : kScenes)
            if (options.scene.empty() || options.scene == c.name)
                results.push_back(measure(c, options, *gl, renderer, logLines));
        builds = measureBuilds(*gl, options.scene);
        if (options.scene.empty() || options.scene.starts_with("RingAlert_MoreGame"))
            arrivals = measureIconArrivals(*gl, host);
        director.reset();
        EventDispatcher::get().removeAllListeners();
        TextureCache::get().removeAllTextures();
        director.setSceneDrawer(nullptr);
    }
    director.setView(nullptr);
    setHost(nullptr);
    Settings::get().close();
    std::error_code ec;
    fs::remove_all(folder, ec);

    std::printf("%dx%d, %d frames of 1/60 s per scene after %d unmeasured; allocations on the main thread; "
                "load %.2f at the start, %.2f at the end\n\n",
                options.width, options.height, options.frames, kWarmUpFrames, loadAtStart,
                fill_floor::loadAverage());
    std::printf(
        "| Scene | CPU ms mean | CPU ms p95 | Frame ms (GL done) | Floor ms | Frame / floor | Mpx drawn | "
        "Overdraw | Floor: clear ms, blended and opaque Mpx/s, load | Draw calls | Busiest frame's calls | "
        "Pictures | Texture MB alive | Pages | new / frame | "
        "malloc / frame | Log lines / frame |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    constexpr double kMegabyte = 1024.0 * 1024.0;
    for (const Result& r : results) {
        if (!r.reached) {
            std::printf("| %s | did not get there | | | | | | | | | | | | | | | |\n", r.name.c_str());
            continue;
        }
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f, %.0f, %.0f, %.1f | %.1f | "
                    "%ld | %.1f | "
                    "%.1f | %zu | %.2f | %.2f | %.2f |\n",
                    r.name.c_str(), r.cpuMean, r.cpuP95, r.frameMean, r.floorMs, r.frameMean / r.floorMs,
                    r.pixels / 1e6, r.overdraw, r.floor.clearMs, r.floor.blendedMpxPerSecond,
                    r.floor.opaqueMpxPerSecond, r.floor.load, r.drawCalls, r.busiestDraws, r.pictures,
                    static_cast<double>(r.textureBytes) / kMegabyte, r.pages, r.news, r.mallocs, r.logLines);
    }
    picture_bench::printBuilds(builds);
    picture_bench::printArrivals(arrivals);
    if (options.where)
        printStacks(options.frames * static_cast<long>(results.size()));
    return 0;
}
