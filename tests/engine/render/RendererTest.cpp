/*
 * Draws small scenes through the renderer and checks both the pixels they leave on the screen and
 * how many draw calls they took. A test runs beginFrame, submits quads or triangles, then runs
 * endFrame, and only after that reads drawCalls and screenPixel. The two checks belong together: a
 * call count shows that commands were merged, and the pixels show that merging changed neither
 * order nor colour. Most scenes use the fixture's red and blue textures, so a pixel's colour tells
 * which command is on top there.
 */
#include "GlTest.h"

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

using engine::BlendFunc;
using engine::ColorMask;
using engine::Image;
using engine::Texture;
using engine::Vertex;

namespace {

class RendererTest : public GlTest {
protected:
    // Pure red and pure blue share no channel, so a mix of the two is recognisable too. GoogleTest
    // builds a new fixture for each test, so no test sees a texture that another has changed.
    std::shared_ptr<Texture> a = solidTexture({255, 0, 0, 255});
    std::shared_ptr<Texture> b = solidTexture({0, 0, 255, 255});
};

// The defaults are the plain state, so a case spells out only what sets a command apart from its
// neighbours.
struct Submit {
    char texture; // 'a' or 'b'
    float z = 0;
    BlendFunc blend = {};
    ColorMask mask = {};
    float opacity = 1;
};

struct BatchCase {
    const char* name;
    std::vector<Submit> submits;
    int drawCalls;
};

// Every quad covers the same 8 x 8 square, so no command can pass another to join an earlier
// batch: the count depends only on which neighbours share state once the commands are sorted by z.
TEST_F(RendererTest, BatchesConsecutiveCommandsThatShareState) {
    // Traced by z: a0, b1, a0 sorts to a, a, b and takes 2 calls, while a1, b0, a-1 sorts to a, b,
    // a and takes 3. The erasing quad splits its row into a a, a, a, which makes 3 although the
    // texture stays the same.
    const BatchCase cases[] = {
        {"one texture", {{'a'}, {'a'}, {'a'}, {'a'}, {'a'}}, 1},
        {"alternating textures", {{'a'}, {'b'}, {'a'}, {'b'}, {'a'}}, 5},
        {"blend change", {{'a'}, {'a'}, {'a', 0, engine::kBlendErase}, {'a'}}, 3},
        {"colour mask change", {{'a'}, {'a', 0, {}, engine::kMaskAlphaOnly}}, 2},
        {"z order brings like together", {{'a', 0}, {'b', 1}, {'a', 0}}, 2},
        {"z order parts like", {{'a', 1}, {'b', 0}, {'a', -1}}, 3},
        // An opaque picture at full opacity gives the same pixels blended or not, so a faded
        // one between joins it and the call blends.
        {"fading keeps an opaque picture together", {{'a'}, {'a', 0, {}, {}, 0.5f}, {'a'}}, 1},
    };
    for (const BatchCase& c : cases) {
        renderer->beginFrame();
        for (const Submit& s : c.submits)
            renderer->submitQuad(s.z, s.texture == 'a' ? *a : *b,
                                 rect(0, 0, 8, 8, {255, 255, 255}, s.opacity), s.blend, s.mask);
        renderer->endFrame();
        EXPECT_EQ(renderer->drawCalls(), c.drawCalls) << c.name;
        // Quads are counted one by one, however they were batched, so a dropped command can't pass
        // for a good merge.
        EXPECT_EQ(renderer->quads(), static_cast<int>(c.submits.size())) << c.name;
    }
}

// A command may join an earlier batch of its state only past commands it shares no pixel with:
// the count falls, and what lies on top stays on top.
TEST_F(RendererTest, CommandsBatchAcrossOthersOnlyWhereTheyDoNotOverlap) {
    struct Square {
        char texture; // 'a' red or 'b' blue
        float x, y, size;
        float z = 0;
    };
    struct Pixel {
        int x, y;
        Rgba colour;
    };
    struct Case {
        const char* name;
        std::vector<Square> squares;
        int drawCalls;
        std::vector<Pixel> pixels;
    };
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // In the row, the third square spans x 32 to 40 and the blue one before it 16 to 24, so it may
    // join the first red one; the second blue joins likewise, giving 2 calls. In "each on the one
    // before" the last red covers part of the blue, and joining the first batch would put it
    // underneath: pixel (20, 20) would turn blue. In the fourth case the last red is clear of the
    // first but lies on the blue at 20 to 44, which is enough to keep it from passing.
    const Case cases[] = {
        {"a row of pictures apart",
         {{'a', 0, 0, 8}, {'b', 16, 0, 8}, {'a', 32, 0, 8}, {'b', 48, 0, 8}},
         2,
         {{4, 4, red}, {20, 4, blue}, {36, 4, red}, {52, 4, blue}}},
        {"apart at different z",
         {{'a', 0, 0, 8, 0}, {'b', 16, 0, 8, 1}, {'a', 32, 0, 8, 2}},
         2,
         {{36, 4, red}}},
        {"each on the one before",
         {{'a', 0, 0, 16}, {'b', 8, 8, 16}, {'a', 16, 16, 16}},
         3,
         {{12, 12, blue}, {20, 20, red}, {4, 4, red}}},
        {"the last on the middle one only",
         {{'a', 0, 0, 8}, {'b', 20, 0, 24}, {'a', 30, 0, 8}},
         3,
         {{4, 4, red}, {34, 4, red}, {24, 4, blue}}},
        {"touching edges count as overlapping",
         {{'a', 0, 0, 8}, {'b', 8, 0, 8}, {'a', 16, 0, 8}},
         3,
         {{12, 4, blue}}},
    };
    for (const Case& c : cases) {
        renderer->beginFrame();
        for (const Square& s : c.squares)
            renderer->submitQuad(s.z, s.texture == 'a' ? *a : *b, rect(s.x, s.y, s.size, s.size));
        renderer->endFrame();
        EXPECT_EQ(renderer->drawCalls(), c.drawCalls) << c.name;
        for (const Pixel& p : c.pixels)
            EXPECT_TRUE(near(screenPixel(p.x, p.y), p.colour)) << c.name << " at " << p.x << ", " << p.y;
    }
}

// A page of glyphs grows in place: what was drawn from it is drawn again from the new picture;
// a picture of another size cannot take its place.
TEST_F(RendererTest, ATextureTakesANewPictureOfItsSize) {
    auto page = solidTexture({255, 0, 0, 255}, 2, 2);
    // Draws the page over the whole screen in a frame of its own, so the returned pixel shows what
    // the texture holds at that moment.
    auto draw = [&] {
        renderer->beginFrame();
        renderer->submitQuad(0, *page, rect(0, 0, 64, 64));
        renderer->endFrame();
        return screenPixel(32, 32);
    };
    EXPECT_TRUE(near(draw(), {255, 0, 0, 255}));
    page->replace(solidImage({0, 0, 255, 255}, 2, 2));
    EXPECT_TRUE(near(draw(), {0, 0, 255, 255}));
    // The refused picture is green, so the blue still on the screen shows that the earlier one
    // stayed, and the width of 2 that the texture's size did too.
    page->replace(solidImage({0, 255, 0, 255}, 4, 4));
    EXPECT_TRUE(near(draw(), {0, 0, 255, 255})) << "another size is refused";
    EXPECT_EQ(page->width(), 2);
}

// The mesh goes between two quads of the same texture; a single call means that triangles and
// quads go into one batch, with the mesh's indices counted from its own first vertex.
TEST_F(RendererTest, MeshesBatchWithQuadsOfTheirTexture) {
    const Vertex v[3] = {{0, 0, 0, 0, {}}, {10, 0, 0, 0, {}}, {0, 10, 0, 0, {}}};
    const uint16_t i[3] = {0, 1, 2};
    renderer->beginFrame();
    renderer->submitQuad(0, *a, rect(20, 20, 8, 8));
    renderer->submitTriangles(0, *a, v, i);
    renderer->submitQuad(0, *a, rect(40, 40, 8, 8));
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 1);
    EXPECT_TRUE(near(screenPixel(2, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(near(screenPixel(44, 44), {255, 0, 0, 255}));
}

TEST_F(RendererTest, BadMeshesAreDropped) {
    // Drawn, this triangle would cover (2, 2) in red, so a black pixel there shows that nothing of
    // either mesh came through.
    const Vertex v[3] = {{0, 0, 0, 0, {}}, {64, 0, 0, 0, {}}, {0, 64, 0, 0, {}}};
    // Three vertices allow the indices 0 to 2; a 3 would read past the mesh's own vertices.
    const uint16_t outOfRange[3] = {0, 1, 3};
    // Four indices make one triangle and a leftover; the whole mesh is dropped, not just the
    // remainder.
    const uint16_t notTriangles[4] = {0, 1, 2, 0};
    renderer->beginFrame();
    renderer->submitTriangles(0, *a, v, outOfRange);
    renderer->submitTriangles(0, *a, v, notTriangles);
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 0);
    EXPECT_TRUE(near(screenPixel(2, 2), {0, 0, 0, 255}));
}

// 16 bit indices reach 65536 vertices: a batch past that must start over, not wrap around.
TEST_F(RendererTest, ABatchSplitsAt65536Vertices) {
    // At four vertices a quad, 16384 quads fill a batch exactly, and the one added here is the
    // first that no longer fits.
    constexpr int kQuads = 65536 / 4 + 1;
    auto white = engine::TextureCache::get().white();
    renderer->beginFrame();
    for (int q = 0; q < kQuads - 1; ++q)
        renderer->submitQuad(0, *white, rect(0, 0, 1, 1, {255, 0, 0}));
    // Indices that wrapped to 0 would draw the red corner again and leave (60, 60) black. The
    // black pixel checked at (30, 30) guards against a quad stretched between the two corners.
    renderer->submitQuad(0, *white, rect(60, 60, 1, 1, {0, 255, 0}));
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 2);
    EXPECT_TRUE(near(screenPixel(0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(near(screenPixel(60, 60), {0, 255, 0, 255}));
    EXPECT_TRUE(near(screenPixel(30, 30), {0, 0, 0, 255}));
}

TEST_F(RendererTest, GlobalZDecidesWhatIsOnTopAndEqualZKeepsSubmissionOrder) {
    // The squares overlap from 16 to 32 on both axes: (24, 24) lies in both, while (8, 8) and (40,
    // 40) lie in one each and must keep their colour whatever the order. With both at z 0, blue
    // wins because it is submitted last.
    struct Case {
        float redZ, blueZ;
        Rgba top;
    } cases[] = {{1, 0, {255, 0, 0, 255}}, {0, 1, {0, 0, 255, 255}}, {0, 0, {0, 0, 255, 255}}};
    for (const Case& c : cases) {
        renderer->beginFrame();
        renderer->submitQuad(c.redZ, *a, rect(0, 0, 32, 32));
        renderer->submitQuad(c.blueZ, *b, rect(16, 16, 32, 32));
        renderer->endFrame();
        EXPECT_TRUE(near(screenPixel(24, 24), c.top)) << c.redZ << " " << c.blueZ;
        EXPECT_TRUE(near(screenPixel(8, 8), {255, 0, 0, 255}));
        EXPECT_TRUE(near(screenPixel(40, 40), {0, 0, 255, 255}));
    }
}

TEST_F(RendererTest, OriginIsBottomLeftAndTheScreenStartsBlack) {
    renderer->beginFrame();
    // The sides differ so that swapped axes show as well as a flipped screen: (15, 7) is the last
    // pixel inside, (16, 7) and (15, 8) are the first ones outside.
    renderer->submitQuad(0, *a, rect(0, 0, 16, 8));
    renderer->endFrame();
    EXPECT_TRUE(near(screenPixel(15, 7), {255, 0, 0, 255}));
    EXPECT_TRUE(near(screenPixel(16, 7), {0, 0, 0, 255}));
    EXPECT_TRUE(near(screenPixel(15, 8), {0, 0, 0, 255}));
    EXPECT_TRUE(near(screenPixel(63, 63), {0, 0, 0, 255}));
}

TEST_F(RendererTest, PointsLargerThanPixelsScaleTheScene) {
    // Two points go to a pixel here, so the 64 point quad ends at pixel 32: 31 is red, 33 is still
    // black.
    renderer->setViewport(kSize, kSize, {128, 128});
    renderer->beginFrame();
    renderer->submitQuad(0, *a, rect(0, 0, 64, 64));
    renderer->endFrame();
    EXPECT_TRUE(near(screenPixel(31, 31), {255, 0, 0, 255}));
    EXPECT_TRUE(near(screenPixel(33, 33), {0, 0, 0, 255}));
}

// Pictures are premultiplied on upload, vertex colours by the tint and opacity; drawn over black.
TEST_F(RendererTest, OpacityTintAndPictureAlphaBlendOverWhatIsBelow) {
    // For the half alpha red over blue, premultiplying gives red 255 * 128 / 255 = 128, and the
    // blue below keeps 255 * (1 - 128 / 255) = 127. An `over` of all zeroes adds nothing, which
    // leaves the black screen as the background.
    struct Case {
        const char* name;
        Rgba picture;
        engine::Color3B tint;
        float opacity;
        Rgba over;
        Rgba expected;
    } cases[] = {
        {"opaque", {255, 255, 255, 255}, {255, 255, 255}, 1, {0, 0, 0, 0}, {255, 255, 255, 255}},
        {"half opacity over black",
         {255, 255, 255, 255},
         {255, 255, 255},
         0.5f,
         {0, 0, 0, 0},
         {128, 128, 128, 255}},
        {"tint", {255, 255, 255, 255}, {255, 0, 128}, 1, {0, 0, 0, 0}, {255, 0, 128, 255}},
        {"half alpha picture", {255, 0, 0, 128}, {255, 255, 255}, 1, {0, 0, 0, 0}, {128, 0, 0, 255}},
        {"half alpha over blue", {255, 0, 0, 128}, {255, 255, 255}, 1, {0, 0, 255, 255}, {128, 0, 127, 255}},
        {"invisible", {255, 255, 255, 255}, {255, 255, 255}, 0, {0, 255, 0, 255}, {0, 255, 0, 255}},
        {"opaque over blue", {255, 0, 0, 255}, {255, 255, 255}, 1, {0, 0, 255, 255}, {255, 0, 0, 255}},
        {"opaque faded over blue",
         {255, 0, 0, 255},
         {255, 255, 255},
         0.5f,
         {0, 0, 255, 255},
         {128, 0, 127, 255}},
    };
    for (const Case& c : cases) {
        auto picture = solidTexture(c.picture, 4, 4);
        auto below = solidTexture(c.over);
        renderer->beginFrame();
        renderer->submitQuad(0, *below, rect(0, 0, 64, 64));
        // Both quads have z 0, so submission order alone puts the picture above `below`.
        renderer->submitQuad(0, *picture, rect(0, 0, 64, 64, c.tint, c.opacity));
        renderer->endFrame();
        EXPECT_TRUE(near(screenPixel(32, 32), c.expected)) << c.name;
    }
}

// White commands draw with the plain program, which leaves the vertex colour out: a tinted or
// faded command batched with white ones, or drawn after them, must still show its colour.
TEST_F(RendererTest, WhiteAndTintedCommandsEachKeepTheirColourWhateverTheyAreBatchedWith) {
    struct Draw {
        char texture; // 'a' red, 'b' blue
        engine::Color3B tint;
        float opacity;
        Rgba expected;
    };
    const Draw whiteA{'a', {255, 255, 255}, 1, {255, 0, 0, 255}};
    const Draw greyA{'a', {128, 128, 128}, 1, {128, 0, 0, 255}};
    const Draw fadedA{'a', {255, 255, 255}, 0.5f, {128, 0, 0, 255}};
    const Draw whiteB{'b', {255, 255, 255}, 1, {0, 0, 255, 255}};
    // The tint multiplies the picture: blue (0, 0, 255) times green (0, 255, 0) is black in every
    // channel. Were the tint left out, the square would show blue.
    const Draw greenB{'b', {0, 255, 0}, 1, {0, 0, 0, 255}};
    // The squares stand side by side and touching edges count as overlapping, so none may pass its
    // neighbour: alternating pictures take 4 calls for 4 draws, and the state has to be right at
    // each change between white and tinted.
    struct Case {
        const char* name;
        std::vector<Draw> draws;
        int drawCalls;
    } cases[] = {
        {"a tinted one among white ones", {whiteA, greyA, whiteA}, 1},
        {"a faded one after a white one", {whiteA, fadedA}, 1},
        {"white after tinted, across pictures", {greyA, whiteB, fadedA, whiteB}, 4},
        {"tinted after white, across pictures", {whiteB, greyA, whiteB, whiteA}, 4},
        {"tinted to nothing after white", {whiteA, greenB}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->beginFrame();
        for (size_t i = 0; i < c.draws.size(); ++i) {
            const Draw& d = c.draws[i];
            renderer->submitQuad(0, d.texture == 'a' ? *a : *b,
                                 rect(static_cast<float>(i) * 16, 0, 16, 16, d.tint, d.opacity));
        }
        renderer->endFrame();
        EXPECT_EQ(renderer->drawCalls(), c.drawCalls);
        for (size_t i = 0; i < c.draws.size(); ++i)
            EXPECT_TRUE(near(screenPixel(static_cast<int>(i) * 16 + 8, 8), c.draws[i].expected)) << i;
    }
}

// Only a picture whose every alpha is 255 may be drawn unblended; what the GL draws into never.
TEST_F(RendererTest, APictureIsOpaqueOnlyWithoutAnyTransparency) {
    std::vector<uint8_t> oneSeeThrough(4 * 4 * 4, 255);
    // Pixel 5 is (1, 1) of the 4 x 4 picture and + 3 is its alpha byte. One step below 255 in a
    // single pixel is the smallest transparency there can be, and it must already count.
    oneSeeThrough[5 * 4 + 3] = 254;
    EXPECT_TRUE(solidTexture({10, 20, 30, 255}, 4, 4)->opaque());
    EXPECT_FALSE(std::make_shared<Texture>(Image(4, 4, oneSeeThrough))->opaque());
    EXPECT_FALSE(std::make_shared<Texture>(Image())->opaque());
    EXPECT_FALSE(Texture::createRenderable(4, 4)->opaque());
    auto page = solidTexture({255, 255, 255, 255}, 4, 4);
    page->replace(Image(4, 4, oneSeeThrough));
    EXPECT_FALSE(page->opaque()) << "a new picture decides again";
}

TEST_F(RendererTest, CommandsOutsideAFrameAreDropped) {
    // Submitted before beginFrame, the quad must not wait for the next frame, where it would fill
    // the screen red.
    renderer->submitQuad(0, *a, rect(0, 0, 64, 64));
    renderer->beginFrame();
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 0);
    EXPECT_TRUE(near(screenPixel(32, 32), {0, 0, 0, 255}));
}

TEST_F(RendererTest, DrawsASceneWithColourLayersInTreeOrder) {
    engine::Director::get().setVisibleSize({64, 64});
    auto scene = engine::Scene::create();
    auto* back = scene->addChild(engine::LayerColor::create({0, 255, 0}, 255, {64, 64}));
    // As a child of `back`, it is drawn after its parent and so on top. Its opacity of 128 mixes
    // to 128 red and 255 - 128 = 127 green.
    auto* front = back->addChild(engine::LayerColor::create({255, 0, 0}, 128, {32, 32}));
    front->setPosition(16, 16);
    renderer->drawScene(*scene);
    EXPECT_TRUE(near(screenPixel(4, 4), {0, 255, 0, 255}));
    EXPECT_TRUE(near(screenPixel(32, 32), {128, 127, 0, 255}));
    EXPECT_EQ(renderer->drawCalls(), 1) << "the white texture in one call, blended where it must";
}

// Only Mesa's software rasterisers get the renderer's own waits around render targets; a phone's
// GPU orders a target's writes before its reads by itself, and a wait there would stall the CPU.
TEST(RendererWaitsTest, OnlySoftwareRasterisersAreWaitedFor) {
    const struct {
        const char* glRenderer;
        bool waits;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mali-G78", false},
        {"Adreno (TM) 640", false},
        {"PowerVR Rogue GE8320", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::Renderer::waitsForTargets(c.glRenderer), c.waits) << c.glRenderer;
}

} // namespace
