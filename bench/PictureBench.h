#pragma once

#include <memory>
#include <span>

namespace engine {
class Scene;
}

// Picture work against the frame, in bench/scenes: how long each screen takes from the call that
// builds it to its first frame, next to decoding its pictures alone; and the frames while the
// more-games list's sixteen icons come in from the local promotion service.

namespace picture_bench {

struct BuildCost {
    bool reached = false;
    // Wall time from the call that builds the screen to its first frame drawn, the GL done.
    double buildMs = 0;
    // The main thread's CPU time in the same span.
    double buildCpuMs = 0;
    // Wall time of decoding and premultiplying the pictures that build read, one after another
    // on this thread.
    double decodeMs = 0;
    int pictures = 0;
};

struct ScreenBuild {
    const char* name;
    // From the title screen just launched to the screen played before this one.
    bool (*reachBefore)();
    std::shared_ptr<engine::Scene> (*create)();
    // LevelNumber for a cooking step, 0 for the others.
    int step = 0;
};

// The screens in the order of play.
std::span<const ScreenBuild> screenBuilds();

// The screen before `screen` is running and nothing is drawn yet; turns drawing on, draws that
// screen once, then times the build.
BuildCost timeBuild(const ScreenBuild& screen);

struct ArrivalCost {
    bool reached = false;
    int icons = 0;
    // Frames from the list's feed handled to its last icon taken.
    int frames = 0;
    double worstMs = 0;
    double medianMs = 0;
    // The median frame of the same screen with every icon in.
    double normalMs = 0;
    // The same of the main thread's CPU time per frame, which the GL's own threads leave out.
    double worstCpuMs = 0;
    double normalCpuMs = 0;
    // Frames the list was left out of while its pictures' uploads were spread over frames.
    int framesHeld = 0;
    // The frame that took the feed and built the list, before any icon came.
    double feedMs = 0;
    double feedCpuMs = 0;
};

// On the title screen with drawing on and a connection: the promotion service runs on a thread
// of this program, the more-games list opens over the title and takes its sixteen icons, and
// every frame's wall time is kept (GL done).
ArrivalCost timeIconArrivals();

// Tables of the figures, with the load average they were taken under; the builds in the order
// of screenBuilds(), those not reached left out.
void printBuilds(std::span<const BuildCost> builds);
void printArrivals(const ArrivalCost& arrivals);

} // namespace picture_bench
