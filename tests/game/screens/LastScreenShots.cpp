#include "tests/support/GameTest.h"
#include "tests/support/Shots.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/TextureCache.h"
#include "game/screens/LastScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using engine::Director;
using engine::Sprite;

// Pictures of the final photo screen for looking at by eye: DK_SHOTS=<folder> writes them there,
//   DK_SHOTS=/tmp/shots ctest --test-dir build -R LastScreenShots
// Without it the test does nothing (drawing a large screen costs real time).
class LastScreenShots : public testsupport::GameTest {
protected:
    void SetUp() override {
        folder_ = testsupport::shotsFolder();
        if (folder_.empty())
            GTEST_SKIP() << "set DK_SHOTS to a folder to write the pictures";
        GameTest::SetUp();
    }
    void TearDown() override {
        Director::get().reset();
        engine::TextureCache::get().removeAllTextures();
        GameTest::TearDown();
    }

    // A stand-in for step 4's photograph: its background with a donut on a plate, the size of
    // the screen, saved where step 4 saves it.
    void savePhotograph(float width, float height) {
        auto scene = engine::Scene::create();
        auto* background = scene->addChild(Sprite::create("scene4_bg.png"));
        background->setPosition(width / 2, height / 2);
        background->setScale(width / 768, height / 1024);
        const float scaleMin = std::min(width / 768, height / 1024);
        auto* plate = scene->addChild(Sprite::create("main_table_plate.png"));
        plate->setPosition(width / 2, height * 0.4f);
        plate->setScale(scaleMin * 1.4f);
        plate->addChild(Sprite::create("main_table_donut.png"))->setPosition(320, 215);
        auto target = engine::RenderTarget::create(static_cast<int>(width), static_cast<int>(height));
        ASSERT_NE(target, nullptr);
        target->begin();
        target->visit(*scene);
        target->end();
        ASSERT_TRUE(target->saveToFile(LastScreen::kPictureFile, engine::ImageFormat::Jpeg));
    }

    void shoot(const std::string& name, double seconds, float width, float height, bool withPhoto) {
        Director::get().reset();
        useSize(width, height);
        std::filesystem::remove(writablePath() + LastScreen::kPictureFile);
        if (withPhoto)
            savePhotograph(width, height);
        Director::get().runWithScene(LastScreen::createScene());
        runFor(seconds - kFrame);
        EXPECT_TRUE(shootScreen(folder_, name)) << name;
    }

    std::string folder_;
};

TEST_F(LastScreenShots, TheFramedPhotographWhileItSpinsAndAtRest) {
    const float sizes[][2] = {{768, 1024}, {1080, 1920}, {1536, 1024}, {1536, 2048}};
    for (const auto& size : sizes) {
        shoot("last_screen", 1.5, size[0], size[1], true);
        shoot("last_screen_spinning", 0.25, size[0], size[1], true);
        shoot("last_screen_no_photo", 1.5, size[0], size[1], false);
    }
}

} // namespace
