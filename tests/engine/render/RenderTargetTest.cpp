#include "GlTest.h"

#include "engine/core/Layer.h"
#include "engine/render/RenderTarget.h"
#include "engine/system/Log.h"

#include <algorithm>
#include <cmath>

using engine::Color4F;
using engine::Image;
using engine::ImageFormat;
using engine::Quad;
using engine::RenderTarget;
using engine::vertexColor;

namespace {

// `y` from the bottom, as drawing counts; readPixels counts rows from the top.
Rgba at(const Image& image, int x, int y) {
    return image.pixel(x, image.height() - 1 - y);
}

class RenderTargetTest : public GlTest {
protected:
    const engine::Texture& white() { return *engine::TextureCache::get().white(); }
};

// The rubbing and the bites: an opaque brush with the erasing blend takes the target's alpha
// away where it lands; with the alpha-only mask the colour stays, and the target shown on the
// screen lets what is below show through the hole.
TEST_F(RenderTargetTest, ErasingPunchesAHoleThatShowsWhatIsBelow) {
    struct Case {
        const char* name;
        engine::ColorMask mask;
        Rgba hole;
    } cases[] = {{"alpha only", engine::kMaskAlphaOnly, {255, 0, 0, 0}}, {"all channels", {}, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        auto target = RenderTarget::create(32, 32);
        ASSERT_NE(target, nullptr);
        target->clear({1, 0, 0, 1});
        target->begin();
        // The top-left quarter, so that a flipped texture shows up below.
        renderer->submitQuad(0, white(), rect(0, 16, 16, 16), engine::kBlendErase, c.mask);
        target->end();

        Image pixels = target->readPixels();
        EXPECT_TRUE(near(at(pixels, 4, 28), c.hole)) << c.name;
        EXPECT_TRUE(near(at(pixels, 28, 28), {255, 0, 0, 255})) << c.name;
        EXPECT_TRUE(near(at(pixels, 4, 4), {255, 0, 0, 255})) << c.name;

        target->setPosition(32, 32);
        renderer->beginFrame();
        renderer->submitQuad(0, white(), rect(0, 0, 64, 64, {0, 255, 0}));
        target->visit(*renderer, {}, 1);
        renderer->endFrame();
        EXPECT_TRUE(near(screenPixel(20, 44), {0, 255, 0, 255})) << c.name << ": the hole, top-left";
        EXPECT_TRUE(near(screenPixel(44, 44), {255, 0, 0, 255})) << c.name;
        EXPECT_TRUE(near(screenPixel(20, 20), {255, 0, 0, 255})) << c.name;
        EXPECT_TRUE(near(screenPixel(4, 4), {0, 255, 0, 255})) << c.name << ": outside the target";
    }
}

TEST_F(RenderTargetTest, DrawsANodeWhereItStandsInItsTree) {
    auto target = RenderTarget::create(32, 32);
    ASSERT_NE(target, nullptr);
    auto parent = engine::LayerColor::create({0, 0, 255}, 128, {0, 0});
    parent->setPosition(10, 10);
    auto* child = parent->addChild(engine::LayerColor::create({255, 255, 255}, 255, {4, 4}));
    child->setPosition(2, 0);
    target->clear({0, 0, 0, 1});
    target->begin();
    target->visit(*child);
    target->end();
    Image pixels = target->readPixels();
    EXPECT_TRUE(near(at(pixels, 13, 11), {128, 128, 128, 255})) << "moved by the parent, at its opacity";
    EXPECT_TRUE(near(at(pixels, 11, 11), {0, 0, 0, 255}));
    EXPECT_TRUE(near(at(pixels, 16, 11), {0, 0, 0, 255}));
}

// A target covering only part of the world (the rubbed donut's box) draws that part at its
// pixel (0, 0): the node at world (12, 10) lands at origin-relative pixels, and a part of it left
// of the origin is cut off, not wrapped or clamped onto the edge.
TEST_F(RenderTargetTest, AViewOriginShiftsTheWorldIntoTheTarget) {
    struct Case {
        engine::Vec2 origin;
        int insideX, insideY;
        int outsideX, outsideY;
    } cases[] = {{{0, 0}, 13, 11, 11, 11}, {{8, 6}, 5, 5, 3, 5}, {{14, 6}, 0, 5, 3, 5}};
    for (const Case& c : cases) {
        auto target = RenderTarget::create(32, 32);
        ASSERT_NE(target, nullptr);
        auto parent = engine::LayerColor::create({0, 0, 255}, 255, {0, 0});
        parent->setPosition(10, 10);
        auto* child = parent->addChild(engine::LayerColor::create({255, 255, 255}, 255, {4, 4}));
        child->setPosition(2, 0);
        target->setViewOrigin(c.origin);
        target->clear({0, 0, 0, 1});
        target->begin();
        target->visit(*child);
        target->end();
        Image pixels = target->readPixels();
        EXPECT_TRUE(near(at(pixels, c.insideX, c.insideY), {255, 255, 255, 255})) << c.origin.x;
        EXPECT_TRUE(near(at(pixels, c.outsideX, c.outsideY), {0, 0, 0, 255})) << c.origin.x;
    }
}

TEST_F(RenderTargetTest, ClearWhileBegunDropsWhatCameBefore) {
    auto target = RenderTarget::create(8, 8);
    ASSERT_NE(target, nullptr);
    target->begin();
    renderer->submitQuad(0, white(), rect(0, 0, 8, 8, {255, 0, 0}));
    target->clear({0, 0, 1, 1});
    renderer->submitQuad(0, white(), rect(0, 0, 4, 8, {0, 255, 0}));
    target->end();
    Image pixels = target->readPixels();
    EXPECT_TRUE(near(at(pixels, 1, 1), {0, 255, 0, 255}));
    EXPECT_TRUE(near(at(pixels, 6, 1), {0, 0, 255, 255}));
}

// A target begun inside the frame (or inside another target) draws into itself only, and the
// one outside goes on where it was.
TEST_F(RenderTargetTest, NestedTargetsKeepTheirOwnCommands) {
    auto outer = RenderTarget::create(16, 16);
    auto inner = RenderTarget::create(16, 16);
    ASSERT_TRUE(outer && inner);
    renderer->beginFrame();
    renderer->submitQuad(0, white(), rect(0, 0, 8, 8, {255, 0, 0}));
    outer->clear({0, 0, 0, 1});
    outer->begin();
    renderer->submitQuad(0, white(), rect(0, 0, 16, 16, {0, 255, 0}));
    inner->clear({0, 0, 0, 1});
    inner->begin();
    renderer->submitQuad(0, white(), rect(0, 0, 4, 4, {0, 0, 255}));
    inner->end();
    renderer->submitQuad(0, white(), rect(8, 8, 8, 8, {255, 255, 0}));
    outer->end();
    renderer->endFrame();

    EXPECT_TRUE(near(screenPixel(2, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(near(screenPixel(12, 12), {0, 0, 0, 255}));
    EXPECT_TRUE(near(screenPixel(40, 40), {0, 0, 0, 255}));
    Image o = outer->readPixels();
    EXPECT_TRUE(near(at(o, 2, 2), {0, 255, 0, 255}));
    EXPECT_TRUE(near(at(o, 12, 12), {255, 255, 0, 255}));
    Image i = inner->readPixels();
    EXPECT_TRUE(near(at(i, 2, 2), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(i, 12, 12), {0, 0, 0, 255}));
}

// Rubbing: each frame erases a new strip of a target that the same frame shows. However the erase
// is made (a GL pass into the target, or cut on the CPU as the game's stamps are) and wherever
// (during input, before the frame; within the frame's walk; twice in one frame), the frame shows
// it at once, and every strip of the frames before stays erased.
TEST_F(RenderTargetTest, EachFrameShowsTheErasesMadeBeforeItIsDrawn) {
    constexpr int kFrames = 4, kStrip = 16;
    enum class When { BeforeTheFrame, WithinTheFrame, TwiceBeforeTheFrame };
    const struct Case {
        const char* name;
        When when;
    } cases[] = {{"before the frame", When::BeforeTheFrame},
                 {"within the frame", When::WithinTheFrame},
                 {"twice before the frame", When::TwiceBeforeTheFrame}};
    for (const bool onCpu : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(onCpu ? "cut on the CPU, " : "a GL pass, ") + c.name);
            auto target = RenderTarget::create(kSize, kSize);
            ASSERT_NE(target, nullptr);
            target->setPosition(kSize / 2, kSize / 2);
            target->clear({1, 0, 0, 1});
            auto erase = [&](int x0, int width) {
                const Quad strip = rect(static_cast<float>(x0), 0, static_cast<float>(width), kSize);
                if (onCpu) {
                    target->erase(white(), strip);
                    return;
                }
                target->begin();
                renderer->submitQuad(0, white(), strip, engine::kBlendErase, engine::kMaskAlphaOnly);
                target->end();
            };
            for (int frame = 0; frame < kFrames; ++frame) {
                const int strip = frame * kStrip;
                if (c.when == When::BeforeTheFrame)
                    erase(strip, kStrip);
                if (c.when == When::TwiceBeforeTheFrame) {
                    erase(strip, kStrip / 2);
                    erase(strip + kStrip / 2, kStrip / 2);
                }
                renderer->beginFrame();
                renderer->submitQuad(0, white(), rect(0, 0, kSize, kSize, {0, 255, 0}));
                if (c.when == When::WithinTheFrame)
                    erase(strip, kStrip);
                target->visit(*renderer, {}, 1);
                renderer->endFrame();
                for (int s = 0; s < kFrames; ++s) {
                    const Rgba expected = s <= frame ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255};
                    for (int x : {s * kStrip + 2, s * kStrip + kStrip - 3})
                        EXPECT_TRUE(near(screenPixel(x, kSize / 2), expected))
                            << "frame " << frame << ", x " << x;
                }
            }
        }
}

// A soft round stamp, stronger on its left, so that filtering, flips and turns all show.
std::shared_ptr<engine::Texture> softStamp() {
    constexpr int kStamp = 20;
    std::vector<uint8_t> rgba(kStamp * kStamp * 4, 255);
    for (int y = 0; y < kStamp; ++y)
        for (int x = 0; x < kStamp; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - kStamp / 2.0f,
                        dy = static_cast<float>(y) + 0.5f - kStamp / 2.0f;
            const float fall = std::clamp(1 - std::sqrt(dx * dx + dy * dy) / (kStamp / 2.0f), 0.0f, 1.0f);
            const float side = x < kStamp / 2 ? 1.0f : 0.6f;
            rgba[(y * kStamp + x) * 4 + 3] = static_cast<uint8_t>(255 * fall * side);
        }
    return std::make_shared<engine::Texture>(Image(kStamp, kStamp, std::move(rgba)));
}

// The finger's erase runs on the CPU: every pixel must come out as the GL's own erase of the
// same quad leaves it, or the rubbed icing would show seams and halos the GL never drew.
TEST_F(RenderTargetTest, ACpuEraseLeavesWhatTheGlsErasingBlendLeaves) {
    constexpr float kTurn = 0.5235988f; // 30 degrees
    const float cosT = std::cos(kTurn), sinT = std::sin(kTurn);
    struct Case {
        const char* name;
        engine::Affine where;
        float opacity = 1;
        engine::Vec2 uv0{0, 1}, uv1{1, 0};
    } cases[] = {
        {"on whole pixels", {1, 0, 0, 1, 20, 22}},
        {"between pixels", {1, 0, 0, 1, 10.3f, 20.7f}},
        {"magnified", {1.7f, 0, 0, 1.7f, 14.4f, 9.6f}},
        {"shrunk", {0.6f, 0, 0, 0.6f, 30.2f, 31.9f}},
        {"turned", {1.3f * cosT, 1.3f * sinT, -1.3f * sinT, 1.3f * cosT, 30, 12}},
        {"half opacity", {1, 0, 0, 1, 25.5f, 25.5f}, 0.5f},
        {"flipped", {1, 0, 0, 1, 22.2f, 18.1f}, 1, {1, 0}, {0, 1}},
        {"over the corner", {1.5f, 0, 0, 1.5f, -9.7f, 50.3f}},
    };
    auto stamp = softStamp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quad quad = Quad::make(c.where, {0, 0, 20, 20}, c.uv0, c.uv1, vertexColor({}, c.opacity, true));
        auto byGl = RenderTarget::create(kSize, kSize), byCpu = RenderTarget::create(kSize, kSize);
        ASSERT_TRUE(byGl->valid() && byCpu->valid());
        for (RenderTarget* t : {byGl.get(), byCpu.get()})
            t->clear({1, 0.5f, 0, 1});
        byGl->begin();
        renderer->submitQuad(0, *stamp, quad, engine::kBlendErase, engine::kMaskAlphaOnly);
        byGl->end();
        // Twice, to see the second cut start from the first; the GL's second erase comes after
        // the CPU's uploads, so it also shows that they leave the GL's state as the renderer needs.
        for (int i = 0; i < 2; ++i)
            byCpu->erase(*stamp, quad);
        byGl->begin();
        renderer->submitQuad(0, *stamp, quad, engine::kBlendErase, engine::kMaskAlphaOnly);
        byGl->end();

        const Image gl = byGl->readPixels(), cpu = byCpu->readPixels();
        int worst = 0, cut = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Rgba a = gl.pixel(x, y), b = cpu.pixel(x, y);
                ASSERT_TRUE(near(b, {a[0], a[1], a[2], b[3]}, 0)) << "colour moved at " << x << ", " << y;
                worst = std::max(worst, std::abs(a[3] - b[3]));
                cut += a[3] < 250;
            }
        EXPECT_LE(worst, 2);
        EXPECT_GT(cut, 20) << "the case must cut a real hole";
    }
}

// The copy the CPU cuts comes from the GL: whatever the GL drew since the last erase must
// survive the next one, though that one uploads whole rows.
TEST_F(RenderTargetTest, AnEraseKeepsWhatTheGlDrewSinceTheLastOne) {
    auto target = RenderTarget::create(kSize, kSize);
    ASSERT_TRUE(target->valid());
    target->clear({1, 0, 0, 1});
    auto stamp = solidTexture({255, 255, 255, 255}, 4, 4);
    target->erase(*stamp, rect(4, 4, 4, 4));
    target->begin();
    renderer->submitQuad(0, white(), rect(0, 0, kSize, kSize, {0, 0, 255}));
    target->end();
    target->erase(*stamp, rect(40, 4, 4, 4));

    const Image pixels = target->readPixels();
    EXPECT_TRUE(near(at(pixels, 20, 5), {0, 0, 255, 255})) << "the rows the second erase uploads";
    EXPECT_TRUE(near(at(pixels, 5, 5), {0, 0, 255, 255})) << "the GL drew over the first hole";
    EXPECT_EQ(at(pixels, 41, 5)[3], 0);
}

TEST_F(RenderTargetTest, SavesPngWithAlphaAndJpegWithout) {
    auto target = RenderTarget::create(16, 8);
    ASSERT_NE(target, nullptr);
    target->clear({0, 0, 0, 0});
    target->begin();
    renderer->submitQuad(0, white(), rect(0, 0, 8, 8, {255, 0, 0}));
    target->end();

    struct Case {
        const char* file;
        ImageFormat format;
        Rgba clearPart;
    } cases[] = {{"RenderedImage.png", ImageFormat::Png, {0, 0, 0, 0}},
                 {"RenderedImage.jpg", ImageFormat::Jpeg, {0, 0, 0, 255}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(target->saveToFile(c.file, c.format)) << c.file;
        Image saved = Image::fromFile(dir / c.file);
        ASSERT_EQ(saved.width(), 16) << c.file;
        ASSERT_EQ(saved.height(), 8) << c.file;
        EXPECT_TRUE(near(at(saved, 2, 2), {255, 0, 0, 255}, 6)) << c.file;
        EXPECT_TRUE(near(at(saved, 13, 2), c.clearPart, 6)) << c.file;
    }
    EXPECT_FALSE(target->saveToFile("no-such-folder/x.png", ImageFormat::Png));
}

// The failure every node factory shares: an empty node and one log line, never a null.
TEST_F(RenderTargetTest, BadSizesGiveAnEmptyTargetAndOneLogLine) {
    engine::setLogToStderr(false);
    for (auto [width, height] : {std::pair{0, 10}, std::pair{10, -1}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        int lines = 0;
        const int sink = engine::addLogSink([&lines](const std::string&, const std::string&) { ++lines; });
        auto target = RenderTarget::create(width, height);
        engine::removeLogSink(sink);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(lines, 1);
        EXPECT_FALSE(target->valid());
        EXPECT_EQ(target->contentSize(), engine::Size());
        EXPECT_TRUE(target->readPixels().empty());
        EXPECT_FALSE(target->saveToFile("empty.png", ImageFormat::Png));
    }
    engine::setLogToStderr(true);
}

} // namespace
