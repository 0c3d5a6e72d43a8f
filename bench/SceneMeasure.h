#pragma once

// bench/scenes' measuring: each scene's frames after its warm-up, counted and timed, and the
// table of them.

#include "bench/FillFloor.h"
#include "bench/PictureBench.h"
#include "bench/QuietPlatform.h"
#include "bench/SceneMoments.h"
#include "engine/render/Renderer.h"
#include "platform/headless/HeadlessGl.h"

#include <cstddef>
#include <string>
#include <vector>

namespace scene_measure {

// Drawn before the measured frames: the driver's first compiles and uploads.
constexpr int kWarmUpFrames = 30;

// The measured frames go in this many rounds by default; each round's frames are held against
// their floor frames, and the rounds' ratios show how far the machine's load moved the figure.
constexpr int kRounds = 5;

struct Options {
    int width = 1080;
    int height = 1920;
    int frames = 300;
    int rounds = kRounds;
    std::string scene;
    bool where = false;
    // Where each scene's last measured frame is saved as <scene>.png; empty: nowhere.
    std::string shots;
};

struct Result {
    std::string name;
    bool reached = false;
    double cpuMean = 0, cpuP95 = 0;
    double drawCalls = 0, pictures = 0, news = 0, mallocs = 0, logLines = 0;
    // Per frame: pixels drawn (into render targets too) and their overdraw.
    double pixels = 0, overdraw = 0;
    // Medians over the rounds: of each round's median frame (wall, GL done), of its median floor
    // frame (the same pixels drawn by the floor's minimal program), and of the one against the
    // other; and the lowest and highest round's ratio.
    double frameMs = 0, floorMs = 0, ratio = 0, ratioLow = 0, ratioHigh = 0;
    // The floor's rates, measured before the frames.
    fill_floor::Floor floor;
    long busiestDraws = 0;
    // Once the scene is reached, its navigations done: every picture alive, and the pages among them.
    size_t textureBytes = 0;
    size_t pages = 0;
};

// One scene from a fresh game; `logLines` counts the log lines written so far.
Result measure(const scene_moments::SceneCase& c, const Options& o, platform::HeadlessGl& gl,
               engine::Renderer& renderer, const long& logLines);

// Each screen's build from the screen before it, as play reaches it; `only`: the scene asked for.
std::vector<picture_bench::BuildCost> measureBuilds(platform::HeadlessGl& gl, const std::string& only);

// The more-games list taking its sixteen icons from the promotion service, `host` online meanwhile.
picture_bench::ArrivalCost measureIconArrivals(platform::HeadlessGl& gl, quiet_platform::QuietHost& host);

// The scenes' table, under a line with the size, the frames and the load at the start and now.
void printTable(const std::vector<Result>& results, const Options& options, double loadAtStart);

} // namespace scene_measure
