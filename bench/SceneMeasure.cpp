#include "bench/SceneMeasure.h"

#include "bench/CallCounting.h"
#include "bench/Clock.h"
#include "bench/Median.h"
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

// Alternating rounds of the floor's own frames in the measurement of its rates.
constexpr int kFloorRounds = 2;

// What the measured frames add up to, over every round.
struct Totals {
    std::vector<double> cpu;
    long draws = 0, pictures = 0;
    double pixels = 0;
};

// One round's frames and their floor frames, each's wall time until the GL has drawn it.
struct Round {
    std::vector<double> frameMs, floorMs;
};

// One measured frame of the scene, the `index`th since its warm-up began: its wall time, and
// what it filled.
double frame(const SceneCase& c, int index, Renderer& renderer, Result& r, Totals& totals,
             fill_floor::FramePixels& filled) {
    const Renderer::FillStats before = renderer.fillStats();
    const double wall = wallSeconds(), start = threadSeconds();
    if (c.input)
        c.input(index);
    pictureCount = 0;
    drawsMade = 0;
    counting = true;
    Director::get().step(kStep);
    counting = false;
    totals.cpu.push_back(threadSeconds() - start);
    glFinish();
    const double ms = 1000 * (wallSeconds() - wall);
    const Renderer::FillStats& after = renderer.fillStats();
    filled.screenClears = after.screenClears - before.screenClears;
    filled.blended = after.blendedPixels - before.blendedPixels;
    filled.opaque = after.opaquePixels - before.opaquePixels;
    filled.cleared = after.targetClearedPixels - before.targetClearedPixels;
    totals.pixels += filled.blended + filled.opaque;
    totals.draws += drawsMade;
    r.busiestDraws = std::max(r.busiestDraws, drawsMade);
    totals.pictures += pictureCount;
    return ms;
}

// The rounds' figures: medians of frame, floor and their ratio, and the ratios' range.
void summarise(const std::vector<Round>& rounds, Result& r) {
    std::vector<double> frames, floors, ratios;
    for (const Round& round : rounds) {
        frames.push_back(median(round.frameMs));
        floors.push_back(median(round.floorMs));
        ratios.push_back(frames.back() / floors.back());
    }
    r.frameMs = median(frames);
    r.floorMs = median(floors);
    r.ratio = median(ratios);
    r.ratioLow = *std::min_element(ratios.begin(), ratios.end());
    r.ratioHigh = *std::max_element(ratios.begin(), ratios.end());
}

// The scene's measured frames, each followed by its floor frame: the same pixels drawn by the
// floor's minimal program on the same surface, so that both see the machine's load of the
// same moment. In rounds, whose ratios show how far the load moved them.
void measureRounds(const SceneCase& c, const Options& o, platform::HeadlessGl& gl, Renderer& renderer,
                   Result& r, Totals& totals) {
    fill_floor::Meter meter(o.width, o.height);
    r.floor = meter.measure(kFloorRounds);
    gl.bindScreen();
    const int count = std::min(o.rounds, o.frames);
    std::vector<Round> rounds(static_cast<size_t>(count));
    int done = 0;
    for (int i = 0; i < count; ++i) {
        Round& round = rounds[static_cast<size_t>(i)];
        const int frames = (o.frames - done) / (count - i);
        round.frameMs.reserve(static_cast<size_t>(frames));
        round.floorMs.reserve(static_cast<size_t>(frames));
        for (int f = 0; f < frames; ++f) {
            fill_floor::FramePixels filled;
            round.frameMs.push_back(frame(c, kWarmUpFrames + done + f, renderer, r, totals, filled));
            gl.bindScreen();
            round.floorMs.push_back(meter.replicaMs(filled));
        }
        done += frames;
    }
    summarise(rounds, r);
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

// Ends what launch() began, leaving no texture or listener of it for the next. The globals are
// reset here too, not only at the next launch: the last run's icons would outlive the GL context.
void shutDown(std::unique_ptr<AppDelegate>& app) {
    Director::get().reset();
    EventDispatcher::get().removeAllListeners();
    resetGlobals();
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
        Totals totals;
        totals.cpu.reserve(static_cast<size_t>(o.frames));
        newCalls = mallocCalls = 0;
        const long logsBefore = logLines;
        tracing = o.where;
        measureRounds(c, o, gl, renderer, r, totals);
        tracing = false;
        const double n = o.frames;
        r.pixels = totals.pixels / n;
        r.overdraw = r.pixels / (static_cast<double>(o.width) * o.height);
        // One frame more, unmeasured: the finger lifts, and the screen shows the scene again in
        // place of its last floor frame.
        if (c.input)
            EventDispatcher::get().queueTouchEnded(0, {0, 0});
        director.step(kStep);
        glFinish();
        if (!o.shots.empty()) {
            std::filesystem::create_directories(o.shots);
            const std::string path = o.shots + "/" + c.name + ".png";
            if (!renderer.readScreen().save(path, ImageFormat::Png))
                std::fprintf(stderr, "could not write %s\n", path.c_str());
        }
        std::vector<double>& cpu = totals.cpu;
        std::sort(cpu.begin(), cpu.end());
        r.cpuMean = 1000 * std::accumulate(cpu.begin(), cpu.end(), 0.0) / n;
        r.cpuP95 = 1000 * cpu[std::min(cpu.size() - 1, static_cast<size_t>(0.95 * n))];
        r.drawCalls = static_cast<double>(totals.draws) / n;
        r.pictures = static_cast<double>(totals.pictures) / n;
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
                if (counted && (!kept.reached || cost.buildMs < kept.buildMs)) {
                    kept.buildMs = cost.buildMs;
                    kept.buildCpuMs = cost.buildCpuMs;
                    kept.pictures = cost.pictures;
                }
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
    std::printf("%dx%d, %d frames of 1/60 s per scene after %d unmeasured, each followed by a floor frame of "
                "its pixels, in %d rounds; frame, floor and their ratio are medians over the rounds; "
                "allocations on the main thread; load %.2f at the start, %.2f at the end\n\n",
                options.width, options.height, options.frames, kWarmUpFrames,
                std::min(options.rounds, options.frames), loadAtStart, fill_floor::loadAverage());
    std::printf("| Scene | CPU ms mean | CPU ms p95 | Frame ms (GL done) | Floor ms | Frame / floor |"
                " Rounds' range | Mpx drawn | Overdraw | Floor: clear ms, blended and opaque Mpx/s, load |"
                " Draw calls | Busiest frame's calls | Pictures | Texture MB alive | Pages | new / frame |"
                " malloc / frame | Log lines / frame |\n");
    std::printf(
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    constexpr double kMegabyte = 1024.0 * 1024.0;
    for (const Result& r : results) {
        if (!r.reached) {
            std::printf("| %s | did not get there | | | | | | | | | | | | | | | | |\n", r.name.c_str());
            continue;
        }
        std::printf(
            "| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f-%.2f | %.2f | %.2f | %.2f, %.0f, %.0f, %.1f | "
            "%.1f | %ld | %.1f | %.1f | %zu | %.2f | %.2f | %.2f |\n",
            r.name.c_str(), r.cpuMean, r.cpuP95, r.frameMs, r.floorMs, r.ratio, r.ratioLow, r.ratioHigh,
            r.pixels / 1e6, r.overdraw, r.floor.clearMs, r.floor.blendedMpxPerSecond,
            r.floor.opaqueMpxPerSecond, r.floor.load, r.drawCalls, r.busiestDraws, r.pictures,
            static_cast<double>(r.textureBytes) / kMegabyte, r.pages, r.news, r.mallocs, r.logLines);
    }
}

} // namespace scene_measure
