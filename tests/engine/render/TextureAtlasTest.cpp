// Pictures on shared pages: where they go, that they draw as themselves (no neighbour bleeding
// in, the right pixels after the page grows or they move), and that a page's pictures batch.
#include "GlTest.h"

#include "engine/render/GlContext.h"
#include "engine/render/TextureAtlas.h"

#include <algorithm>

using engine::kAtlasPadding;
using engine::kAtlasPageSide;
using engine::kMaxAtlasPictureSide;
using engine::Texture;
using engine::TextureAtlas;
using engine::TextureCache;

namespace {

std::shared_ptr<Texture> picture(Rgba c, int w = 4, int h = 4) {
    return solidTexture(c, w, h);
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

using AtlasTest = GlTest;

struct PlaceCase {
    const char* name;
    int width, height;
    bool onPage;
};

TEST_F(AtlasTest, PicturesUpToTheLimitShareAPageLargerOnesStayAlone) {
    const PlaceCase cases[] = {
        {"one pixel", 1, 1, true},
        {"exactly at the limit", kMaxAtlasPictureSide, kMaxAtlasPictureSide, true},
        {"one too wide", kMaxAtlasPictureSide + 1, 8, false},
        {"one too tall", 8, kMaxAtlasPictureSide + 1, false},
        {"a background", 768, 1024, false},
    };
    for (const PlaceCase& c : cases) {
        TextureAtlas atlas;
        auto t = picture(kRed, c.width, c.height);
        EXPECT_EQ(atlas.place(*t), c.onPage) << c.name;
        EXPECT_EQ(t->onPage(), c.onPage) << c.name;
        EXPECT_EQ(t->size(), engine::Size(static_cast<float>(c.width), static_cast<float>(c.height)))
            << c.name;
        EXPECT_EQ(t->sheet() == t.get(), !c.onPage) << c.name;
    }
}

TEST_F(AtlasTest, AFullPageOpensASecondAndBothDraw) {
    TextureAtlas atlas;
    // Pictures at the limit, padding and all, fit this many a row and as many rows.
    constexpr int kPerSide = kAtlasPageSide / (kMaxAtlasPictureSide + 2 * kAtlasPadding);
    std::vector<std::shared_ptr<Texture>> pictures;
    for (int i = 0; i < kPerSide * kPerSide + 1; ++i) {
        pictures.push_back(picture(i % 2 ? kBlue : kRed, kMaxAtlasPictureSide, kMaxAtlasPictureSide));
        ASSERT_TRUE(atlas.place(*pictures.back())) << i;
    }
    EXPECT_EQ(atlas.pageCount(), 2u);
    const void* first = pictures.front()->sheet();
    EXPECT_TRUE(
        std::all_of(pictures.begin(), pictures.end() - 1, [&](auto& t) { return t->sheet() == first; }));
    EXPECT_NE(pictures.back()->sheet(), first);

    renderer->beginFrame();
    renderer->submitQuad(0, *pictures[kPerSide * kPerSide - 1], rect(0, 0, 32, 64));
    renderer->submitQuad(0, *pictures.back(), rect(32, 0, 32, 64));
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 2);
    EXPECT_TRUE(near(screenPixel(16, 32), (kPerSide * kPerSide - 1) % 2 ? kBlue : kRed));
    EXPECT_TRUE(near(screenPixel(48, 32), kPerSide * kPerSide % 2 ? kBlue : kRed));

    pictures.clear();
    EXPECT_EQ(atlas.pageCount(), 0u) << "a page lives only while one of its pictures is held";
}

// A 2 x 2 picture magnified to the whole screen samples its edge texels half outside itself:
// without repeated edges its border would mix in whatever lies next to it on the page.
TEST_F(AtlasTest, FilteringAtAPicturesEdgeReadsOnlyThePicture) {
    TextureAtlas atlas;
    auto red = picture(kRed, 2, 2);
    auto blue = picture(kBlue, 2, 2);
    auto green = picture(kGreen, 2, 2);
    ASSERT_TRUE(atlas.place(*blue) && atlas.place(*red) && atlas.place(*green));
    ASSERT_EQ(red->sheet(), blue->sheet());
    renderer->beginFrame();
    renderer->submitQuad(0, *red, rect(0, 0, kSize, kSize));
    renderer->endFrame();
    for (int x : {0, 1, kSize / 2, kSize - 2, kSize - 1})
        for (int y : {0, 1, kSize / 2, kSize - 2, kSize - 1})
            EXPECT_TRUE(near(screenPixel(x, y), kRed)) << x << ", " << y;
}

TEST_F(AtlasTest, PicturesOfOnePageGoOutInOneCallEachShowingItself) {
    TextureAtlas atlas;
    auto red = picture(kRed);
    auto blue = picture(kBlue);
    ASSERT_TRUE(atlas.place(*red) && atlas.place(*blue));
    renderer->beginFrame();
    // On each other in turn, which two textures of their own cost a call each.
    for (int i = 0; i < 4; ++i)
        renderer->submitQuad(0, i % 2 ? *blue : *red, rect(static_cast<float>(i * 8), 0, 24, 24));
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 1);
    EXPECT_TRUE(near(screenPixel(4, 12), kRed));
    EXPECT_TRUE(near(screenPixel(12, 12), kBlue));
    EXPECT_TRUE(near(screenPixel(20, 12), kRed));
    EXPECT_TRUE(near(screenPixel(44, 12), kBlue));
    EXPECT_TRUE(near(screenPixel(44, 30), kBlack)) << "nothing past the quads";
}

// Pages are made as tall as what they hold; one grown after its first draw keeps what it drew.
TEST_F(AtlasTest, APageGrownAfterItsFirstDrawKeepsItsPictures) {
    TextureAtlas atlas;
    auto red = picture(kRed);
    ASSERT_TRUE(atlas.place(*red));
    const size_t before = atlas.bytes();
    renderer->beginFrame();
    renderer->submitQuad(0, *red, rect(0, 0, 16, 16));
    renderer->endFrame();

    std::vector<std::shared_ptr<Texture>> more;
    while (atlas.bytes() == before) {
        more.push_back(picture(kBlue, kMaxAtlasPictureSide, kMaxAtlasPictureSide));
        ASSERT_TRUE(atlas.place(*more.back()));
    }
    ASSERT_EQ(more.back()->sheet(), red->sheet());
    renderer->beginFrame();
    renderer->submitQuad(0, *red, rect(0, 0, 16, 16));
    renderer->submitQuad(0, *more.back(), rect(32, 0, 16, 16));
    renderer->endFrame();
    EXPECT_TRUE(near(screenPixel(8, 8), kRed));
    EXPECT_TRUE(near(screenPixel(40, 8), kBlue));
}

// The cache's pictures, as a screen takes them from files and downloads.
class AtlasCacheTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        engine::Files::get().clearSearchPaths();
        engine::Files::get().addSearchPath(dir.path());
        for (const auto& [name, colour] :
             {std::pair{"red.png", kRed}, {"blue.png", kBlue}, {"green.png", kGreen}})
            ASSERT_TRUE(solidImage(colour, 4, 4).save(dir / name, engine::ImageFormat::Png));
    }
    void TearDown() override {
        GlTest::TearDown();
        engine::Files::get().clearSearchPaths();
    }
    void draw(const std::vector<std::pair<const Texture*, float>>& at) {
        renderer->beginFrame();
        for (const auto& [texture, x] : at)
            renderer->submitQuad(0, *texture, rect(x, 0, 16, 16));
        renderer->endFrame();
    }
    TextureCache& cache = TextureCache::get();
};

struct MoveCase {
    const char* name;
    // Drawn before the move (on the old page's GL texture) or only after it.
    bool drawnBefore;
};

// A navigation: the old screen's pictures on their page, the new screen's on a page of its own,
// then the old screen goes. What both show moves to the new page, and the old page goes.
TEST_F(AtlasCacheTest, SurvivorsMoveToTheNewScreensPageAndTheOldPageGoes) {
    const MoveCase cases[] = {{"drawn on the old page", true}, {"not drawn yet", false}};
    for (const MoveCase& c : cases) {
        cache.removeAllTextures();
        cache.sealPages();
        auto onlyOld = cache.addImage("red.png");
        auto shared = cache.addImage("blue.png");
        ASSERT_TRUE(onlyOld && shared);
        std::weak_ptr<Texture> oldPicture = onlyOld;
        const void* oldPage = shared->sheet();
        if (c.drawnBefore)
            draw({{onlyOld.get(), 0}, {shared.get(), 16}});

        cache.removeUnusedTextures();
        cache.sealPages();
        auto onlyNew = cache.addImage("green.png");
        ASSERT_TRUE(onlyNew);
        EXPECT_NE(onlyNew->sheet(), oldPage) << c.name;
        const size_t pages = cache.atlas().pageCount();

        onlyOld.reset();
        cache.removeUnusedTextures();
        EXPECT_TRUE(oldPicture.expired()) << c.name;
        EXPECT_EQ(shared->sheet(), onlyNew->sheet()) << c.name;
        EXPECT_EQ(cache.atlas().pageCount(), pages - 1) << c.name;

        draw({{shared.get(), 0}, {onlyNew.get(), 16}});
        EXPECT_EQ(renderer->drawCalls(), 1) << c.name;
        EXPECT_TRUE(near(screenPixel(8, 8), kBlue)) << c.name;
        EXPECT_TRUE(near(screenPixel(24, 8), kGreen)) << c.name;
    }
}

// The more-games list's sixteen icons come one by one while the list shows; they join the open
// page as they arrive and the list draws them in one call.
TEST_F(AtlasCacheTest, DownloadedIconsArrivingOneByOneDrawInOneCall) {
    constexpr int kIcons = 16;
    std::vector<std::shared_ptr<Texture>> icons;
    for (int i = 0; i < kIcons; ++i) {
        const auto shade = static_cast<uint8_t>(i * 16);
        const std::vector<uint8_t> png =
            solidImage({shade, 100, 200, 255}, 8, 8).encode(engine::ImageFormat::Png);
        icons.push_back(cache.addImage("https://example.com/icon" + std::to_string(i), png));
        ASSERT_NE(icons.back(), nullptr);
        renderer->beginFrame();
        for (int k = 0; k <= i; ++k)
            renderer->submitQuad(0, *icons[k],
                                 rect(static_cast<float>(k % 8) * 8, k < 8 ? 0.0f : 8.0f, 8, 8));
        renderer->endFrame();
        EXPECT_EQ(renderer->drawCalls(), 1) << "with " << i + 1 << " icons";
    }
    for (int k = 0; k < kIcons; ++k)
        EXPECT_TRUE(
            near(screenPixel(k % 8 * 8 + 4, k < 8 ? 4 : 12), {static_cast<uint8_t>(k * 16), 100, 200, 255}))
            << k;
}

// A lost context takes the page with it: each picture writes itself into the new one, from its
// file, its downloaded bytes or the pixels it kept.
TEST_F(AtlasCacheTest, APageComesBackAfterALostContext) {
    auto fromFile = cache.addImage("red.png");
    auto bytes = engine::Files::get().readBytes("blue.png");
    ASSERT_TRUE(fromFile && bytes);
    auto fromBytes = cache.addImage("download:blue", *bytes);
    auto inMemory = picture(kGreen);
    TextureAtlas own;
    ASSERT_TRUE(own.place(*inMemory));
    auto frame = [&] {
        draw({{fromFile.get(), 0}, {fromBytes.get(), 16}, {inMemory.get(), 32}});
        return gl->readPixels();
    };
    const auto before = frame();
    ASSERT_TRUE(near(screenPixel(40, 8), kGreen));

    engine::glContextLost();
    EXPECT_FALSE(fromFile->uploaded() || fromBytes->uploaded() || inMemory->uploaded());
    renderer = std::make_unique<engine::Renderer>();
    renderer->setViewport(kSize, kSize);
    EXPECT_EQ(frame(), before);
    EXPECT_TRUE(fromFile->uploaded() && fromBytes->uploaded() && inMemory->uploaded());
}

} // namespace
