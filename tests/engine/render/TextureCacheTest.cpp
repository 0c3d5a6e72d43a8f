/*
 * Checks that the texture cache hands out one shared texture per picture file or key, returns null
 * for bytes that are no picture, and drops textures nobody holds. The fixture writes two real
 * pictures and a broken one into a temporary folder and makes it the search folder, so tests can
 * ask by short name. The cache and the file lookup are shared by the whole process, so TearDown
 * empties both after each test.
 */
#include "engine/render/TextureCache.h"

#include "engine/storage/Files.h"
#include "engine/system/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using engine::Files;
using engine::Image;
using engine::ImageFormat;
using engine::TextureCache;

namespace {

// No GL context here: the cache and texture sizes must work without one.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        Files::get().clearSearchPaths();
        Files::get().addSearchPath(dir.path());
        // Four bytes a pixel, so 5 x 3 takes 60. The sides differ so that a swapped width and
        // height would show.
        ASSERT_TRUE(
            Image(5, 3, std::vector<uint8_t>(5 * 3 * 4, 200)).save(dir / "bowl.png", ImageFormat::Png));
        ASSERT_TRUE(
            Image(2, 7, std::vector<uint8_t>(2 * 7 * 4, 90)).save(dir / "cup.jpg", ImageFormat::Jpeg));
        dir.write("broken.png", "not a picture");
    }
    void TearDown() override {
        // The cache outlives the fixture: a texture left in it would add to the next test's
        // count().
        cache.removeAllTextures();
        Files::get().clearSearchPaths();
        engine::setLogToStderr(true);
    }
    TempDir dir;
    TextureCache& cache = TextureCache::get();
};

TEST_F(TextureCacheTest, OneTexturePerFileHoweverItIsNamed) {
    auto byName = cache.addImage("bowl.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(cache.addImage(dir / "bowl.png"), byName);
    EXPECT_EQ(cache.textureForKey("bowl.png"), byName);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(byName->width(), 5);
    EXPECT_EQ(byName->height(), 3);
    EXPECT_FALSE(byName->uploaded()) << "the size must not need the GL";
    auto jpeg = cache.addImage("cup.jpg");
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->size(), engine::Size(2, 7));
}

TEST_F(TextureCacheTest, MissingOrBrokenPicturesAreNullAndNotKept) {
    EXPECT_EQ(cache.addImage("nowhere.png"), nullptr);
    EXPECT_EQ(cache.addImage("broken.png"), nullptr);
    EXPECT_EQ(cache.addImage("picture", std::vector<uint8_t>{1, 2, 3}), nullptr);
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.textureForKey("broken.png"), nullptr);
}

// Whatever cannot be a picture is known from its header at once, without waiting for a decode,
// and says so under its name.
TEST_F(TextureCacheTest, WhatIsNoPictureIsNullAtOnceWithALogLineNamingIt) {
    auto png = Image(4, 4, std::vector<uint8_t>(64, 255)).encode(ImageFormat::Png);
    auto huge = png;
    // Byte 16 is the highest byte of the PNG width, after 8 of signature, 4 of chunk length and 4
    // of chunk type.
    huge[16] = 0x40; // width 2^30: the checksum is not even looked at
    dir.write("huge.png", std::string(huge.begin(), huge.end()));
    dir.write("empty.png", "");
    // Twenty bytes end after the width and before the height, so the signature is right but the
    // size is incomplete.
    dir.write("header-only.png", std::string(png.begin(), png.begin() + 20));
    struct Case {
        const char* file;
        const char* said;
    } cases[] = {
        {"nowhere.png", "not found"},       {"broken.png", "not a PNG or JPEG"},
        {"empty.png", "not a PNG or JPEG"}, {"header-only.png", "not a PNG or JPEG"},
        {"huge.png", "bad size"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        int sink =
            engine::addLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); });
        EXPECT_EQ(cache.addImage(c.file), nullptr) << c.file;
        // Removed before the checks: the sink refers to lines, and a failing ASSERT_EQ leaves the
        // test at once, which would keep a sink writing to a dead vector.
        engine::removeLogSink(sink);
        ASSERT_EQ(lines.size(), 1u) << c.file;
        EXPECT_NE(lines[0].find(c.file), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
    }
    EXPECT_EQ(cache.count(), 0u);
}

TEST_F(TextureCacheTest, DownloadedBytesAreKeptUnderTheirKey) {
    auto bytes = Image(4, 4, std::vector<uint8_t>(64, 255)).encode(ImageFormat::Png);
    auto icon = cache.addImage("webIcon3", bytes);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(cache.textureForKey("webIcon3"), icon);
    // Empty bytes hold no picture, so getting icon back shows that the key decides before the
    // bytes do.
    EXPECT_EQ(cache.addImage("webIcon3", std::vector<uint8_t>{}), icon) << "a present key keeps its texture";
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsWhatNodesHold) {
    auto held = cache.addImage("bowl.png");
    // The returned pointer is dropped at once, so nothing outside the cache holds this texture.
    cache.addImage("cup.jpg");
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.textureForKey("bowl.png"), held);
    EXPECT_EQ(cache.textureForKey("cup.jpg"), nullptr);
    held.reset();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.count(), 0u);
}

} // namespace
