/*
 * Draws small recipes and checks the result pixel by pixel, in memory and after a round trip
 * through a file. A manifest line goes through parsePictures, drawPicture turns the recipe into a
 * cairo surface, and pixel reads from that surface or from one loaded back after writePicture. The
 * tests that write files share a fixture whose temporary directory is made anew for each test.
 */
#include "tools/assetgen/Painter.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace assetgen {
namespace {

// A failed parse is recorded without stopping the test, so an empty recipe is returned instead of
// reaching into an empty item list.
PictureRecipe picture(const std::string& line) {
    Parsed<PictureRecipe> parsed = parsePictures(line, "test");
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.ok() ? parsed.items.at(0) : PictureRecipe{};
}

// Premultiplied ARGB of the pixel at (x, y), y counted from the top as in the file.
uint32_t pixel(cairo_surface_t* s, int x, int y) {
    // Rows lie stride bytes apart, which may be more than width * 4, so the row is found in bytes
    // and the cast to 32-bit pixels comes after.
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

uint32_t alpha(uint32_t argb) {
    return argb >> 24;
}

TEST(Painter, RoundShapeHasThePictureSizeAndClearCorners) {
    Surface s = drawPicture(picture("b.png 40 30: circle 20 15 14 fill=#ff0000"));
    ASSERT_EQ(cairo_image_surface_get_width(s.get()), 40);
    ASSERT_EQ(cairo_image_surface_get_height(s.get()), 30);
    // The circle covers x 6 to 34 and y 1 to 29, so it stays well away from the four corner
    // pixels.
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}})
        EXPECT_EQ(alpha(pixel(s.get(), x, y)), 0u) << x << "," << y;
    EXPECT_EQ(pixel(s.get(), 20, 15), 0xffff0000u);
}

TEST(Painter, CoordinatesRunUpFromTheBottomLeft) {
    // The rect is centred on (5, 2) and 4 high, so it covers 0 to 4 from the bottom. Counted from
    // the top those are rows 6 to 9: row 9 is green and row 0 stays empty.
    Surface s = drawPicture(picture("b.png 10 10: rect 5 2 10 4 fill=#00ff00"));
    EXPECT_EQ(pixel(s.get(), 5, 9), 0xff00ff00u);
    EXPECT_EQ(alpha(pixel(s.get(), 5, 0)), 0u);
}

TEST(Painter, ClearPunchesAHoleThroughEarlierShapes) {
    // The second rect covers 6 to 14 in both directions, so (10, 10) lies in the hole while (1, 1)
    // keeps the white of the first.
    Surface s = drawPicture(picture("f.png 20 20: rect 10 10 20 20 fill=#ffffff ; rect 10 10 8 8 op=clear"));
    EXPECT_EQ(alpha(pixel(s.get(), 10, 10)), 0u);
    EXPECT_EQ(pixel(s.get(), 1, 1), 0xffffffffu);
}

class WrittenPicture : public testing::Test {
protected:
    TempDir dir{"assetgen-test"};
};

TEST_F(WrittenPicture, PngKeepsSizeAndAlpha) {
    std::string path = dir / "ring.png";
    Surface drawn = drawPicture(picture("ring.png 24 16: ring 12 8 7 3 fill=#3366ff"));
    ASSERT_EQ(writePicture(drawn.get(), path), "");
    Surface back(cairo_image_surface_create_from_png(path.c_str()));
    ASSERT_EQ(cairo_surface_status(back.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(back.get()), 24);
    EXPECT_EQ(cairo_image_surface_get_height(back.get()), 16);
    EXPECT_EQ(alpha(pixel(back.get(), 0, 0)), 0u);
    EXPECT_EQ(alpha(pixel(back.get(), 12, 8)), 0u); // the hole of the ring
    // Row 3 is about 4.5 above the centre, between the radii 3 and 7. The colour is opaque, so
    // premultiplying leaves it exact.
    EXPECT_EQ(pixel(back.get(), 12, 3), 0xff3366ffu);
}

TEST_F(WrittenPicture, JpgNameGivesAJpegFile) {
    std::string path = dir / "photo.jpg";
    Surface drawn = drawPicture(picture("photo.jpg 32 32: circle 16 16 10 fill=#ff8800"));
    ASSERT_EQ(writePicture(drawn.get(), path), "");
    std::string bytes = dir.read("photo.jpg");
    ASSERT_GT(bytes.size(), 4u);
    // A JPEG stream opens with the marker FF D8, followed by the FF of the next marker, and closes
    // with FF D9.
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
}

// A picture of few colours is written with a palette, one of many as RGB or RGBA; either way the
// file reads back as the pixels cairo's own file of the drawing holds.
TEST_F(WrittenPicture, FewColoursGoOnAPaletteAndEveryPictureReadsBackAsDrawn) {
    constexpr uint8_t kRgb = 2, kPalette = 3, kRgba = 6;
    // The first three drawings have few colours. The 300 x 300 ones lay a horizontal fade over a
    // vertical one, which gives more colours than the 256 a PNG palette can hold; the opaque base
    // then needs RGB and the translucent one RGBA.
    struct Case {
        const char* line;
        uint8_t colourType;
    } cases[] = {
        {"flat.png 40 30: rect 20 15 40 30 fill=#102030", kPalette},
        {"cover.png 64 48: rect 32 24 64 48 fill=#00000080", kPalette},
        {"ring.png 24 16: ring 12 8 7 3 fill=#3366ff", kPalette},
        {"sky.png 300 300: rect 150 150 300 300 fill=vgrad(#ff0000,#0000ff) ; "
         "rect 150 150 300 300 fill=hgrad(#00ff0000,#00ff00ff)",
         kRgb},
        {"glass.png 300 300: rect 150 150 300 300 fill=vgrad(#ff000080,#0000ff80) ; "
         "rect 150 150 300 300 fill=hgrad(#00ff0000,#00ff00ff)",
         kRgba},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const PictureRecipe recipe = picture(c.line);
        const std::string path = dir / recipe.name;
        Surface drawn = drawPicture(recipe);
        ASSERT_EQ(writePicture(drawn.get(), path), "");
        const std::string bytes = dir.read(recipe.name);
        // The colour type follows the 8-byte signature, the header chunk's length and name and
        // its width, height and bit depth.
        constexpr size_t kColourTypeAt = 25;
        // The offset adds up as 8 + 4 + 4 + 4 + 4 + 1 = 25. The check is fatal because the next
        // line indexes the string there.
        ASSERT_GT(bytes.size(), kColourTypeAt);
        EXPECT_EQ(static_cast<uint8_t>(bytes[kColourTypeAt]), c.colourType);
        // Against cairo's own file of the same drawing (translucent pixels round on the way).
        const std::string plain = dir / ("plain-" + recipe.name);
        ASSERT_EQ(cairo_surface_write_to_png(drawn.get(), plain.c_str()), CAIRO_STATUS_SUCCESS);
        Surface back(cairo_image_surface_create_from_png(path.c_str()));
        Surface want(cairo_image_surface_create_from_png(plain.c_str()));
        ASSERT_EQ(cairo_surface_status(back.get()), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_surface_status(want.get()), CAIRO_STATUS_SUCCESS);
        // Differences are counted so that a wrong picture gives one failure and not up to 90000.
        int differing = 0;
        for (int y = 0; y < recipe.height; ++y)
            for (int x = 0; x < recipe.width; ++x)
                differing += pixel(back.get(), x, y) != pixel(want.get(), x, y);
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
} // namespace assetgen
