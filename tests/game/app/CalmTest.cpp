/*
 * Checks calm mode from both sides: switched off, it leaves particles, music volume and pulses
 * alone; switched on, it cuts particles to a quarter and music to half and stops the pulses. The
 * tests set the saved key or the flag for this run, call applyCalmMode, and then measure newly
 * created particle systems and nodes.
 */
#include "tests/support/GameTest.h"

#include "engine/core/Node.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ParticleSystemConfig.h"
#include "engine/storage/Settings.h"
#include "game/app/Calm.h"
#include "game/app/Config.h"
#include "game/app/Keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The effects of every kind the screens make: celebrations, dust, pouring, crumbs.
constexpr const char* kEffects[] = {"fW_0.plist", "backDustyParticles.plist", "pourFlour.plist",
                                    "biting.plist", "giftShopSuccessStars-1.plist"};

class CalmTest : public testsupport::GameTest {
protected:
    // The run flag and the particle scale are static and outlive a test, so both go back to their
    // neutral values here.
    void TearDown() override {
        calmModeForRun = false;
        engine::ParticleSystem::setParticleScale(1);
        GameTest::TearDown();
    }

    static int fileParticles(const char* file) { return engine::loadParticleConfig(file)->maxParticles; }
    static int madeParticles(const char* file) {
        return engine::ParticleSystem::create(file)->maxParticles();
    }
};

TEST_F(CalmTest, OffLeavesParticlesMusicAndPulsesAsTheyAre) {
    applyCalmMode();
    EXPECT_FALSE(isCalmMode());
    for (const char* file : kEffects)
        EXPECT_EQ(madeParticles(file), fileParticles(file)) << file;
    EXPECT_EQ(audio().count("setBackgroundMusicVolume"), 0);
    EXPECT_EQ(audio().backgroundMusicVolume(), 1.0f);
    EXPECT_EQ(calmAmplitude(12), 12);
    auto node = engine::Node::create();
    EXPECT_NE(runAttention(node.get(), engine::repeatForever(engine::rotateTo(1, 5))), nullptr);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
}

// Either way of asking for it: the grown-up's saved choice, or the desktop's --calm for one run.
struct Asked {
    const char* name;
    bool saved;
    bool forRun;
};
constexpr Asked kAsked[] = {{"saved setting", true, false}, {"this run only", false, true}};

TEST_F(CalmTest, CalmQuartersParticlesHalvesMusicAndStillsPulsesAndWaves) {
    for (const Asked& asked : kAsked) {
        SCOPED_TRACE(asked.name);
        // One source is switched on and the other off in each round, so either must be enough by
        // itself.
        engine::Settings::get().setBool(keys::calmMode, asked.saved);
        calmModeForRun = asked.forRun;
        applyCalmMode();
        ASSERT_TRUE(isCalmMode());
        for (const char* file : kEffects) {
            // The count is rounded to the nearest whole number and never drops below one. At a
            // quarter, 10 particles give 2.5 and so 3, while 1 particle gives 0.25, which rounds
            // to 0 and is raised to 1.
            int quarter =
                std::max(1, static_cast<int>(std::lround(fileParticles(file) * kCalmParticleScale)));
            EXPECT_EQ(madeParticles(file), quarter) << file;
        }
        EXPECT_EQ(audio().backgroundMusicVolume(), 0.5f);
        // The praise voices are effects: their volume stays whole.
        EXPECT_EQ(audio().effectsVolume(), 1.0f);
        EXPECT_EQ(calmAmplitude(12), 0);
        auto node = engine::Node::create();
        // Null tells the caller that no action was started, and the node's count confirms it.
        EXPECT_EQ(runAttention(node.get(), engine::repeatForever(engine::rotateTo(1, 5))), nullptr);
        EXPECT_EQ(node->numberOfRunningActions(), 0);
    }
}

TEST_F(CalmTest, AQuarteredEffectEmitsAtAQuarterOfTheRateAndNeverFallsToNone) {
    auto whole = engine::loadParticleConfig("fW_0.plist");
    ASSERT_TRUE(whole);
    engine::ParticleSystem::setParticleScale(kCalmParticleScale);
    auto calm = engine::ParticleSystem::create("fW_0.plist");
    ASSERT_GE(whole->emissionRate, 0);
    EXPECT_FLOAT_EQ(calm->config().emissionRate, whole->emissionRate * kCalmParticleScale);
    // Even a scale of 0 leaves one particle, because the lower limit applies after scaling.
    engine::ParticleSystem::setParticleScale(0);
    EXPECT_EQ(madeParticles("fW_0.plist"), 1);
}

} // namespace
