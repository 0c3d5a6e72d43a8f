#include "engine/render/VisibleRows.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Image;
using engine::TexelBox;
using engine::Texture;
using engine::VisibleRows;

namespace {

// 8 x 4: a row of nothing, a lone texel, two texels with a gap, a full row.
Image rowsPicture() {
    constexpr int kW = 8, kH = 4;
    std::vector<uint8_t> rgba(kW * kH * 4, 0);
    auto show = [&](int x, int y, uint8_t alpha) { rgba[(y * kW + x) * 4 + 3] = alpha; };
    show(2, 1, 1);
    show(1, 2, 255);
    show(6, 2, 90);
    for (int x = 0; x < kW; ++x)
        show(x, 3, 255);
    return Image(kW, kH, rgba);
}

// It may say a box shows where nothing does (a gap inside a row), never the other way round:
// what it says does not show is left out of drawing.
TEST(VisibleRows, SaysNothingShowsOnlyWhereNothingDoes) {
    const auto rows = VisibleRows::of(rowsPicture());
    ASSERT_NE(rows, nullptr);
    struct Case {
        const char* name;
        TexelBox box;
        bool shows;
    } cases[] = {
        {"the empty row", {0, 0, 8, 1}, false},
        {"the lone texel", {2, 1, 1, 1}, true},
        {"beside the lone texel", {3, 0, 5, 2}, false},
        {"left of the lone texel", {0, 0, 2, 2}, false},
        {"the gap between two texels", {3, 2, 2, 1}, true},
        {"past the last texel of a row", {7, 2, 1, 1}, false},
        {"a box reaching the full row", {4, 1, 1, 3}, true},
        {"past the top-left corner", {-5, -5, 6, 6}, false},
        {"past the left edge, onto a texel", {-5, 2, 7, 1}, true},
        {"past the bottom", {0, 4, 8, 3}, false},
        {"an empty box", {2, 1, 0, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows->shows(c.box), c.shows) << c.name;
}

TEST(VisibleRows, AnOpaqueOrEmptyPictureHasNone) {
    EXPECT_EQ(VisibleRows::of(Image(3, 2, std::vector<uint8_t>(3 * 2 * 4, 255))), nullptr);
    EXPECT_EQ(VisibleRows::of(Image()), nullptr);
}

// The texture answers from what it was given, within its visible box; a picture put in its
// place counts as showing everywhere, as its box does.
TEST(VisibleRows, ATextureAsksItsRowsAndForgetsThemWhenReplaced) {
    Texture texture(rowsPicture());
    EXPECT_NE(texture.visibleRows(), nullptr);
    EXPECT_TRUE(texture.mayShow({2, 1, 1, 1}));
    EXPECT_FALSE(texture.mayShow({3, 0, 5, 2}));
    EXPECT_FALSE(texture.mayShow({0, 0, 8, 1}));

    Texture opaque(Image(8, 4, std::vector<uint8_t>(8 * 4 * 4, 255)));
    EXPECT_EQ(opaque.visibleRows(), nullptr);
    EXPECT_TRUE(opaque.mayShow({3, 0, 1, 1}));
    EXPECT_FALSE(opaque.mayShow({8, 0, 2, 2})) << "outside the picture";

    texture.replace(rowsPicture());
    EXPECT_EQ(texture.visibleRows(), nullptr);
    EXPECT_TRUE(texture.mayShow({0, 0, 8, 1}));
}

} // namespace
