#pragma once

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Vertex.h"
#include "engine/storage/Files.h"
#include "platform/headless/HeadlessGl.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

// One GL context for the whole program: GL names mean nothing in another context, and the
// texture cache lives across tests.
inline platform::HeadlessGl* sharedGl() {
    static std::unique_ptr<platform::HeadlessGl> gl = platform::HeadlessGl::create(64, 64);
    return gl.get();
}

using Rgba = std::array<uint8_t, 4>;

// Sides of square pictures whose first upload takes twice, and half, a frame's budget for the
// pictures of whole groups.
constexpr int kBeyondBudget = 1024, kHalfBudget = 512;
constexpr std::ptrdiff_t kRgbaBytes = 4;
static_assert(kBeyondBudget * kBeyondBudget * kRgbaBytes == 2 * engine::kWholeUploadBytesPerFrame);
static_assert(2 * kHalfBudget * kHalfBudget * kRgbaBytes == engine::kWholeUploadBytesPerFrame);

// A 64 x 64 screen cleared each test, a fresh renderer and a fresh writable folder.
class GlTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        gl = sharedGl();
        ASSERT_NE(gl, nullptr) << "no headless GL context";
        gl->makeCurrent();
        if (gl->width() != kSize || gl->height() != kSize) {
            ASSERT_TRUE(gl->resize(kSize, kSize));
        }
        gl->bindScreen();
        renderer = std::make_unique<engine::Renderer>();
        ASSERT_TRUE(renderer->valid());
        renderer->setViewport(kSize, kSize);
        engine::Files::get().setWritablePath(dir.path());
    }
    void TearDown() override {
        renderer.reset();
        engine::TextureCache::get().removeAllTextures();
    }

    // (x, y) in screen points from the bottom-left, as drawing places things.
    Rgba screenPixel(int x, int y) const {
        auto pixels = gl->readPixels();
        const uint8_t* p = pixels.data() + (static_cast<size_t>(gl->height() - 1 - y) * gl->width() + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    platform::HeadlessGl* gl = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
    TempDir dir;
};

// A w x h picture of one colour, and a texture of it.
inline engine::Image solidImage(Rgba c, int w, int h) {
    std::vector<uint8_t> p;
    p.reserve(static_cast<size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i)
        p.insert(p.end(), c.begin(), c.end());
    return engine::Image(w, h, std::move(p));
}
// A quad of a whole picture at (x, y) in screen points, w x h, the right way up, premultiplied.
inline engine::Quad rect(float x, float y, float w, float h, engine::Color3B tint = {}, float opacity = 1) {
    return engine::Quad::make({}, {x, y, w, h}, {0, 1}, {1, 0}, engine::vertexColor(tint, opacity, true));
}
inline std::shared_ptr<engine::Texture> solidTexture(Rgba c, int w = 1, int h = 1) {
    return std::make_shared<engine::Texture>(solidImage(c, w, h));
}

// Channels within `tolerance` of each other: filtering and 8-bit rounding move values by one or two.
inline ::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance = 2) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(actual[i] - expected[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << +actual[0] << ", " << +actual[1] << ", " << +actual[2] << ", " << +actual[3]
                   << "), want (" << +expected[0] << ", " << +expected[1] << ", " << +expected[2] << ", "
                   << +expected[3] << ")";
    return ::testing::AssertionSuccess();
}
