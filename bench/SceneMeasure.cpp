#include "bench/SceneMeasure.h"

#include "bench/CallCounting.h"
#include "bench/Clock.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/system/Random.h"
#include "game/app/AppDelegate.h"
#include "game/app/Globals.h"
#include "game/launch/Launch.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>

namespace scene_measure {

using namespace engine;
using namespace call_counting;
using quiet_platform::QuietAudio;
using quiet_platform::QuietHost;
using scene_moments::kStep;
using scene_moments::runFor;
using scene_moments::SceneCase;

namespace {

// Rounds of the fill floor's frames before each scene's.
constexpr int kFloorRounds = 4;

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

// Ends what launch() began, leaving no texture or listener of it for the next.
void shutDown(std::unique_ptr<AppDelegate>& app) {
    Director::get().reset();
    EventDispatcher::get().removeAllListeners();
    for (auto& t : webTexture)
        t.reset();
    app.reset();
    setAudioEngine(std::make_unique<QuietAudio>());
}

} // namespace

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
    shutDown(app);
    return r;
}

// Each screen's build from the screen before it, as play reaches it. The best of a few fresh
// runs of each figure, as the machine's load moves them.
std::vector<picture_bench::BuildCost> measureBuilds(platform::HeadlessGl& gl, const std::string& only) {
    constexpr int kRuns = 3;
    // A process's first builds pay for fresh memory (the allocator's first pages, faulted in) and
    // the GL driver's first compiles; left out, so that one screen alone measures as in the full run.
    constexpr int kWarmUpRuns = 2;
    int warmUps = kWarmUpRuns;
    Director& director = Director::get();
    std::vector<picture_bench::BuildCost> best;
    for (const picture_bench::ScreenBuild& screen : picture_bench::screenBuilds()) {
        picture_bench::BuildCost kept;
        if (!only.empty() && !only.starts_with(screen.name)) {
            best.push_back(kept);
            continue;
        }
        for (int run = -warmUps; run < kRuns; ++run) {
            director.setDrawingEnabled(false);
            auto app = launch();
            gl.bindScreen();
            if (screen.reachBefore()) {
                const picture_bench::BuildCost cost = picture_bench::timeBuild(screen);
                const bool counted = run >= 0 && cost.reached;
                if (counted && (!kept.reached || cost.buildMs < kept.buildMs))
                    kept.buildMs = cost.buildMs, kept.buildCpuMs = cost.buildCpuMs,
                    kept.pictures = cost.pictures;
                if (counted && (!kept.reached || cost.decodeMs < kept.decodeMs))
                    kept.decodeMs = cost.decodeMs;
                kept.reached = kept.reached || counted;
            }
            shutDown(app);
        }
        warmUps = 0;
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
    shutDown(app);
    return cost;
}

void printTable(const std::vector<Result>& results, const Options& options, double loadAtStart) {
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
}

} // namespace scene_measure
