/*
 * Checks the Sprite node's picture, size and texture rect, and that leaving out transparent
 * margins does not alter what is drawn. The first tests read the node's state and the log after
 * good and bad files. The drawing tests run a scene for a frame and probe the screen, resetting
 * the Director between cases so that no scene carries over. The margin test draws the same setup
 * twice, once with Sprite and once with a subclass that fills its whole rect, then compares the
 * two screens and the renderer's count of blended pixels.
 */
#include "tests/engine/nodes/Pictures.h"
#include "tests/support/EngineTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

#include <fstream>
#include <utility>

using engine::Rect;
using engine::Size;
using engine::Sprite;

namespace {

class SpriteTest : public testsupport::EngineTest {};

TEST_F(SpriteTest, AMissingOrUndecodablePictureGivesAnEmptySpriteAndOneLogLine) {
    const std::string bad = writablePath() + "bad.png";
    std::ofstream(bad) << "not a picture at all";
    const std::string good = solidPicture(writablePath() + "good.png", 20, 10, {255, 0, 0, 255});
    for (const std::string& file : {writablePath() + "nowhere.png", bad}) {
        SCOPED_TRACE(file);
        // All log lines are counted here, not just those about sprites, so each failed load may
        // add one line and nothing else.
        size_t before = logLines().size();
        auto sprite = Sprite::create(file);
        EXPECT_EQ(sprite->texture(), nullptr);
        EXPECT_EQ(sprite->contentSize(), Size());
        EXPECT_EQ(logLines().size(), before + 1);

        // A sprite that had a picture loses it, and its size with it.
        auto changed = Sprite::create(good);
        // An assertion rather than an expectation: if the good picture had not loaded, the size
        // would be empty already and the check after setTexture() would prove nothing.
        ASSERT_EQ(changed->contentSize(), Size(20, 10));
        before = logLines().size();
        changed->setTexture(file);
        EXPECT_EQ(changed->contentSize(), Size());
        EXPECT_EQ(logLines().size(), before + 1);
    }

    // An empty sprite in a drawn scene draws nothing and breaks nothing.
    useSize(64, 64);
    // Drawing is switched on only for this last part; the checks above need nothing but the
    // sprite's state.
    enableDrawing();
    auto scene = engine::Scene::create();
    scene->addChild(Sprite::create(bad))->setPosition(32, 32);
    engine::Director::get().runWithScene(scene);
    frames(2);
    EXPECT_TRUE(near(screen().pixel(32, 31), {0, 0, 0, 255}));
}

TEST_F(SpriteTest, AChangeOfPictureTakesTheNewSizeAndShowsAllOfIt) {
    const std::string wide = solidPicture(writablePath() + "wide.png", 40, 20, {255, 0, 0, 255});
    const std::string tall = solidPicture(writablePath() + "tall.png", 10, 30, {0, 0, 255, 255});
    auto sprite = Sprite::create(wide);
    EXPECT_EQ(sprite->contentSize(), Size(40, 20));
    // Sets a rect smaller than the picture, so that the next change of texture has something to
    // discard. If the old rect survived, the size would stay 12 by 8.
    sprite->setTextureRect({4, 2, 12, 8});
    EXPECT_EQ(sprite->contentSize(), Size(12, 8));

    sprite->setTexture(tall);
    EXPECT_EQ(sprite->contentSize(), Size(10, 30));
    EXPECT_EQ(sprite->textureRect(), (Rect{0, 0, 10, 30}));
    // Hit areas follow the picture.
    sprite->setPosition(100, 100);
    sprite->setScale(2);
    // The 10 by 30 picture doubled is 20 by 60, and centred on (100, 100) it starts at 100 - 10 =
    // 90 and 100 - 30 = 70.
    EXPECT_EQ(sprite->boundingBox(), (Rect{90, 70, 20, 60}));
}

// The rect counts from the picture's top-left corner: a flipped v would show the wrong quarter.
TEST_F(SpriteTest, ATextureRectShowsThatPartOfThePicture) {
    useSize(64, 64);
    enableDrawing();
    const std::string file = quarterPicture(writablePath() + "quarters.png", 32);
    struct Case {
        const char* name;
        Rect rect;
        Rgba low, high; // near the shown part's bottom-left and top-right corners
    } cases[] = {
        {"top left", {0, 0, 16, 16}, kRed, kRed},        {"top right", {16, 0, 16, 16}, kGreen, kGreen},
        {"bottom left", {0, 16, 16, 16}, kBlue, kBlue},  {"bottom right", {16, 16, 16, 16}, kWhite, kWhite},
        {"right half", {16, 0, 16, 32}, kWhite, kGreen}, {"bottom half", {0, 16, 32, 16}, kBlue, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = engine::Scene::create();
        Sprite* sprite = scene->addChild(Sprite::create(file));
        sprite->setTextureRect(c.rect);
        // With the anchor in the corner, position (8, 8) is the sprite's bottom-left, and the
        // probes can be worked out from the rect's size alone.
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(8, 8);
        engine::Director::get().runWithScene(scene);
        frames(1);
        EXPECT_EQ(sprite->contentSize(), c.rect.size);
        engine::Image shot = screen();
        // For the right half, 16 by 32, these are 24 and 40. The probe near the top-right is then
        // (22, 38), and those just outside are (25, 12) and (12, 41).
        const int right = 8 + static_cast<int>(c.rect.size.width),
                  top = 8 + static_cast<int>(c.rect.size.height);
        // One pixel in from each edge, so that filtering at the cut does not count.
        EXPECT_TRUE(near(screenPixel(shot, 9, 9), c.low));
        EXPECT_TRUE(near(screenPixel(shot, right - 2, top - 2), c.high));
        EXPECT_TRUE(near(screenPixel(shot, right + 1, 12), kBlack));
        EXPECT_TRUE(near(screenPixel(shot, 12, top + 1), kBlack));
        // Drops this case's scene before the next one is built.
        engine::Director::get().reset();
    }
}

// A sprite drawn as the whole of its rect, margins and all: what a trimmed sprite must match.
class WholeSprite : public Sprite {
public:
    using Sprite::Sprite;
    // Texture coordinates are the rect's edges divided by the texture's size, with v counted from
    // the top, so the quad's lower corner takes `bottom` and its upper one `top`. The rect {10, 2,
    // 12, 9} of the 24 by 20 picture gives u from 10/24 to 22/24 and v from 0.1 to 0.55. Flips
    // swap coordinates and leave the corners in place. The sprite must have a texture, since it is
    // used without a check.
    void draw(engine::Renderer& renderer, const engine::Affine& world, float opacity) override {
        const engine::Texture& t = *texture();
        const Rect r = textureRect();
        float left = r.minX() / t.width(), right = r.maxX() / t.width();
        float top = r.minY() / t.height(), bottom = r.maxY() / t.height();
        if (isFlippedX())
            std::swap(left, right);
        if (isFlippedY())
            std::swap(top, bottom);
        renderer.submitQuad(globalZOrder(), t,
                            engine::Quad::make(world, {0, 0, contentSize().width, contentSize().height},
                                               {left, bottom}, {right, top},
                                               engine::vertexColor(color(), opacity, true)),
                            blendFunc(), colorMask());
    }
};

// 24 x 20 with a transparent margin around a 10 x 9 block whose colours run across it and
// whose rim is half transparent; `blank` leaves nothing visible at all.
engine::Image marginPicture(bool blank) {
    std::vector<uint8_t> p;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
            // Columns 6 to 15 and rows 5 to 13 make the block. A blank picture keeps its colours
            // and loses only its alpha.
            const bool inside = !blank && x >= 6 && x < 16 && y >= 5 && y < 14;
            const bool rim = x == 6 || x == 15 || y == 5 || y == 13;
            const uint8_t a = !inside ? 0 : rim ? 128 : 255;
            // The cast wraps past 255: red is 240 at column 12 and 260 - 256 = 4 at column 13.
            // That gives a sharp step inside the block, where a shifted texture coordinate would
            // show.
            p.insert(p.end(), {static_cast<uint8_t>(20 * x), static_cast<uint8_t>(12 * y), 200, a});
        }
    return engine::Image(24, 20, std::move(p));
}

// Leaving out a picture's transparent margins must not change a pixel, however the sprite is
// placed, cut or blended, and must fill less where it leaves something out.
TEST_F(SpriteTest, APictureTransparentMarginsAreLeftOutWithoutChangingAPixel) {
    useSize(64, 64);
    enableDrawing();
    auto picture = std::make_shared<engine::Texture>(marginPicture(false));
    auto blank = std::make_shared<engine::Texture>(marginPicture(true));
    auto ground =
        std::make_shared<engine::Texture>(engine::Image(1, 1, std::vector<uint8_t>{90, 140, 60, 255}));
    // `leavesOut` is false only for the blend that replaces what is under it: there a transparent
    // pixel still overwrites the ground, so the margins have to be drawn. For the cutting rect,
    // columns 10 to 21 and rows 2 to 10, the block covers just columns 10 to 15 and rows 5 to 10,
    // which leaves margins at the right and the top.
    struct Case {
        const char* name;
        engine::Vec2 at;
        float scale, rotation;
        bool flipX, flipY;
        Rect rect; // empty: the whole picture
        engine::BlendFunc blend;
        bool blankPicture;
        bool leavesOut; // fills fewer pixels than the whole rect
    } cases[] = {
        {"on whole pixels", {32, 32}, 1, 0, false, false, {}, engine::kBlendPremultiplied, false, true},
        {"between pixels, enlarged",
         {31.5f, 30.25f},
         1.5f,
         0,
         false,
         false,
         {},
         engine::kBlendPremultiplied,
         false,
         true},
        {"turned and enlarged",
         {32, 32},
         2.25f,
         30,
         false,
         false,
         {},
         engine::kBlendPremultiplied,
         false,
         true},
        {"flipped both ways, shrunk",
         {30.7f, 33.1f},
         0.6f,
         0,
         true,
         true,
         {},
         engine::kBlendPremultiplied,
         false,
         true},
        {"a rect cutting the block",
         {32, 32},
         2,
         0,
         false,
         false,
         {10, 2, 12, 9},
         engine::kBlendPremultiplied,
         false,
         true},
        {"added light", {32.4f, 32}, 1.75f, 10, true, false, {}, {GL_ONE, GL_ONE}, false, true},
        {"erasing", {32, 32}, 2, 0, false, false, {}, engine::kBlendErase, false, true},
        {"replacing what is under it", {32, 32}, 1.5f, 0, false, false, {}, {GL_ONE, GL_ZERO}, false, false},
        {"nothing visible", {32, 32}, 2, 0, false, false, {}, engine::kBlendPremultiplied, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds a fresh scene for the given sprite and returns the screen with the blended pixels
        // of its one frame. Both sprites go through it with the same settings, so a difference can
        // come only from how they draw.
        auto draw = [&](std::shared_ptr<Sprite> sprite) {
            auto scene = engine::Scene::create();
            Sprite* under = scene->addChild(Sprite::createWithTexture(ground));
            // The ground is a single opaque pixel enlarged to the whole 64 by 64 screen. Blends
            // that erase or add need something under them to show a difference.
            under->setScale(64);
            under->setPosition(32, 32);
            Sprite* s = scene->addChild(std::move(sprite));
            if (c.rect.size.width > 0)
                s->setTextureRect(c.rect);
            s->setPosition(c.at);
            s->setScale(c.scale);
            s->setRotation(c.rotation);
            s->setFlippedX(c.flipX);
            s->setFlippedY(c.flipY);
            s->setBlendFunc(c.blend);
            engine::Director::get().runWithScene(scene);
            // The count runs on from frame to frame, so the frame's own share is the difference of
            // two readings.
            const double before = engine::Renderer::active()->fillStats().blendedPixels;
            frames(1);
            const double filled = engine::Renderer::active()->fillStats().blendedPixels - before;
            // The scene can go once its frame is counted; screen() then reads the picture that
            // frame left behind.
            engine::Director::get().reset();
            return std::pair(screen(), filled);
        };
        const auto& texture = c.blankPicture ? blank : picture;
        auto [trimmed, trimmedFill] = draw(std::make_shared<Sprite>(texture));
        auto [whole, wholeFill] = draw(std::make_shared<WholeSprite>(texture));
        // Compared exactly, with no tolerance, over the whole screen.
        EXPECT_EQ(trimmed.pixels(), whole.pixels());
        if (c.leavesOut)
            EXPECT_LT(trimmedFill, wholeFill);
        else
            EXPECT_EQ(trimmedFill, wholeFill);
    }
}

} // namespace
