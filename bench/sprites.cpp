// Sprite throughput: N moving, blended sprites of one picture, bouncing off the screen's edges as
// SDL's testsprite2 moves its own, drawn headless through the director and the renderer.
//
//   sprites [--sprites N] [--size WxH] [--frames F | --seconds S] [--picture FILE.bmp]
//
// Each frame waits until the GL has drawn it (glFinish), as a swap to a screen does, so every
// frame counted is a frame completed. bench/peer.sh makes testsprite2's frames end the same way
// and runs both on the same picture: a BMP whose top-left pixel's colour is transparent, as
// testsprite2 reads its icon.bmp. Without --picture the sprites are a soft-rimmed 32 x 32 disc.
// Prints frames per second, the main thread's CPU time per frame and draw calls per frame.

#include "bench/BenchArgs.h"
#include "bench/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "platform/headless/HeadlessGl.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr int kDiscSize = 32;
// Frames drawn before the clock starts: the texture upload and the driver's first compiles.
constexpr int kWarmUpFrames = 30;
// testsprite2's fastest sprite moves one pixel a frame along each axis.
constexpr int kMaxSpeed = 1;

struct Options {
    int sprites = 1000;
    int width = 1080;
    int height = 1920;
    int frames = 600;
    // When set, frames are drawn until this much time has passed instead of a count of them.
    int seconds = 0;
    std::string picture;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--sprites" && value && positive(value, options.sprites)) {
            ++i;
        } else if (arg == "--frames" && value && positive(value, options.frames)) {
            ++i;
        } else if (arg == "--seconds" && value && positive(value, options.seconds)) {
            ++i;
        } else if (arg == "--size" && value && parseSize(value, options.width, options.height)) {
            ++i;
        } else if (arg == "--picture" && value) {
            options.picture = value;
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// A disc with a soft rim: its edge pixels are partly transparent, so every sprite really blends.
Image discPicture() {
    std::vector<uint8_t> rgba(kDiscSize * kDiscSize * 4);
    const float centre = (kDiscSize - 1) / 2.0f;
    for (int y = 0; y < kDiscSize; ++y) {
        for (int x = 0; x < kDiscSize; ++x) {
            float distance = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
            float alpha = std::clamp(centre + 0.5f - distance, 0.0f, 1.0f) * 0.8f;
            uint8_t* p = &rgba[(y * kDiscSize + x) * 4];
            p[0] = 240;
            p[1] = static_cast<uint8_t>(120 + 4 * x);
            p[2] = static_cast<uint8_t>(60 + 5 * y);
            p[3] = static_cast<uint8_t>(alpha * 255);
        }
    }
    return Image(kDiscSize, kDiscSize, std::move(rgba));
}

// A BMP with its top-left pixel's colour keyed out, as testsprite2 loads its sprite.
Image bmpPicture(const std::string& path) {
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (!loaded) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), SDL_GetError());
        return {};
    }
    // ABGR8888 is R, G, B, A in memory order on a little-endian machine, as Image holds them.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return {};
    const int w = rgba->w, h = rgba->h;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * w * 4],
                    static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(w) * 4);
    SDL_FreeSurface(rgba);
    const uint8_t key[3] = {pixels[0], pixels[1], pixels[2]};
    for (size_t i = 0; i < pixels.size(); i += 4)
        if (std::memcmp(&pixels[i], key, 3) == 0)
            pixels[i + 3] = 0;
    return Image(w, h, std::move(pixels));
}

// -kMaxSpeed .. kMaxSpeed on each axis, not standing still, as testsprite2 picks its speeds.
Vec2 velocity() {
    auto pick = [] { return static_cast<int>(random32() % (2 * kMaxSpeed + 1)) - kMaxSpeed; };
    int x = 0, y = 0;
    while (x == 0 && y == 0) {
        x = pick();
        y = pick();
    }
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Positions are the sprite's corner, from 0 to the screen's size less the sprite's, as
// testsprite2 keeps them.
struct Mover {
    Sprite* sprite;
    Vec2 corner;
    Vec2 velocity;
};

// One axis of a frame's move: a sprite that would leave turns back at once.
void bounce(float& at, float& speed, float room) {
    at += speed;
    if (at < 0 || at >= room) {
        speed = -speed;
        at += speed;
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--sprites N] [--size WxH] [--frames F | --seconds S] "
                     "[--picture FILE.bmp]\n",
                     argv[0]);
        return 2;
    }
    setLogToStderr(false);
    Image image = options.picture.empty() ? discPicture() : bmpPicture(options.picture);
    if (image.empty())
        return 1;
    if (image.width() > options.width || image.height() > options.height) {
        std::fprintf(stderr, "the picture is larger than the screen\n");
        return 2;
    }
    auto gl = platform::HeadlessGl::create(options.width, options.height);
    if (!gl) {
        std::fprintf(stderr, "no headless GL context\n");
        return 1;
    }
    Renderer renderer;
    if (!renderer.valid()) {
        std::fprintf(stderr, "the renderer's shaders did not build\n");
        return 1;
    }
    gl->bindScreen();
    renderer.setViewport(options.width, options.height);

    Director& director = Director::get();
    director.setVisibleSize({static_cast<float>(options.width), static_cast<float>(options.height)});
    director.setSceneDrawer(&renderer);
    director.setDrawingEnabled(true);

    seedRandom(1);
    const Vec2 half{image.width() / 2.0f, image.height() / 2.0f};
    const Vec2 room{static_cast<float>(options.width - image.width()),
                    static_cast<float>(options.height - image.height())};
    auto picture = std::make_shared<Texture>(std::move(image));
    auto scene = Scene::create();
    std::vector<Mover> movers;
    movers.reserve(options.sprites);
    for (int i = 0; i < options.sprites; ++i) {
        Vec2 corner{static_cast<float>(random32() % (static_cast<uint32_t>(room.x) + 1)),
                    static_cast<float>(random32() % (static_cast<uint32_t>(room.y) + 1))};
        Sprite* sprite = scene->addChild(Sprite::createWithTexture(picture));
        sprite->setPosition(corner + half);
        movers.push_back({sprite, corner, velocity()});
    }
    director.runWithScene(scene);

    long drawCalls = 0;
    auto frame = [&] {
        for (Mover& m : movers) {
            bounce(m.corner.x, m.velocity.x, room.x);
            bounce(m.corner.y, m.velocity.y, room.y);
            m.sprite->setPosition(m.corner + half);
        }
        director.step(1.0 / 60);
        glFinish();
        drawCalls += renderer.drawCalls();
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    drawCalls = 0;
    const double wallStart = wallSeconds(), cpuStart = threadSeconds();
    int frames = 0;
    if (options.seconds > 0) {
        while (wallSeconds() - wallStart < options.seconds) {
            frame();
            ++frames;
        }
    } else {
        for (; frames < options.frames; ++frames)
            frame();
    }
    const double elapsed = wallSeconds() - wallStart, cpu = threadSeconds() - cpuStart;

    std::printf("%d sprites at %dx%d, %d frames in %.2f s: %.2f frames per second, %.3f ms of main-thread "
                "CPU and %.2f draw calls per frame\n",
                options.sprites, options.width, options.height, frames, elapsed, frames / elapsed,
                1000 * cpu / frames, static_cast<double>(drawCalls) / frames);
    director.reset();
    return 0;
}
