/*
 * Moves between stub screens through the ScreenManager and checks which globals a screen sees
 * while it is built, which cached textures survive, and whether the change is immediate or a fade.
 * Each factory adds a record to the shared list built, so its last entry is the screen entered
 * most recently and its size tells how many were made. Unused textures are freed before the new
 * scene is built, while pictures still on show stay until the old scene is gone.
 */
#include "tests/support/GameTest.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "game/app/Globals.h"
#include "game/app/ScreenManager.h"

#include <gtest/gtest.h>

namespace {

using engine::Director;
using engine::Scene;
using engine::TextureCache;

// What a scene saw of the shared state and of the texture cache while it was being built.
struct Built {
    std::string name;
    // Not owned and meant for comparing addresses only, since a record can outlast its scene.
    Scene* scene;
    int levelNumber;
    int indexScene;
    bool unusedTextureLeft;
    bool usedTextureKept;
};
std::vector<Built> built;

// N picks the name and must match the factory's position in the list given to setScenes, where 0
// is the title and 5 the last screen. The record is made during the build, so it captures the
// state navigation has prepared before any transition has run.
template <int N>
std::shared_ptr<Scene> makeScene() {
    static const char* names[] = {"Splash",       "Donut_Level1", "Donut_Level2",
                                  "Donut_Level3", "Donut_Level4", "LastScreen"};
    auto scene = Scene::create();
    scene->addChild(engine::Layer::create());
    built.push_back({names[N], scene.get(), LevelNumber, indexScene,
                     TextureCache::get().textureForKey("left-over") != nullptr,
                     TextureCache::get().textureForKey("in-use") != nullptr});
    return scene;
}

class ScreenManagerTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        built.clear();
        ScreenManager::setScenes(
            {&makeScene<0>, &makeScene<1>, &makeScene<2>, &makeScene<3>, &makeScene<4>, &makeScene<5>});
    }
    void TearDown() override {
        TextureCache::get().removeAllTextures();
        GameTest::TearDown();
    }

    // The returned pointer counts as a use of the texture: ignoring it leaves the cache as the
    // only holder, while a sprite made from it keeps the picture in use.
    static std::shared_ptr<engine::Texture> cacheTexture(const std::string& key) {
        auto png = engine::Image(1, 1, {1, 2, 3, 255}).encode(engine::ImageFormat::Png);
        return TextureCache::get().addImage(key, png);
    }
    // A texture that only the cache holds, as the previous scene's pictures are once it is gone.
    static void leaveUnusedTexture() { cacheTexture("left-over"); }
    // A picture the running scene still shows: it must stay cached while that scene fades out.
    static void showTextureInRunningScene() {
        Director::get().runningScene()->addChild(engine::Sprite::createWithTexture(cacheTexture("in-use")));
    }

    static Scene* running() { return Director::get().runningScene(); }
};

using Step = void (*)();
// In step order, so step n sits at index n - 1.
const Step kSteps[] = {&ScreenManager::onDonut_Level1, &ScreenManager::onDonut_Level2,
                       &ScreenManager::onDonut_Level3, &ScreenManager::onDonut_Level4};

TEST_F(ScreenManagerTest, AtStartTheTitleScreenIsTheFirstSceneWithoutATransition) {
    ASSERT_EQ(running(), nullptr);
    ScreenManager::onSplash();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(running(), built[0].scene);
    EXPECT_FALSE(Director::get().inTransition());
}

TEST_F(ScreenManagerTest, EnteringAStepWritesTheGlobalsBeforeTheStepIsBuiltThenFades) {
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        Director::get().reset();
        built.clear();
        ScreenManager::onSplash();
        frames(1);
        // Zeroed so that the level number and scene index recorded by the factory can only come
        // from entering the step.
        LevelNumber = 0;
        indexScene = 0;
        leaveUnusedTexture();
        showTextureInRunningScene();

        kSteps[step - 1]();
        ASSERT_EQ(built.size(), 2u);
        EXPECT_EQ(built[1].levelNumber, step);
        EXPECT_EQ(built[1].indexScene, 1);
        EXPECT_FALSE(built[1].unusedTextureLeft);
        EXPECT_TRUE(built[1].usedTextureKept);

        // A 0.25 s fade: still fading after 14 frames of 1/60 s, over within 16.
        frames(14);
        // 0.25 s is 15 frames, so the two checks sit one frame before and one frame after the end
        // of the fade.
        EXPECT_TRUE(Director::get().inTransition());
        frames(2);
        EXPECT_FALSE(Director::get().inTransition());
        EXPECT_EQ(running(), built[1].scene);
    }
}

TEST_F(ScreenManagerTest, GoingHomeFromAStepReplacesItAtOnce) {
    for (Step step : kSteps) {
        Director::get().reset();
        built.clear();
        ScreenManager::onSplash();
        step();
        runFor(1);
        leaveUnusedTexture();

        ScreenManager::onSplash();
        EXPECT_FALSE(built.back().unusedTextureLeft);
        // The replacement is complete after a single frame, where a fade would still be running.
        frames(1);
        EXPECT_FALSE(Director::get().inTransition());
        EXPECT_EQ(running(), built.back().scene);
        EXPECT_EQ(built.back().name, "Splash");
    }
}

TEST_F(ScreenManagerTest, ReplayingAStepBuildsAFreshScene) {
    ScreenManager::onSplash();
    ScreenManager::onDonut_Level4();
    runFor(1);
    ScreenManager::onDonut_Level4();
    runFor(1);
    ASSERT_EQ(built.size(), 3u);
    // The second scene is built while the first is still running, so equal addresses could not
    // come from reused memory.
    EXPECT_NE(built[2].scene, built[1].scene);
    EXPECT_EQ(running(), built[2].scene);
}

TEST_F(ScreenManagerTest, TheFinalPhotoScreenComesThroughAShortFadeAndLeavesTheStepGlobals) {
    ScreenManager::onSplash();
    ScreenManager::onDonut_Level4();
    runFor(1);
    leaveUnusedTexture();
    showTextureInRunningScene();

    ScreenManager::onLastScreen();
    ASSERT_EQ(built.back().name, "LastScreen");
    // Still the 4 written by entering step 4, as the last screen sets no level number of its own.
    EXPECT_EQ(built.back().levelNumber, 4);
    EXPECT_FALSE(built.back().unusedTextureLeft);
    EXPECT_TRUE(built.back().usedTextureKept);
    // A 0.1 s fade: still fading after 5 frames of 1/60 s, over within 7.
    frames(5);
    // 0.1 s is 6 frames, so 5 falls just before the end and 7 just after it.
    EXPECT_TRUE(Director::get().inTransition());
    frames(2);
    EXPECT_FALSE(Director::get().inTransition());
    EXPECT_EQ(running(), built.back().scene);
}

TEST_F(ScreenManagerTest, GoToSceneFreesUnusedTexturesAndShowsTheSceneAtOnce) {
    ScreenManager::onSplash();
    frames(1);
    leaveUnusedTexture();
    // This scene comes from the caller and not from a factory, so built gets no record of it.
    auto other = Scene::create();
    ScreenManager::goToScene(other);
    EXPECT_EQ(TextureCache::get().textureForKey("left-over"), nullptr);
    frames(1);
    EXPECT_EQ(running(), other.get());
    EXPECT_FALSE(Director::get().inTransition());
}

// Once the old screen is gone (at once, or at the end of its fade) its pictures go with it;
// what both screens show stays, moved onto the new screen's page so the old page goes too.
TEST_F(ScreenManagerTest, ThePreviousScreensTexturesGoOnceItIsGoneExceptWhatBothShow) {
    struct Case {
        const char* name;
        Step navigate;
        // Enough frames for the old scene to be gone: 30 frames are 0.5 s, twice the length of a
        // step's fade, and one frame is enough for an immediate change.
        int framesToGo;
    };
    const Case cases[] = {{"a step through its fade", &ScreenManager::onDonut_Level1, 30},
                          {"home at once", &ScreenManager::onSplash, 1}};
    ScreenManager::onSplash();
    frames(1);
    for (const Case& c : cases) {
        // In the second round this is the step screen that the first round entered.
        Scene* old = running();
        old->addChild(engine::Sprite::createWithTexture(cacheTexture("old-only")));
        auto both = cacheTexture("both");
        old->addChild(engine::Sprite::createWithTexture(both));
        c.navigate();
        // The old scene still runs at this point, and its sprite keeps the picture in use.
        EXPECT_NE(TextureCache::get().textureForKey("old-only"), nullptr) << c.name << ": still shown";
        built.back().scene->addChild(engine::Sprite::createWithTexture(both));
        // The new screen's own pictures start a page of their own, not the old screen's.
        auto newOnly = cacheTexture(std::string("new-only ") + c.name);
        built.back().scene->addChild(engine::Sprite::createWithTexture(newOnly));
        EXPECT_NE(newOnly->sheet(), both->sheet()) << c.name;
        // Drops the test's own hold, so that once the old screen has gone the picture stays in use
        // through the new screen's sprite.
        both.reset();
        frames(c.framesToGo);
        ASSERT_EQ(running(), built.back().scene) << c.name;
        EXPECT_EQ(TextureCache::get().textureForKey("old-only"), nullptr) << c.name;
        auto survivor = TextureCache::get().textureForKey("both");
        ASSERT_NE(survivor, nullptr) << c.name;
        // The sheets differed before the old screen went, so finding them equal now shows that the
        // shared picture was moved.
        EXPECT_EQ(survivor->sheet(), newOnly->sheet()) << c.name << ": moved to the new screen's page";
    }
}

} // namespace
