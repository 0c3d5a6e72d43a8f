#pragma once

#include "engine/core/Math.h"

#include <array>
#include <cstddef>

// What the player can put on the donut: seven categories of choices shown as thumbnails, every
// second one locked behind a rewarded video until its unlock key is set.
namespace decorating {

// Category button tags.
inline constexpr int kIcing = 1;
inline constexpr int kPattern = 2;
inline constexpr int kCream = 3;
inline constexpr int kCandy = 4;
inline constexpr int kFruit = 5;
inline constexpr int kSprinkles = 6;
inline constexpr int kPlate = 7;
inline constexpr int kCategories = 7;

struct CategoryRow {
    int tag;
    // The category button's picture.
    const char* button;
    // printf pattern of the thumbnails, numbered from 1.
    const char* thumbnail;
    int count;
    // Unlock number of the first locked thumbnail; the next locked ones count on from it.
    int firstUnlock;
    // Where the video badge sits in its thumbnail.
    float badgeX;
    // The strip's inner width while the category is shown.
    float stripWidth;
    // First of the category's entries in the thumbnail storage.
    int firstSlot;
};

inline constexpr std::array<CategoryRow, kCategories> kCatalogue{{
    {kIcing, "1_BT_icing.png", "icing_thumb%d.png", 20, 101, 45, 2460, 0},
    {kPattern, "2_BT_pattern.png", "donut_pattern_thumb%d.png", 20, 111, 55, 2460, 20},
    {kCream, "3_BT_cream.png", "donut_cream_thumb%d.png", 10, 121, 55, 1260, 40},
    {kCandy, "4_BT_candy.png", "donut_candy_thumb%d.png", 10, 126, 35, 1260, 50},
    {kFruit, "5_BT_fruit.png", "donut_fruit_thumb%d.png", 10, 131, 35, 1260, 60},
    {kSprinkles, "6_BT_sprinkles.png", "screen6_sprinkles_thumb%d.png", 6, 136, 35, 780, 70},
    {kPlate, "7_BT_plate.png", "donut_plate_thumb%d.png", 10, 139, 48, 1260, 80},
}};

inline constexpr int kThumbnailSlots = 90;
inline constexpr int kUnlockNumbers = 43;
inline constexpr int kFirstUnlockNumber = 101;
// Thumbnail tags are a hundred times the category plus the choice number.
inline constexpr int kTagsPerCategory = 100;

// The pictures the choices put on the donut, numbered as the choices.
inline constexpr const char* kIcingPicture = "icing%d.png";
inline constexpr const char* kPatternPicture = "donut_pattern%d.png";
inline constexpr const char* kCreamPicture = "donut_cream%d.png";
inline constexpr const char* kCandyPicture = "donut_candy%d.png";
inline constexpr const char* kFruitPicture = "donut_fruit%d.png";
inline constexpr const char* kPlatePicture = "donut_plate%d.png";

constexpr const CategoryRow& category(int tag) {
    return kCatalogue[static_cast<size_t>(tag - 1)];
}
constexpr int thumbnailTag(int categoryTag, int j) {
    return kTagsPerCategory * categoryTag + j + 1;
}
constexpr int choiceNumber(int tag) {
    return tag % kTagsPerCategory;
}
// The odd tags, that is the first, third, ... thumbnail of each category.
constexpr bool isLocked(int tag) {
    return tag % 2 == 1;
}
// The key number of a locked tag.
constexpr int unlockNumber(int tag) {
    return category(tag / kTagsPerCategory).firstUnlock + (choiceNumber(tag) - 1) / 2;
}

static_assert(unlockNumber(101) == 101 && unlockNumber(119) == 110 && unlockNumber(201) == 111);
static_assert(unlockNumber(605) == 138 && unlockNumber(709) == 143);

// Where a new cream piece lands, in the donut's own space: one of these at random.
inline constexpr std::array<engine::Vec2, 6> kCreamPoints{
    {{260, 430}, {414, 355}, {428, 210}, {269, 109}, {115, 194}, {114, 346}}};
// A dragged cream piece stays inside this box of the donut's own space (edges included).
inline constexpr engine::Rect kCreamBounds{89, 88, 462 - 89, 441 - 88};

} // namespace decorating
