#include "engine/render/PictureLoader.h"

#include "GlTest.h"
#include "tests/engine/render/HeaderSizes.h"
#include "tests/support/LogLines.h"

using engine::Image;
using engine::ImageFormat;
using engine::PictureLoader;
using engine::TextureCache;

namespace {

using testsupport::LogLines;

class PictureLoaderTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        engine::Files::get().clearSearchPaths();
        engine::Files::get().addSearchPath(dir.path());
    }
    void TearDown() override {
        // Nothing of this test may still be decoding when its folder goes.
        PictureLoader::get().finishAll();
        engine::Files::get().clearSearchPaths();
        GlTest::TearDown();
    }
    // Keeps every loader thread busy for a while, so that pictures asked for next are still
    // waiting when they are first used.
    void occupyTheLoader() {
        auto big = std::make_shared<const std::vector<uint8_t>>(
            solidImage({7, 7, 7, 100}, 1024, 1024).encode(ImageFormat::Png));
        for (int i = 0; i < 2 * engine::kPictureLoaderThreads; ++i)
            ahead.push_back(PictureLoader::get().load(big, "ahead", engine::kMaxPictureBytes));
    }
    std::vector<std::shared_ptr<engine::PendingPicture>> ahead;

    void draw(const engine::Texture& texture, float x, float y, float w, float h) {
        renderer->submitQuad(0, texture, rect(x, y, w, h));
    }
};

// Pictures asked for one after another and drawn at once, as a screen's first frame does, while
// the loader is still busy: each first draw decodes its picture itself, and the colours come
// premultiplied.
TEST_F(PictureLoaderTest, PicturesDrawnAtOnceWaitForTheirPixelsAndDrawRight) {
    constexpr int kSide = 256;
    struct Case {
        const char* file;
        ImageFormat format;
        Rgba colour;
        Rgba overBlack;
    } cases[] = {
        {"red.png", ImageFormat::Png, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"half-green.png", ImageFormat::Png, {0, 200, 0, 128}, {0, 100, 0, 255}},
        {"quarter-white.png", ImageFormat::Png, {255, 255, 255, 64}, {64, 64, 64, 255}},
        {"blue.jpg", ImageFormat::Jpeg, {0, 0, 255, 255}, {0, 0, 254, 255}},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(solidImage(c.colour, kSide, kSide).save(dir / c.file, c.format));
    occupyTheLoader();
    std::vector<std::shared_ptr<engine::Texture>> textures;
    for (const Case& c : cases) {
        textures.push_back(TextureCache::get().addImage(c.file));
        ASSERT_NE(textures.back(), nullptr) << c.file;
        EXPECT_EQ(textures.back()->size(), engine::Size(kSide, kSide)) << c.file << ": the size comes first";
    }
    renderer->beginFrame();
    for (size_t i = 0; i < textures.size(); ++i)
        draw(*textures[i], 16.0f * static_cast<float>(i), 0, 16, 64);
    renderer->endFrame();
    for (size_t i = 0; i < textures.size(); ++i)
        EXPECT_TRUE(near(screenPixel(16 * static_cast<int>(i) + 8, 32), cases[i].overBlack, 3))
            << cases[i].file;
    EXPECT_TRUE(textures[0]->opaque());
    EXPECT_FALSE(textures[1]->opaque());
}

// Past a sound header the data may still be broken: the size stands, the pixels never come,
// nothing is drawn and the first use says why.
TEST_F(PictureLoaderTest, APictureBrokenPastItsHeaderKeepsItsSizeAndDrawsNothing) {
    auto png = solidImage({255, 0, 0, 255}, 8, 8).encode(ImageFormat::Png);
    png.resize(png.size() / 2);
    dir.write("cut.png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(solidImage({0, 0, 255, 255}, 1, 1).save(dir / "blue.png", ImageFormat::Png));
    LogLines log;
    // Its first use finds it still waiting and decodes it there.
    occupyTheLoader();
    auto cut = TextureCache::get().addImage("cut.png");
    auto blue = TextureCache::get().addImage("blue.png");
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(cut->size(), engine::Size(8, 8));
    renderer->beginFrame();
    draw(*blue, 0, 0, 64, 64);
    draw(*cut, 0, 0, 64, 64);
    renderer->endFrame();
    EXPECT_TRUE(near(screenPixel(32, 32), {0, 0, 255, 255}));
    EXPECT_FALSE(cut->opaque());
    EXPECT_TRUE(log.has("cut.png")) << "the decode's error, logged on the main thread";
}

// A file the game rewrites under one name (the photograph, a saved poster) is taken as it was when
// asked for, though it decodes later: the next write must not show through an older texture.
TEST_F(PictureLoaderTest, ASnapshotShowsTheFileAsItWasWhenTaken) {
    const std::string path = dir / "photo.png";
    ASSERT_TRUE(solidImage({255, 0, 0, 255}, 8, 8).save(path, ImageFormat::Png));
    // Its decode comes after the rewrite.
    occupyTheLoader();
    auto photo = engine::Texture::snapshotOf(path);
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(solidImage({0, 0, 255, 255}, 8, 8).save(path, ImageFormat::Png));
    renderer->beginFrame();
    draw(*photo, 0, 0, 64, 64);
    renderer->endFrame();
    EXPECT_TRUE(near(screenPixel(32, 32), {255, 0, 0, 255}));
    LogLines log;
    EXPECT_EQ(engine::Texture::snapshotOf(dir / "gone.png"), nullptr);
    EXPECT_TRUE(log.has("gone.png"));
}

// The byte limits are checked from the header by the decoder itself, wherever it runs.
TEST_F(PictureLoaderTest, DecodeLimitsHoldOnTheLoaderThreads) {
    const auto png = solidImage({9, 9, 9, 255}, 48, 32).encode(ImageFormat::Png);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t limit;
        bool decodes;
    } cases[] = {
        {"claiming 16384 x 16384", withPngSize(png, 16384, 16384), engine::kMaxPictureBytes, false},
        {"claiming 2049 x 2048, downloaded", withPngSize(png, 2049, 2048), engine::kMaxDownloadedPictureBytes,
         false},
        {"claiming 2 x 2 more than its limit", withPngSize(png, 2, 2), 15, false},
        {"within its limit", png, 48 * 32 * 4, true},
    };
    for (const Case& c : cases) {
        auto pending =
            PictureLoader::get().load(std::make_shared<const std::vector<uint8_t>>(c.bytes), c.name, c.limit);
        PictureLoader::get().finishAll();
        EXPECT_TRUE(pending->ready()) << c.name;
        std::string error;
        Image image = pending->take(error);
        EXPECT_EQ(!image.empty(), c.decodes) << c.name;
        if (!c.decodes) {
            EXPECT_NE(error.find("bad size"), std::string::npos) << c.name << ": " << error;
        }
    }
}

// finishAll counts every picture out, also those whose texture went before a thread reached
// them and those the main thread decoded itself.
TEST_F(PictureLoaderTest, FinishAllReturnsOnceEveryPictureIsDecodedOrDropped) {
    constexpr int kPictures = 12;
    auto bytes = std::make_shared<const std::vector<uint8_t>>(
        solidImage({1, 2, 3, 200}, 300, 300).encode(ImageFormat::Png));
    std::vector<std::shared_ptr<engine::PendingPicture>> kept;
    for (int i = 0; i < kPictures; ++i) {
        auto pending = PictureLoader::get().load(bytes, "picture", engine::kMaxPictureBytes);
        if (i % 2 == 0)
            kept.push_back(std::move(pending));
    }
    std::string error;
    EXPECT_EQ(kept.back()->take(error).width(), 300);
    PictureLoader::get().finishAll();
    for (const auto& pending : kept)
        EXPECT_TRUE(pending->ready());
    Image image = kept.front()->take(error);
    EXPECT_TRUE(image.premultiplied());
    EXPECT_EQ(image.pixel(0, 0), (std::array<uint8_t, 4>{1, 2, 2, 200}));
}

} // namespace
