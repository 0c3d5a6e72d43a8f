/*
 * Checks pictures through their whole life in memory: encoded to PNG or JPEG and decoded again,
 * refused when damaged or too large, measured for their visible area and premultiplied. Test
 * pictures are built as raw RGBA rows from the top, four bytes a pixel, and spoilt input is made
 * by altering bytes of properly encoded ones. Failure shows as an empty Image, and for decoding
 * also as a log line, so those tests start a LogLines before the call they watch. No GL context is
 * needed here.
 */
#include "engine/render/Image.h"

#include "engine/storage/Files.h"
#include "tests/engine/render/HeaderSizes.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>

using engine::Image;
using engine::ImageFormat;

namespace {

// Flat 16 x 16 blocks, JPEG's colour block size, come back close to exact; alpha varies for PNG.
Image blocks(int w, int h) {
    std::vector<uint8_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Numbers the blocks along each row, three to a row: at 48 x 32 they run 0 to 5, and
            // pixel (20, 17) falls in block 1 + 3 * 1 = 4. Wider pictures repeat numbers, which
            // does no harm where only their size matters.
            int b = (x / 16) + 3 * (y / 16);
            p.insert(p.end(),
                     {static_cast<uint8_t>(40 * b % 256), static_cast<uint8_t>(200 - 30 * (b % 5)),
                      static_cast<uint8_t>(x < 16 ? 250 : 10), static_cast<uint8_t>(255 - 60 * (b % 4))});
        }
    return Image(w, h, std::move(p));
}

using testsupport::LogLines;

struct RoundTrip {
    // Becomes the end of the test's name, for which GoogleTest takes letters, digits and
    // underscores, without spaces.
    const char* name;
    ImageFormat format;
    int width, height;
    bool throughFile;
};

class ImageRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ImageRoundTrip, KeepsSizeAndColours) {
    const RoundTrip& c = GetParam();
    Image original = blocks(c.width, c.height);
    TempDir dir;
    Image back;
    if (c.throughFile) {
        // The name has no extension, so reading it back cannot lean on one to tell PNG from JPEG.
        ASSERT_TRUE(original.save(dir / "picture", c.format));
        back = Image::fromFile(dir / "picture");
    } else {
        back = Image::fromBytes(original.encode(c.format));
    }
    // Emptiness and size must hold before the loop, which reads the decoded picture at the
    // original's coordinates.
    ASSERT_FALSE(back.empty());
    ASSERT_EQ(back.width(), c.width);
    ASSERT_EQ(back.height(), c.height);
    const bool png = c.format == ImageFormat::Png;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            auto want = original.pixel(x, y);
            auto got = back.pixel(x, y);
            if (png) {
                // PNG is lossless, so all four channels must match exactly, including colours
                // under partial alpha.
                ASSERT_EQ(got, want) << x << "," << y;
                continue;
            }
            EXPECT_EQ(got[3], 255) << "JPEG has no alpha";
            // Colour is smoothed across block edges; the middle of a block keeps it.
            auto inside = [](int v, int size) { return size < 16 || (v % 16 >= 4 && v % 16 < 12); };
            if (!inside(x, c.width) || !inside(y, c.height))
                continue;
            // The original's colours are compared as they stand although its alpha varies: JPEG
            // encoding must drop alpha without multiplying it into the colour.
            for (int i = 0; i < 3; ++i)
                ASSERT_NEAR(got[i], want[i], 8) << x << "," << y << " channel " << i;
        }
}

// Odd widths catch row padding; 48 x 32 is several JPEG blocks.
INSTANTIATE_TEST_SUITE_P(Formats, ImageRoundTrip,
                         ::testing::Values(RoundTrip{"PngBytes", ImageFormat::Png, 48, 32, false},
                                           RoundTrip{"PngOddSize", ImageFormat::Png, 3, 5, false},
                                           RoundTrip{"PngFile", ImageFormat::Png, 48, 32, true},
                                           RoundTrip{"JpegBytes", ImageFormat::Jpeg, 48, 32, false},
                                           RoundTrip{"JpegOddSize", ImageFormat::Jpeg, 3, 5, false},
                                           RoundTrip{"JpegFile", ImageFormat::Jpeg, 48, 32, true}),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<uint8_t> firstHalf(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

TEST(ImageBadInput, GivesAnEmptyImageAndALogLine) {
    const auto png = blocks(48, 32).encode(ImageFormat::Png);
    const auto jpeg = blocks(48, 32).encode(ImageFormat::Jpeg);
    const std::vector<uint8_t> pngSignatureOnly(png.begin(), png.begin() + 8);
    auto pngBadChunk = png;
    // The signature and IHDR chunk fill the first 33 bytes and the next chunk's length four more,
    // so byte 40 is the last letter of that chunk's type.
    pngBadChunk[40] ^= 0xFF;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"PNG signature only", pngSignatureOnly},
        {"PNG cut in half", firstHalf(png)},
        {"PNG with a damaged chunk", pngBadChunk},
        {"JPEG start only", {0xFF, 0xD8, 0xFF}},
        {"JPEG cut in half", firstHalf(jpeg)},
    };
    for (const Case& c : cases) {
        // A new log for each case, so that a line from an earlier one cannot satisfy this check.
        LogLines log;
        Image image = Image::fromBytes(c.bytes, c.name);
        EXPECT_TRUE(image.empty()) << c.name;
        EXPECT_EQ(image.width(), 0) << c.name;
        EXPECT_FALSE(log.lines.empty()) << c.name;
    }
}

// A picture's header says how big it is before a pixel is decoded: a small file claiming a
// huge picture is refused from the header, and the limit is in bytes, tighter for downloads.
TEST(ImageBadInput, PicturesOverTheByteLimitAreRefusedFromTheirHeader) {
    const auto png = blocks(48, 32).encode(ImageFormat::Png);
    const auto jpeg = blocks(48, 32).encode(ImageFormat::Jpeg);
    const auto wide = blocks(1100, 1000).encode(ImageFormat::Png); // 4.4 MB decoded
    // The limit counts decoded bytes, width x height x 4, whatever the file's own length. The wide
    // picture needs 4,400,000, over the 4,194,304 of the download case; 48 x 32 needs 6,144, and
    // exactly the limit still passes.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t limit;
        bool decodes;
    } cases[] = {
        {"PNG claiming 16384 x 16384", withPngSize(png, 16384, 16384), engine::kMaxPictureBytes, false},
        {"PNG claiming 4097 x 4096", withPngSize(png, 4097, 4096), engine::kMaxPictureBytes, false},
        {"JPEG claiming 16000 x 16000", withJpegSize(jpeg, 16000, 16000), engine::kMaxPictureBytes, false},
        {"downloaded, over its limit", wide, 4u << 20, false},
        {"the same from the pack", wide, engine::kMaxPictureBytes, true},
        {"at the limit", blocks(48, 32).encode(ImageFormat::Png), 48 * 32 * 4, true},
    };
    for (const Case& c : cases) {
        LogLines log;
        Image image = Image::fromBytes(c.bytes, c.name, c.limit);
        EXPECT_EQ(!image.empty(), c.decodes) << c.name;
        if (!c.decodes) {
            // A forged header would also make decoding the pixels fail, so an empty image proves
            // little; the single "bad size" line shows that the size check refused it.
            ASSERT_EQ(log.lines.size(), 1u) << c.name;
            EXPECT_NE(log.lines[0].find("bad size"), std::string::npos) << c.name << ": " << log.lines[0];
        }
    }
}

TEST(ImageBadInput, MissingFileGivesAnEmptyImageAndALogLine) {
    LogLines log;
    Image image = Image::fromFile("no-such-picture.png");
    EXPECT_TRUE(image.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no-such-picture.png"), std::string::npos);
}

TEST(ImageBadInput, EmptyImageDoesNotEncodeOrSave) {
    LogLines log;
    TempDir dir;
    EXPECT_TRUE(Image().encode(ImageFormat::Png).empty());
    EXPECT_FALSE(Image().save(dir / "x.jpg", ImageFormat::Jpeg));
    EXPECT_FALSE(engine::Files::get().exists(dir / "x.jpg"));
    // A 2 x 2 picture needs 16 bytes; given three, the constructor yields an empty image.
    EXPECT_TRUE(Image(2, 2, {1, 2, 3}).empty()) << "pixel bytes that do not match the size";
}

// The box is found from the edges inwards: a visible pixel on any edge or corner, or alone in
// the middle, must bound it exactly.
TEST(ImageVisibleBox, HoldsEveryPixelNotWhollyTransparentAndNoMore) {
    // Unequal sides, so that mixing up x and y or width and height shows.
    constexpr int kW = 5, kH = 4;
    struct Visible {
        int x, y;
        uint8_t alpha;
    };
    struct Case {
        const char* name;
        std::vector<Visible> visible;
        // Left, top, width, height: pixels at (1, 1) and (3, 2) give a width of 3 - 1 + 1 = 3 and
        // a height of 2.
        engine::TexelBox box;
    } cases[] = {
        {"nothing", {}, {}},
        {"top-left corner", {{0, 0, 255}}, {0, 0, 1, 1}},
        {"bottom-right corner", {{4, 3, 255}}, {4, 3, 1, 1}},
        {"top-right and bottom-left", {{4, 0, 9}, {0, 3, 9}}, {0, 0, 5, 4}},
        {"alone in the middle, barely", {{2, 1, 1}}, {2, 1, 1, 1}},
        {"a column and a row apart", {{1, 1, 200}, {3, 2, 200}}, {1, 1, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rgba(kW * kH * 4, 0);
        // Colour stays zero, so alpha alone makes a pixel visible, and an alpha of 1 is enough.
        // For (4, 3) the index is 19 * 4 + 3 = 79, the buffer's last byte.
        for (const Visible& v : c.visible)
            rgba[(v.y * kW + v.x) * 4 + 3] = v.alpha;
        EXPECT_EQ(engine::Image(kW, kH, rgba).visibleBox(), c.box);
    }
    EXPECT_EQ(engine::Image(kW, kH, std::vector<uint8_t>(kW * kH * 4, 255)).visibleBox(),
              (engine::TexelBox{0, 0, kW, kH}));
    EXPECT_TRUE(engine::Image().visibleBox().empty());
}

// Every colour against every alpha: each channel becomes colour x alpha / 255 rounded to the
// nearest, alpha stays, so a half-covered edge blends as the picture's artist drew it.
TEST(ImagePremultiply, EveryColourTimesEveryAlphaRoundsToTheNearest) {
    constexpr int kLevels = 256;
    std::vector<uint8_t> rgba;
    rgba.reserve(kLevels * kLevels * 4);
    // Alpha is the row and colour the column, which is why the check below reads pixel(c, a). The
    // three channels follow different ramps, so swapped channels would show.
    for (int a = 0; a < kLevels; ++a)
        for (int c = 0; c < kLevels; ++c)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c),
                                     static_cast<uint8_t>(c / 2), static_cast<uint8_t>(a)});
    Image image(kLevels, kLevels, rgba);
    image.premultiply();
    ASSERT_TRUE(image.premultiplied());
    // Adding 127 before dividing rounds to the nearest, and 255 being odd, there are no ties:
    // colour 1 at alpha 127 gives 254 / 255 = 0, at alpha 128 it gives 255 / 255 = 1.
    auto rounded = [](int colour, int alpha) { return static_cast<uint8_t>((colour * alpha + 127) / 255); };
    int wrong = 0;
    for (int a = 0; a < kLevels; ++a)
        for (int c = 0; c < kLevels; ++c) {
            const std::array<uint8_t, 4> want{rounded(c, a), rounded(255 - c, a), rounded(c / 2, a),
                                              static_cast<uint8_t>(a)};
            // The count goes up at each mismatch but only the first five are printed, so a broken
            // formula does not flood the output with up to 65,536 failures; the total is reported
            // at the end.
            if (image.pixel(c, a) != want && ++wrong <= 5)
                ADD_FAILURE() << "colour " << c << " alpha " << a;
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace
