#include "GlTest.h"

#include "engine/render/RenderTarget.h"

#include <cmath>
#include <optional>

using engine::ColorMask;
using engine::Quad;
using engine::Rect;
using engine::RenderTarget;
using engine::Texture;
using engine::Vertex;
using engine::vertexColor;

namespace {

// The whole 64 x 64 screen turned by `degrees` about its centre, and grown so that it still
// covers every pixel.
Quad turned(float degrees) {
    const float a = degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
    engine::Affine world{c, s, -s, c, 32, 32};
    return Quad::make(world, {-48, -48, 96, 96}, {0, 1}, {1, 0}, vertexColor({255, 255, 255}, 1, true));
}

// The corners put in an order whose two triangles are one half twice: a gap along a diagonal.
Quad bowTie() {
    Quad q = rect(0, 0, 64, 64);
    std::swap(q.v[1], q.v[3]);
    return q;
}

const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

class CoverTest : public GlTest {
protected:
    std::shared_ptr<Texture> red = solidTexture(kRed, 2, 2), blue = solidTexture(kBlue, 2, 2),
                             halfGreen = solidTexture({0, 255, 0, 128}, 2, 2);
};

// A red square lies under what is drawn over the whole screen, seen at (6, 2); the calls tell whether it
// was drawn at all, the pixel what the child sees.
TEST_F(CoverTest, OnlyAnOpaqueUprightUnclippedFullCoverHidesWhatIsBelow) {
    struct Layer {
        const Texture* texture;
        Quad quad;
        float z = 1;
        ColorMask mask = {};
        std::optional<Rect> clip = {};
    };
    struct Case {
        const char* name;
        std::vector<Layer> over;
        int drawCalls;
        Rgba atSquare;
    };
    const Case cases[] = {
        {"an opaque full cover hides", {{blue.get(), rect(0, 0, 64, 64)}}, 1, kBlue},
        {"larger than the screen hides too", {{blue.get(), rect(-10, -10, 90, 90)}}, 1, kBlue},
        {"the topmost of two covers",
         {{red.get(), rect(0, 0, 64, 64)}, {blue.get(), rect(0, 0, 64, 64), 2}},
         1,
         kBlue},
        {"a faded cover does not", {{blue.get(), rect(0, 0, 64, 64, {}, 0.5f)}}, 2, {128, 0, 127, 255}},
        {"a clipped cover does not",
         {{blue.get(), rect(0, 0, 64, 64), 1, {}, Rect{16, 16, 48, 48}}},
         2,
         kRed},
        {"a clip round the whole screen cuts nothing",
         {{blue.get(), rect(0, 0, 64, 64), 1, {}, Rect{0, 0, 64, 64}}},
         1,
         kBlue},
        {"a colour mask keeps what it does not write",
         {{blue.get(), rect(0, 0, 64, 64), 1, ColorMask{false, false, true, true}}},
         2,
         {255, 0, 255, 255}},
        {"one row short does not", {{blue.get(), rect(0, 1, 64, 63)}}, 2, kBlue},
        {"a turned cover does not", {{blue.get(), turned(30)}}, 2, kBlue},
        {"two triangles over one half leave the other", {{blue.get(), bowTie()}}, 2, kRed},
        {"a see-through picture does not", {{halfGreen.get(), rect(0, 0, 64, 64)}}, 2, {127, 128, 0, 255}},
        {"a cover under the square keeps the square", {{blue.get(), rect(0, 0, 64, 64), -1}}, 2, kRed},
        {"a cover under a blended sprite keeps the sprite",
         {{blue.get(), rect(0, 0, 64, 64)}, {halfGreen.get(), rect(0, 0, 8, 8), 2}},
         2,
         {0, 128, 127, 255}},
    };
    for (const Case& c : cases) {
        renderer->beginFrame();
        renderer->submitQuad(0, *red, rect(0, 0, 8, 8));
        for (const Layer& l : c.over) {
            if (l.clip)
                renderer->pushClip(*l.clip);
            renderer->submitQuad(l.z, *l.texture, l.quad, {}, l.mask);
            if (l.clip)
                renderer->popClip();
        }
        renderer->endFrame();
        EXPECT_EQ(renderer->drawCalls(), c.drawCalls) << c.name;
        EXPECT_TRUE(near(screenPixel(6, 2), c.atSquare)) << c.name;
    }
}

// A render target's list is a pass of its own: a cover in it hides what was drawn into it, not
// what the screen shows, and a cover on the screen leaves the target's drawing alone.
TEST_F(CoverTest, ACoverInARenderTargetHidesOnlyInItsPass) {
    auto target = RenderTarget::create(16, 16);
    ASSERT_NE(target, nullptr);
    renderer->beginFrame();
    renderer->submitQuad(0, *red, rect(0, 0, 8, 8));
    target->begin();
    renderer->submitQuad(0, *red, rect(0, 0, 4, 4));
    renderer->submitQuad(1, *blue, rect(0, 0, 16, 16));
    target->end();
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 2) << "the target's red square hidden, the screen's drawn";
    EXPECT_TRUE(near(screenPixel(4, 4), kRed));
    EXPECT_TRUE(near(target->readPixels().pixel(2, 13), kBlue));

    renderer->beginFrame();
    target->begin();
    renderer->submitQuad(0, *red, rect(0, 0, 4, 4));
    target->end();
    renderer->submitQuad(1, *blue, rect(0, 0, 64, 64));
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 2);
    EXPECT_TRUE(near(target->readPixels().pixel(2, 13), kRed))
        << "drawn into the target under the screen's cover";
}

// A cover overwrites every pixel, so the clear under it is left out; without one the clear is made.
TEST_F(CoverTest, AClearIsMadeOnlyWhereNoCoverOverwritesIt) {
    auto target = RenderTarget::create(16, 16);
    ASSERT_NE(target, nullptr);
    struct Case {
        const char* name;
        bool cover;
        long screenClears, targetClears;
        Rgba screen, target;
    } cases[] = {
        {"covered", true, 0, 0, kBlue, kBlue},
        {"not covered", false, 1, 1, {0, 0, 0, 255}, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        const auto before = renderer->fillStats();
        renderer->beginFrame();
        target->begin();
        target->clear({0, 1, 0, 1});
        if (c.cover)
            renderer->submitQuad(0, *blue, rect(0, 0, 16, 16));
        target->end();
        if (c.cover)
            renderer->submitQuad(0, *blue, rect(0, 0, 64, 64));
        renderer->endFrame();
        const auto after = renderer->fillStats();
        EXPECT_EQ(after.screenClears - before.screenClears, c.screenClears) << c.name;
        EXPECT_EQ(after.targetClears - before.targetClears, c.targetClears) << c.name;
        EXPECT_TRUE(near(screenPixel(32, 32), c.screen)) << c.name;
        EXPECT_TRUE(near(target->readPixels().pixel(8, 8), c.target)) << c.name;
    }
}

// A screen drawn inside bars: the bars are cleared even under a cover of the screen.
TEST_F(CoverTest, AScreenWithBarsIsClearedUnderACover) {
    renderer->beginFrame();
    renderer->submitQuad(0, *red, rect(0, 0, 64, 64));
    renderer->endFrame();
    renderer->setViewport(32, 64, {32, 64}, 16, 0);
    renderer->setSurfaceSize(kSize, kSize);
    renderer->beginFrame();
    renderer->submitQuad(0, *blue, rect(0, 0, 32, 64));
    renderer->endFrame();
    EXPECT_TRUE(near(screenPixel(4, 32), {0, 0, 0, 255})) << "the bar, cleared of the last frame's red";
    EXPECT_TRUE(near(screenPixel(32, 32), kBlue));
}

// The fill count of a known frame: every draw's area on its target, cut by its edges and clip,
// in pixels; what a cover hides is not drawn and not counted.
TEST_F(CoverTest, CountsThePixelsEachDrawFillsOnItsTarget) {
    auto target = RenderTarget::create(32, 32);
    ASSERT_NE(target, nullptr);
    const std::vector<Vertex> triangle = {{0, 0, 0, 0, {}}, {8, 0, 1, 0, {}}, {0, 8, 0, 1, {}}};
    const std::vector<uint16_t> corners = {0, 1, 2};
    const auto before = renderer->fillStats();
    renderer->beginFrame();
    renderer->submitQuad(0, *red, rect(8, 8, 16, 16));             // 256, opaque
    renderer->submitQuad(0, *red, rect(56, 40, 16, 16));           // 8 x 16 on the screen
    renderer->submitQuad(0, *blue, rect(0, 40, 16, 16, {}, 0.5f)); // 256, blended
    renderer->submitTriangles(0, *halfGreen, triangle, corners);   // 32, blended
    renderer->pushClip({30, 30, 8, 8});
    renderer->submitQuad(0, *halfGreen, rect(24, 24, 32, 32)); // 64 within the clip
    renderer->popClip();
    target->begin();
    renderer->submitQuad(0, *halfGreen, rect(0, 0, 10, 10)); // hidden by the cover
    renderer->submitQuad(1, *red, rect(-4, -4, 40, 40));     // the target's 1024
    target->end();
    renderer->endFrame();
    const auto after = renderer->fillStats();
    EXPECT_DOUBLE_EQ(after.opaquePixels - before.opaquePixels, 256 + 128 + 1024);
    EXPECT_DOUBLE_EQ(after.blendedPixels - before.blendedPixels, 256 + 32 + 64);
    EXPECT_EQ(after.screenClears - before.screenClears, 1);

    // Points larger than pixels: a quad of 64 points is 32 pixels wide.
    renderer->setViewport(kSize, kSize, {128, 128});
    renderer->beginFrame();
    renderer->submitQuad(0, *halfGreen, rect(0, 0, 64, 64));
    renderer->submitQuad(0, *halfGreen, rect(96, 96, 64, 64)); // half of it across, half up
    renderer->endFrame();
    EXPECT_DOUBLE_EQ(renderer->fillStats().blendedPixels - after.blendedPixels, 32 * 32 + 16 * 16);
}

// A batch is drawn blended unless all of it is opaque: an opaque picture that joins translucent
// ones counts as blended.
TEST_F(CoverTest, AnOpaquePictureCountsAsItsBatchIsDrawn) {
    struct Case {
        const char* name;
        const Texture* beside;
        float besideOpacity;
        int drawCalls;
        double opaque, blended;
    } cases[] = {
        {"beside an opaque one of its texture", red.get(), 1, 1, 512, 0},
        {"in one batch with a translucent one", red.get(), 0.5f, 1, 0, 512},
        {"beside a translucent one of another texture", blue.get(), 0.5f, 2, 256, 256},
    };
    for (const Case& c : cases) {
        const auto before = renderer->fillStats();
        renderer->beginFrame();
        renderer->submitQuad(0, *red, rect(0, 0, 16, 16));
        renderer->submitQuad(0, *c.beside, rect(32, 32, 16, 16, {}, c.besideOpacity));
        renderer->endFrame();
        const auto after = renderer->fillStats();
        EXPECT_EQ(renderer->drawCalls(), c.drawCalls) << c.name;
        EXPECT_DOUBLE_EQ(after.opaquePixels - before.opaquePixels, c.opaque) << c.name;
        EXPECT_DOUBLE_EQ(after.blendedPixels - before.blendedPixels, c.blended) << c.name;
    }
}

} // namespace
