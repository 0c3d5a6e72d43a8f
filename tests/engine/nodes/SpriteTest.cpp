#include "tests/engine/nodes/Pictures.h"
#include "tests/support/EngineTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"

#include <fstream>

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
        size_t before = logLines().size();
        auto sprite = Sprite::create(file);
        EXPECT_EQ(sprite->texture(), nullptr);
        EXPECT_EQ(sprite->contentSize(), Size());
        EXPECT_EQ(logLines().size(), before + 1);

        // A sprite that had a picture loses it, and its size with it.
        auto changed = Sprite::create(good);
        ASSERT_EQ(changed->contentSize(), Size(20, 10));
        before = logLines().size();
        changed->setTexture(file);
        EXPECT_EQ(changed->contentSize(), Size());
        EXPECT_EQ(logLines().size(), before + 1);
    }

    // An empty sprite in a drawn scene draws nothing and breaks nothing.
    useSize(64, 64);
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
    sprite->setTextureRect({4, 2, 12, 8});
    EXPECT_EQ(sprite->contentSize(), Size(12, 8));

    sprite->setTexture(tall);
    EXPECT_EQ(sprite->contentSize(), Size(10, 30));
    EXPECT_EQ(sprite->textureRect(), (Rect{0, 0, 10, 30}));
    // Hit areas follow the picture.
    sprite->setPosition(100, 100);
    sprite->setScale(2);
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
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(8, 8);
        engine::Director::get().runWithScene(scene);
        frames(1);
        EXPECT_EQ(sprite->contentSize(), c.rect.size);
        engine::Image shot = screen();
        const int right = 8 + static_cast<int>(c.rect.size.width),
                  top = 8 + static_cast<int>(c.rect.size.height);
        // One pixel in from each edge, so that filtering at the cut does not count.
        EXPECT_TRUE(near(screenPixel(shot, 9, 9), c.low));
        EXPECT_TRUE(near(screenPixel(shot, right - 2, top - 2), c.high));
        EXPECT_TRUE(near(screenPixel(shot, right + 1, 12), kBlack));
        EXPECT_TRUE(near(screenPixel(shot, 12, top + 1), kBlack));
        engine::Director::get().reset();
    }
}

} // namespace
