// Sprite throughput: N moving, blended 32 x 32 sprites of one picture, bouncing off the screen's
// edges as SDL's testsprite2 moves its own, drawn headless through the director and the renderer.
// Prints frames per second and draw calls per frame.
//
//   sprites [--sprites N] [--size WxH] [--frames F] [--no-wait]
//
// Each frame waits until the GL has drawn it, as a swap to a screen does. --no-wait only submits
// it: Mesa's software rasteriser may then drop a frame's draws when the next frame's clear
// arrives first, so the figure is the CPU side alone (which is what a swap to an offscreen
// pbuffer, as testsprite2 does under SDL's offscreen driver, can come down to).

#include "bench/BenchArgs.h"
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr int kSpriteSize = 32;
// Frames drawn before the clock starts: the texture upload and the driver's first compiles.
constexpr int kWarmUpFrames = 30;

struct Options {
    int sprites = 1000;
    int width = 1080;
    int height = 1920;
    int frames = 600;
    bool wait = true;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--no-wait") {
            options.wait = false;
        } else if (arg == "--sprites" && value && positive(value, options.sprites)) {
            ++i;
        } else if (arg == "--frames" && value && positive(value, options.frames)) {
            ++i;
        } else if (arg == "--size" && value && parseSize(value, options.width, options.height)) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// A disc with a soft rim: its edge pixels are partly transparent, so every sprite really blends.
Image discPicture() {
    std::vector<uint8_t> rgba(kSpriteSize * kSpriteSize * 4);
    const float centre = (kSpriteSize - 1) / 2.0f;
    for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
            float distance = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
            float alpha = std::clamp(centre + 0.5f - distance, 0.0f, 1.0f) * 0.8f;
            uint8_t* p = &rgba[(y * kSpriteSize + x) * 4];
            p[0] = 240;
            p[1] = static_cast<uint8_t>(120 + 4 * x);
            p[2] = static_cast<uint8_t>(60 + 5 * y);
            p[3] = static_cast<uint8_t>(alpha * 255);
        }
    }
    return Image(kSpriteSize, kSpriteSize, std::move(rgba));
}

// -range .. range, never 0, as testsprite2 picks its speeds.
float speed(int range) {
    int v = 0;
    while (v == 0)
        v = static_cast<int>(random32() % (2 * range + 1)) - range;
    return static_cast<float>(v);
}

struct Mover {
    Sprite* sprite;
    Vec2 position;
    Vec2 velocity;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--sprites N] [--size WxH] [--frames F] [--no-wait]\n", argv[0]);
        return 2;
    }
    setLogToStderr(false);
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
    const float width = static_cast<float>(options.width), height = static_cast<float>(options.height);
    director.setVisibleSize({width, height});
    director.setSceneDrawer(&renderer);
    director.setDrawingEnabled(true);

    seedRandom(1);
    auto picture = std::make_shared<Texture>(discPicture());
    auto scene = Scene::create();
    std::vector<Mover> movers;
    movers.reserve(options.sprites);
    const float half = kSpriteSize / 2.0f;
    for (int i = 0; i < options.sprites; ++i) {
        Vec2 at{
            half + static_cast<float>(random32() % static_cast<uint32_t>(options.width - kSpriteSize + 1)),
            half + static_cast<float>(random32() % static_cast<uint32_t>(options.height - kSpriteSize + 1))};
        Sprite* sprite = scene->addChild(Sprite::createWithTexture(picture));
        sprite->setPosition(at);
        movers.push_back({sprite, at, {speed(1), speed(1)}});
    }
    director.runWithScene(scene);

    long drawCalls = 0;
    auto frame = [&] {
        for (Mover& m : movers) {
            m.position = m.position + m.velocity;
            if (m.position.x < half || m.position.x > width - half)
                m.velocity.x = -m.velocity.x;
            if (m.position.y < half || m.position.y > height - half)
                m.velocity.y = -m.velocity.y;
            m.sprite->setPosition(m.position);
        }
        director.step(1.0 / 60);
        if (options.wait)
            glFinish();
        drawCalls += renderer.drawCalls();
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    drawCalls = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < options.frames; ++i)
        frame();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    std::printf(
        "%d sprites at %dx%d, %d frames in %.2f s%s: %.2f frames per second, %.2f draw calls per frame\n",
        options.sprites, options.width, options.height, options.frames, elapsed.count(),
        options.wait ? "" : " (not waiting for the GL)", options.frames / elapsed.count(),
        static_cast<double>(drawCalls) / options.frames);
    director.reset();
    return 0;
}
