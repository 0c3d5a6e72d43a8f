// The fill floor at a screen size: a frame that only clears, full-screen blended quads and opaque
// unblended ones in Mpx/s, each frame ending once the GL has drawn it. The least any scene of
// that size can cost; bench/scenes measures the same in its own run.
//
//   fill [--size WxH] [--rounds R]

#include "bench/BenchArgs.h"
#include "bench/FillFloor.h"
#include "platform/headless/HeadlessGl.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    int width = 1080, height = 1920, rounds = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--size" && value && parseSize(value, width, height)) {
            ++i;
        } else if (arg == "--rounds" && value && positive(value, rounds)) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--size WxH] [--rounds R]\n", argv[0]);
            return 2;
        }
    }
    auto gl = platform::HeadlessGl::create(width, height);
    if (!gl) {
        std::fprintf(stderr, "no headless GL context\n");
        return 1;
    }
    gl->makeCurrent();
    gl->bindScreen();
    const fill_floor::Floor floor = fill_floor::measure(width, height, rounds);
    std::printf("%dx%d, %d rounds, load %.2f\n\n", width, height, rounds, floor.load);
    std::printf("| Clear alone, ms | Blended, Mpx/s | Opaque unblended, Mpx/s | Blended full screen, ms |\n");
    std::printf("|---:|---:|---:|---:|\n");
    // A full screen of blended pixels at the blended rate, the clear left out.
    const double blendedScreenMs = width * static_cast<double>(height) / (floor.blendedMpxPerSecond * 1000);
    std::printf("| %.2f | %.0f | %.0f | %.2f |\n", floor.clearMs, floor.blendedMpxPerSecond,
                floor.opaqueMpxPerSecond, blendedScreenMs);
    return 0;
}
