/*
 * Times two things: building a screen up to its first drawn frame, and the more-games list filling
 * with icons from a promotion service run in this process. The replaced fopen and fopen64 note the
 * picture files opened while `recording` is on, so timeBuild can decode the same files by
 * themselves for comparison. timeIconArrivals serves the icons from a thread of its own, points
 * promoServiceHost at it and steps frames until they are in. Both drive the shared Director on the
 * calling thread, and the print functions turn their results into text.
 */
#include "bench/PictureBench.h"

#include "bench/Clock.h"
#include "bench/Median.h"
#include "bench/SceneMoments.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/PictureLoader.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/ScreenManager.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "game/promo/RingAlert_MoreGame.h"
#include "game/screens/LastScreen.h"
#include "game/screens/Splash.h"
#include "tools/promo-service/Catalogue.h"
#include "tools/promo-service/HttpServer.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The pictures a build reads: every picture file opened while `recording` is on, on any thread
// (the picture loader's included).
namespace {

// Atomic because the loader's threads test it while the main thread switches it.
std::atomic<bool> recording{false};
// Guards the list while threads add to it; timeBuild clears and reads it without the lock, before
// recording starts and after finishAll has ended the decoding.
std::mutex readMutex;
std::vector<std::string> picturesRead;

void notePicture(const char* path) {
    if (!recording || !path)
        return;
    const size_t n = std::strlen(path);
    const bool picture =
        n > 4 && (std::strcmp(path + n - 4, ".png") == 0 || std::strcmp(path + n - 4, ".jpg") == 0);
    std::lock_guard lock(readMutex);
    // A file opened twice is kept once, so the decoding figure counts it once.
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

// glibc's name for code built with 64-bit file offsets, whose opens would go unnoticed otherwise.
extern "C" FILE* fopen64(const char* path, const char* mode) {
    using Open = FILE* (*)(const char*, const char*);
    static auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen64"));
    notePicture(path);
    return real(path, mode);
}

namespace picture_bench {

using namespace engine;
using scene_moments::kIntroGone;
using scene_moments::kStep;
using scene_moments::kTitleSettled;
using scene_moments::openStep;
using scene_moments::runFor;
using scene_moments::saveScreenPhoto;

namespace {

// The frames of the full list that stand for a normal one, after it has settled.
constexpr int kNormalFrames = 120;
constexpr double kSettle = 1;
// The icons may take this long in all before the figure is given up.
constexpr double kArrivalLimitSeconds = 30;

// A row holds the printed name, a function that brings the program to the point before the build,
// the scene's factory and, for the levels, the step that timeBuild puts in LevelNumber.
// printBuilds pairs results with rows by index, so callers have to keep this order.
const ScreenBuild kBuilds[] = {
    // The title as the program starts it: nothing in the cache yet.
    {"Splash",
     [] {
         TextureCache::get().removeAllTextures();
         return true;
     },
     &Splash::createScene},
    {"Donut_Level1",
     [] {
         runFor(kTitleSettled);
         return true;
     },
     &Donut_Level1::createScene, 1},
    {"Donut_Level2", [] { return openStep(1, kIntroGone); }, &Donut_Level2::createScene, 2},
    {"Donut_Level3", [] { return openStep(2, kIntroGone); }, &Donut_Level3::createScene, 3},
    {"Donut_Level4", [] { return openStep(3, kIntroGone); }, &Donut_Level4::createScene, 4},
    {"LastScreen", [] { return openStep(4, kIntroGone) && saveScreenPhoto(); }, &LastScreen::createScene},
};

struct FrameTime {
    double wallMs = 0;
    double cpuMs = 0;
};

FrameTime timedFrame() {
    const double wall = wallSeconds(), cpu = threadSeconds();
    Director::get().step(kStep);
    glFinish();
    return {1000 * (wallSeconds() - wall), 1000 * (threadSeconds() - cpu)};
}

double worst(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

std::span<const ScreenBuild> screenBuilds() {
    return kBuilds;
}

// Does not run the row's preparation itself; the caller has to do that first. It times create,
// replaceScene and the first frame as one, then decodes the recorded pictures for comparison.
BuildCost timeBuild(const ScreenBuild& screen) {
    BuildCost cost;
    Director& director = Director::get();
    // What the screen before asked for is decoded: only this build's pictures count.
    PictureLoader::get().finishAll();
    director.setDrawingEnabled(true);
    // The screen before has been on screen, its pages made, as when a child plays.
    director.step(kStep);
    glFinish();
    // The step above may have asked for more pictures; they have to be in before recording starts.
    PictureLoader::get().finishAll();
    picturesRead.clear();
    recording = true;
    const double start = wallSeconds(), cpu = threadSeconds();
    if (screen.step) {
        indexScene = kScenePastTitle;
        LevelNumber = screen.step;
    }
    // As the game's navigation: what no node uses goes and the new screen's pictures start a page
    // of their own before it builds (the old screen's pop-ups' pictures are decoded again), then
    // it is shown at once.
    ScreenManager::freeBeforeBuild();
    auto scene = screen.create();
    director.replaceScene(scene);
    director.step(kStep);
    glFinish();
    // Taken before finishAll: a picture still decoding now counts in pictures and decodeMs but not
    // in buildMs.
    cost.buildMs = 1000 * (wallSeconds() - start);
    cost.buildCpuMs = 1000 * (threadSeconds() - cpu);
    // Pictures asked for and not drawn yet go on decoding: they are the build's too.
    PictureLoader::get().finishAll();
    recording = false;
    cost.reached = director.runningScene() == scene.get();
    cost.pictures = static_cast<int>(picturesRead.size());
    const double decodeStart = wallSeconds();
    // recording is off by now, so opening the files again does not touch the list being walked.
    for (const std::string& path : picturesRead)
        Image::fromFile(path).premultiply();
    cost.decodeMs = 1000 * (wallSeconds() - decodeStart);
    return cost;
}

ArrivalCost timeIconArrivals() {
    ArrivalCost cost;
    // The server's thread is given stop[0]; a byte written to stop[1] is its signal to end.
    int stop[2];
    if (::pipe(stop) != 0)
        return cost;
    promoservice::HttpServer server(0);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    const promoservice::Catalogue catalogue(base, DK_PACK_DIR);
    // The thread uses server and catalogue by reference, so it has to be joined before they go out
    // of scope.
    std::thread serving([&] {
        server.run([&](const promoservice::Request& request) { return catalogue.answer(request.path); },
                   stop[0]);
    });
    const std::string host = promoServiceHost;
    promoServiceHost = base;

    Director& director = Director::get();
    director.setDrawingEnabled(true);
    runFor(kSettle);
    Scene* title = director.runningScene();
    if (title && !title->children().empty() && isSplash) {
        AlertIndex_MoreGame = RingAlert_MoreGame::kVariant;
        auto list = RingAlert_MoreGame::create();
        title->children().front()->addChild(list, RingAlert_MoreGame::kZOrder, RingAlert_MoreGame::kTag);
        std::vector<double> frames, cpu;
        const double limit = wallSeconds() + kArrivalLimitSeconds;
        bool fed = false;
        // Ends with the last icon or once 30 s of wall time have passed, so a service that stops
        // sending cannot hold the run up for good.
        while (list->nextIcon < CallCount && wallSeconds() < limit) {
            const FrameTime t = timedFrame();
            // The frame that takes the feed builds the list; the icons come after it.
            if (fed) {
                frames.push_back(t.wallMs);
                cpu.push_back(t.cpuMs);
                if (Renderer::active() && Renderer::active()->wholeLeftOut() > 0)
                    ++cost.framesHeld;
            } else if (list->panel) {
                cost.feedMs = t.wallMs;
                cost.feedCpuMs = t.cpuMs;
            }
            // With the feed arriving in frame 4, frames 1 to 3 are not recorded, frame 4 gives
            // feedMs, and those from 5 on go into the worst and median.
            fed = fed || list->panel;
        }
        cost.icons = list->nextIcon;
        // If all the icons came in the feed's own frame there is no frame to judge, so that does
        // not count as reached.
        cost.reached = cost.icons == CallCount && !frames.empty();
        cost.frames = static_cast<int>(frames.size());
        cost.worstMs = worst(frames);
        cost.medianMs = median(frames);
        cost.worstCpuMs = worst(cpu);
        runFor(kSettle);
        // The baseline is taken with the full list still open, so the ratios show the cost of the
        // arrivals and not of the list itself.
        std::vector<double> normal, normalCpu;
        for (int i = 0; i < kNormalFrames; ++i) {
            const FrameTime t = timedFrame();
            normal.push_back(t.wallMs);
            normalCpu.push_back(t.cpuMs);
        }
        cost.normalMs = median(normal);
        cost.normalCpuMs = median(normalCpu);
    }

    promoServiceHost = host;
    const char byte = 0;
    [[maybe_unused]] ssize_t written = ::write(stop[1], &byte, 1);
    // Joined before the pipe is closed, as the server may still be using it; destroying a thread
    // not yet joined would end the program.
    serving.join();
    ::close(stop[0]);
    ::close(stop[1]);
    return cost;
}

void printBuilds(std::span<const BuildCost> builds) {
    double load[3] = {};
    getloadavg(load, 3);
    std::printf(
        "\nEach screen from the call that builds it to its first frame drawn (wall, GL done), against\n"
        "decoding and premultiplying the pictures it read, one after another on one thread; best of\n"
        "3 fresh runs after 2 unmeasured ones, load average %.2f %.2f %.2f\n\n",
        load[0], load[1], load[2]);
    std::printf(
        "| Screen | Build to first frame ms | Main thread CPU ms | Decoding alone ms | Ratio | Pictures |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    // Stops at the shorter of the two lists; a build that did not reach its screen gets no row.
    for (size_t i = 0; i < builds.size() && i < std::size(kBuilds); ++i) {
        // A build of 150 ms against 300 ms of decoding prints a ratio of 0.50; below 1 the build
        // beat decoding on one thread. The 1e-3 avoids dividing by zero when no picture was read.
        const BuildCost& b = builds[i];
        if (b.reached)
            std::printf("| %s | %.1f | %.1f | %.1f | %.2f | %d |\n", kBuilds[i].name, b.buildMs, b.buildCpuMs,
                        b.decodeMs, b.buildMs / std::max(b.decodeMs, 1e-3), b.pictures);
    }
}

void printArrivals(const ArrivalCost& a) {
    if (!a.reached) {
        // An incomplete run prints how many icons came, or nothing when none did.
        if (a.icons > 0)
            std::printf("\nThe more-games list took only %d icons\n", a.icons);
        return;
    }
    double load[3] = {};
    getloadavg(load, 3);
    std::printf(
        "\nThe more-games list over the title while the promotion service sends its %d icons: %d frames,\n"
        "worst %.2f ms, median %.2f ms, against a normal frame of %.2f ms (worst %.2f x normal);\n"
        "main thread CPU: worst %.2f ms against a normal %.2f ms (%.2f x); the list waited %d frames for\n"
        "its pictures' uploads; the frame before them that took the feed and built the list: %.2f ms\n"
        "(%.2f x normal), main thread CPU %.2f ms (%.2f x); wall, GL done, load average %.2f %.2f %.2f\n",
        a.icons, a.frames, a.worstMs, a.medianMs, a.normalMs, a.worstMs / std::max(a.normalMs, 1e-3),
        a.worstCpuMs, a.normalCpuMs, a.worstCpuMs / std::max(a.normalCpuMs, 1e-3), a.framesHeld, a.feedMs,
        a.feedMs / std::max(a.normalMs, 1e-3), a.feedCpuMs, a.feedCpuMs / std::max(a.normalCpuMs, 1e-3),
        load[0], load[1], load[2]);
}

} // namespace picture_bench
