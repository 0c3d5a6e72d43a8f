// The CPU erase of the rubbing and the bites (engine/render/AlphaCut.h): a soft round stamp cut
// out of a snapshot, in microseconds a cut. Two ways: each cut on pixels no cut touched before,
// as a finger's first pass over the icing; and a finger going round a ring a few pixels a move,
// as the rubbing goes once the first round has cleared most of what it passes over.
//
//   cut [--stamp PX] [--target WxH] [--cuts N] [--rounds R]
//
// The defaults are the rubbing at 1080 x 1920: a 112-pixel brush over the donut's 760-pixel box.
// The game's brush is the icing button's picture, whose alpha cuts the hole; a soft disc of the
// same size stands in for it here.
#include "bench/BenchArgs.h"
#include "bench/Clock.h"
#include "bench/Median.h"
#include "bench/SceneMoments.h"
#include "engine/render/AlphaCut.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace engine;

struct Options {
    int stamp = 112;
    int width = 760, height = 760;
    int cuts = 2000;
    int rounds = 5;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--stamp" && value && positive(value, o.stamp)) {
            ++i;
        } else if (arg == "--target" && value && parseSize(value, o.width, o.height)) {
            ++i;
        } else if (arg == "--cuts" && value && positive(value, o.cuts)) {
            ++i;
        } else if (arg == "--rounds" && value && positive(value, o.rounds)) {
            ++i;
        } else {
            return false;
        }
    }
    return o.stamp < std::min(o.width, o.height);
}

// The stand-in brush: opaque in the middle, fading to nothing at the rim.
AlphaPicture softDisc(int size) {
    std::vector<uint8_t> alpha(static_cast<size_t>(size) * size);
    const float centre = static_cast<float>(size) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - centre, static_cast<float>(y) + 0.5f - centre);
            alpha[static_cast<size_t>(y) * size + x] =
                static_cast<uint8_t>(255 * std::clamp(1.25f - d / centre, 0.0f, 1.0f));
        }
    return AlphaPicture(size, size, alpha);
}

Image opaqueTarget(const Options& o) {
    return Image(o.width, o.height, std::vector<uint8_t>(static_cast<size_t>(o.width) * o.height * 4, 255));
}

Quad stampAt(const Options& o, float x, float y) {
    const auto s = static_cast<float>(o.stamp);
    return Quad::make({1, 0, 0, 1, x - s / 2, y - s / 2}, {0, 0, s, s}, {0, 1}, {1, 0}, {});
}

// Microseconds a cut over `cuts` cuts at the points `at` gives, on a fresh target.
template <typename At>
double timeCuts(const Options& o, int cuts, const AlphaPicture& stamp, At at) {
    Image target = opaqueTarget(o);
    const double start = threadSeconds();
    for (int i = 0; i < cuts; ++i) {
        const auto [x, y] = at(i);
        cutAlpha(target, stamp, stampAt(o, x, y));
    }
    return 1e6 * (threadSeconds() - start) / cuts;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: %s [--stamp PX] [--target WxH] [--cuts N] [--rounds R]\n", argv[0]);
        return 2;
    }
    const AlphaPicture stamp = softDisc(o.stamp);
    const float half = static_cast<float>(o.stamp) / 2;
    // Fresh: rows of stamps a stamp apart, a fraction of a pixel off the grid each time, and a
    // new target whenever they run out (the stamp is smaller than the target: at least one fits).
    const int perRow = o.width / o.stamp, rows = o.height / o.stamp;
    const int perTarget = perRow * rows;
    auto grid = [&](int i) {
        const float x = half + static_cast<float>(i % perRow) * 2 * half + 0.37f;
        const float y = half + static_cast<float>(i / perRow) * 2 * half + 0.61f;
        return std::pair{x, y};
    };
    // Round a ring a rubbing's move at a time, as bench/scenes' rubbing goes.
    const float cx = static_cast<float>(o.width) / 2, cy = static_cast<float>(o.height) / 2;
    const float radius = std::min(cx, cy) - half - 1;
    auto ring = [&](int i) {
        const float a =
            static_cast<float>(i) * scene_moments::kRubDegreesPerMove * std::numbers::pi_v<float> / 180;
        return std::pair{cx + radius * std::cos(a), cy + radius * std::sin(a)};
    };

    std::vector<double> freshUs, ringUs;
    for (int r = 0; r < o.rounds; ++r) {
        double sum = 0;
        int done = 0;
        while (done < o.cuts) {
            sum += timeCuts(o, perTarget, stamp, grid) * perTarget;
            done += perTarget;
        }
        freshUs.push_back(sum / done);
        ringUs.push_back(timeCuts(o, o.cuts, stamp, ring));
    }
    std::printf("%d x %d px stamp over a %d x %d target, %d cuts a round, medians of %d rounds\n\n", o.stamp,
                o.stamp, o.width, o.height, o.cuts, o.rounds);
    std::printf("| Cut | us a cut |\n|---|---:|\n");
    std::printf("| fresh pixels | %.1f |\n", median(freshUs));
    std::printf("| round a ring, %g degrees a move | %.1f |\n", scene_moments::kRubDegreesPerMove,
                median(ringUs));
    return 0;
}
