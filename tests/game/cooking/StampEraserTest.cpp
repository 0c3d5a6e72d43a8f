#include "game/cooking/StampEraser.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

constexpr int kTarget = 64;
constexpr int kStamp = 16;

// A stamp whose left half is opaque and right half clear, so a test sees its shape, not its box.
std::shared_ptr<Sprite> halfStamp() {
    std::vector<uint8_t> rgba(kStamp * kStamp * 4, 0);
    for (int y = 0; y < kStamp; ++y)
        for (int x = 0; x < kStamp / 2; ++x)
            rgba[(y * kStamp + x) * 4 + 3] = 255;
    auto stamp = Sprite::createWithTexture(std::make_shared<Texture>(Image(kStamp, kStamp, std::move(rgba))));
    StampEraser::prepare(*stamp);
    return stamp;
}

class StampEraserTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        target = RenderTarget::create(kTarget, kTarget);
        ASSERT_TRUE(target);
        target->clear({1, 0, 0, 1});
    }

    // Alpha at a world point (from the bottom-left) of the target.
    std::array<uint8_t, 4> at(int x, int y) const { return target->readPixels().pixel(x, kTarget - 1 - y); }

    std::shared_ptr<RenderTarget> target;
};

TEST_F(StampEraserTest, CutsTheStampsOpaquePixelsOutOfTheAlphaAndKeepsTheColour) {
    auto stamp = halfStamp();
    stamp->setPosition(20, 20);
    StampEraser::erase(*target, *stamp);

    // The stamp covers x 12..27, y 12..27; its opaque half is x 12..19.
    EXPECT_EQ(at(14, 20)[3], 0);
    EXPECT_EQ(at(14, 20)[0], 255) << "the colour stays under the hole";
    EXPECT_EQ(at(24, 20)[3], 255) << "the stamp's clear half erases nothing";
    EXPECT_EQ(at(14, 40)[3], 255) << "outside the stamp nothing changes";
    EXPECT_FALSE(stamp->isVisible()) << "a stamp is never drawn on the screen";
}

TEST_F(StampEraserTest, HolesAddUpAsTheStampMovesAndNoneIsAGlDraw) {
    auto stamp = halfStamp();
    Renderer& renderer = *Renderer::active();
    for (int x : {14, 34, 54}) {
        const int before = renderer.quads();
        stamp->setPosition(static_cast<float>(x), 40);
        StampEraser::erase(*target, *stamp);
        EXPECT_EQ(renderer.quads(), before) << "cut on the CPU: no list of the GL's for the target";
    }
    for (int x : {8, 28, 48})
        EXPECT_EQ(at(x, 40)[3], 0) << "hole at x " << x;
}

TEST_F(StampEraserTest, AStampInAParentCutsWhereAndAsStronglyAsItWouldShow) {
    auto parent = std::make_shared<Node>();
    parent->setPosition(10, 10);
    parent->setScale(2);
    parent->setOpacity(128);
    Sprite* stamp = parent->addChild(halfStamp());
    stamp->setPosition(10, 10);
    StampEraser::erase(*target, *stamp);

    // At (30, 30), 32 wide: its opaque half is x 14..29, at half strength.
    EXPECT_NEAR(at(18, 30)[3], 127, 2);
    EXPECT_EQ(at(34, 30)[3], 255);
    EXPECT_EQ(at(18, 10)[3], 255) << "below the stamp's scaled box";
}

} // namespace
