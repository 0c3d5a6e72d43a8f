#include "tools/assetgen/Painter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace assetgen {
namespace {

PictureSpec picture(const std::string& line) {
    Parsed<PictureSpec> parsed = parsePictures(line, "test");
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.ok() ? parsed.items.at(0) : PictureSpec{};
}

// Premultiplied ARGB of the pixel at (x, y), y counted from the top as in the file.
uint32_t pixel(cairo_surface_t* s, int x, int y) {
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
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}})
        EXPECT_EQ(alpha(pixel(s.get(), x, y)), 0u) << x << "," << y;
    EXPECT_EQ(pixel(s.get(), 20, 15), 0xffff0000u);
}

TEST(Painter, CoordinatesRunUpFromTheBottomLeft) {
    Surface s = drawPicture(picture("b.png 10 10: rect 5 2 10 4 fill=#00ff00"));
    EXPECT_EQ(pixel(s.get(), 5, 9), 0xff00ff00u);
    EXPECT_EQ(alpha(pixel(s.get(), 5, 0)), 0u);
}

TEST(Painter, ClearPunchesAHoleThroughEarlierShapes) {
    Surface s = drawPicture(picture("f.png 20 20: rect 10 10 20 20 fill=#ffffff ; rect 10 10 8 8 op=clear"));
    EXPECT_EQ(alpha(pixel(s.get(), 10, 10)), 0u);
    EXPECT_EQ(pixel(s.get(), 1, 1), 0xffffffffu);
}

class WrittenPicture : public testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The process id too: tests run as parallel processes, where `this` may well be the same.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("assetgen_test_" + std::to_string(::getpid()) + "_" +
                                                  std::to_string(reinterpret_cast<uintptr_t>(this)));
};

TEST_F(WrittenPicture, PngKeepsSizeAndAlpha) {
    std::filesystem::create_directories(dir);
    std::string path = (dir / "ring.png").string();
    Surface drawn = drawPicture(picture("ring.png 24 16: ring 12 8 7 3 fill=#3366ff"));
    ASSERT_EQ(writePicture(drawn.get(), path), "");
    Surface back(cairo_image_surface_create_from_png(path.c_str()));
    ASSERT_EQ(cairo_surface_status(back.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(back.get()), 24);
    EXPECT_EQ(cairo_image_surface_get_height(back.get()), 16);
    EXPECT_EQ(alpha(pixel(back.get(), 0, 0)), 0u);
    EXPECT_EQ(alpha(pixel(back.get(), 12, 8)), 0u); // the hole of the ring
    EXPECT_EQ(pixel(back.get(), 12, 3), 0xff3366ffu);
}

TEST_F(WrittenPicture, JpgNameGivesAJpegFile) {
    std::filesystem::create_directories(dir);
    std::string path = (dir / "photo.jpg").string();
    Surface drawn = drawPicture(picture("photo.jpg 32 32: circle 16 16 10 fill=#ff8800"));
    ASSERT_EQ(writePicture(drawn.get(), path), "");
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
}

} // namespace
} // namespace assetgen
