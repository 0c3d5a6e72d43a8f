// Frame cost of every screen of the game, drawn headless: each scene is reached through the
// game's own start (the application object, the title screen, the navigation) at fixed 1/60 s
// steps without drawing, then drawn for a number of frames. The more-games list is measured a
// second time while a finger scrolls it, and a label whose text changes every frame stands in
// for the scores and countdowns to come. Prints, per scene, the main thread's CPU time per frame
// (mean and 95th percentile), the frame's time until the GL has drawn it against its fill floor
// (bench/FillFloor.h: each frame is followed by one of the same pixels drawn by a minimal program,
// so that both see the same moment's load; the frames go in rounds, and the ratio is the median of
// the rounds' ratios, printed with their range), the pixels drawn and
// their overdraw, draw calls (per frame, and in the busiest frame) and the pictures drawn per frame, the
// texture bytes alive once the scene's navigations are done (pages and pictures of their own) and the
// pages among them, and heap allocations per frame on the main thread: calls of the global operator new,
// and of malloc from anyone (the GL driver included).
//
//   scenes [--size WxH] [--frames F] [--rounds R] [--scene NAME] [--shots DIR] [--where | --where-malloc]
//
// --where lists the call stacks of the operator new calls in the measured frames, most frequent
// first, so a steady allocation can be traced to its line; --where-malloc those of malloc.
// --shots DIR saves each scene's last frame there, to see that it is the screen meant.
// --rounds R splits each scene's frames into R rounds (5 unless told).

#include "bench/BenchArgs.h"
#include "bench/CallCounting.h"
#include "bench/FillFloor.h"
#include "bench/PictureBench.h"
#include "bench/QuietPlatform.h"
#include "bench/SceneMeasure.h"
#include "bench/SceneMoments.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"
#include "game/app/Host.h"
#include "platform/headless/HeadlessGl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;
using scene_measure::Options;
using scene_measure::Result;
using scene_moments::SceneCase;

bool known(const std::string& name) {
    const auto scenes = scene_moments::sceneCases();
    return std::any_of(scenes.begin(), scenes.end(), [&](auto& s) { return name == s.name; });
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--where" || arg == "--where-malloc") {
            options.where = true;
            call_counting::tracingMalloc = arg == "--where-malloc";
        } else if (arg == "--shots" && value) {
            options.shots = value;
            ++i;
        } else if (arg == "--frames" && value && positive(value, options.frames)) {
            ++i;
        } else if (arg == "--rounds" && value && positive(value, options.rounds)) {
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

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(
            stderr,
            "usage: %s [--size WxH] [--frames F] [--rounds R] [--scene NAME] [--shots DIR] [--where | "
            "--where-malloc]\nscenes:",
            argv[0]);
        for (auto& s : scene_moments::sceneCases())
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
    auto quietHost = std::make_unique<quiet_platform::QuietHost>();
    quiet_platform::QuietHost& host = *quietHost;
    setHost(std::move(quietHost));
    setAudioEngine(std::make_unique<quiet_platform::QuietAudio>());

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
        for (const SceneCase& c : scene_moments::sceneCases())
            if (options.scene.empty() || options.scene == c.name)
                results.push_back(scene_measure::measure(c, options, *gl, renderer, logLines));
        builds = scene_measure::measureBuilds(*gl, options.scene);
        if (options.scene.empty() || options.scene.starts_with("RingAlert_MoreGame"))
            arrivals = scene_measure::measureIconArrivals(*gl, host);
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

    scene_measure::printTable(results, options, loadAtStart);
    picture_bench::printBuilds(builds);
    picture_bench::printArrivals(arrivals);
    if (options.where)
        call_counting::printStacks(options.frames * static_cast<long>(results.size()));
    return 0;
}
