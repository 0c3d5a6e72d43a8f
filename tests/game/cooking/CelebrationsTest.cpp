/*
 * Checks what a celebration puts on a step: the particle effect with its place and layer, the
 * sound, and a voice of praise for the kinds that have one. Effects are made by cooking::celebrate
 * in a bare step and recognised by comparing their emitter with the candidate files. Sounds are
 * counted in the recorded audio. Fireworks are tested twice, through seeded random draws and
 * through the function that maps a draw to a file.
 */
#include "tests/support/CookingTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/system/Random.h"
#include "game/cooking/Celebrations.h"
#include "game/frame/SceneFrame.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using engine::Vec2;

constexpr const char* kPraise[] = {"awesome.mp3",           "fabuslous.mp3",    "fantastic.mp3",
                                   "have_so_much_funn.mp3", "impressive.mp3",   "nicework.mp3",
                                   "perfect-04.mp3",        "thank_kindly.mp3", "woderful.mp3"};

class CelebrationsTest : public testsupport::CookingTest {
protected:
    // A step of the frame alone, to celebrate in.
    struct PlainStep : SceneFrame {
        PlainStep() : SceneFrame(2) {}
        static std::shared_ptr<engine::Scene> createScene() { return makeStepScene<PlainStep>(); }
    };
    SceneFrame* enterPlainStep() { return CookingTest::enterStep<PlainStep>(); }

    // Which of `files` an effect was made from.
    template <class Files>
    static std::string madeFrom(const engine::ParticleSystem& effect, const Files& files) {
        // The first file whose emitter matches wins. An empty string means none did, which the
        // callers' checks turn into a failure.
        for (const char* file : files)
            if (sameEmitter(effect, file))
                return file;
        return "";
    }

    // Sums over all the voices, so a test can ask for exactly one praise without knowing which was
    // played.
    int praiseCount() {
        int n = 0;
        for (const char* voice : kPraise)
            n += audio().count("playEffect", voice);
        return n;
    }
};

struct KindCase {
    const char* name;
    const cooking::Celebration& kind;
    const char* effect;
    float globalZ;
    bool praise;
};

// The two small sparkles share one file and differ only in global Z, so the effect's name alone
// would not tell them apart.
const KindCase kKinds[] = {
    {"cloth stars", cooking::kClothStars, "cloth_stars.plist", 1, true},
    {"success", cooking::kSuccess, "success.plist", 0, true},
    {"small sparkle", cooking::kSmallSparkle, "successSparkle_small.plist", 0, false},
    {"small sparkle on top", cooking::kSmallSparkleOnTop, "successSparkle_small.plist", 1, false},
    {"finish", cooking::kFinish, "finish.plist", 1, false},
};

TEST_F(CelebrationsTest, EachKindPlaysItsEffectWithTheSoundAndItsPraise) {
    SceneFrame* step = enterPlainStep();
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        // The step is shared by all the kinds, so the sounds of the one before must go for the
        // counts of 1 to hold.
        audio().clear();
        engine::ParticleSystem* effect = cooking::celebrate(*step, c.kind, step, {120, 340});
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->isLoaded());
        EXPECT_EQ(effect->parent(), step);
        EXPECT_EQ(effect->position(), Vec2(120, 340));
        EXPECT_EQ(effect->globalZOrder(), c.globalZ);
        const char* names[] = {c.effect};
        EXPECT_EQ(madeFrom(*effect, names), c.effect);
        EXPECT_EQ(audio().count("playEffect", cooking::kCelebrationSound), 1);
        EXPECT_EQ(praiseCount(), c.praise ? 1 : 0);
    }
}

TEST_F(CelebrationsTest, FireworksComeFromTheFiveFilesEachInTurn) {
    SceneFrame* step = enterPlainStep();
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        // Seeding before each draw lets a failure be repeated from the seed it prints.
        engine::seedRandom(seed);
        engine::ParticleSystem* effect = cooking::celebrate(*step, cooking::kFirework, step, {0, 0});
        const std::string file = madeFrom(*effect, cooking::kFireworkFiles);
        ASSERT_FALSE(file.empty()) << "seed " << seed;
        seen.insert(file);
        EXPECT_EQ(effect->globalZOrder(), 0);
    }
    // Only names from the list can get into the set, so equal sizes mean that every file came up
    // at least once in the 60 draws.
    EXPECT_EQ(seen.size(), std::size(cooking::kFireworkFiles));
    // The audio is not cleared in the loop, so this covers all 60 fireworks at once.
    EXPECT_EQ(praiseCount(), 0);
}

// 13 leaves 3 and so gives fW_3. The two largest draws guard the unsigned arithmetic: 4294967295
// leaves 0, but taken as a signed int it would be -1 and leave a negative index.
TEST_F(CelebrationsTest, TheDrawPicksTheFireworkByItsRemainderOfFive) {
    const struct {
        unsigned draw;
        const char* file;
    } cases[] = {{0, "fW_0.plist"},  {4, "fW_4.plist"},           {5, "fW_0.plist"},
                 {13, "fW_3.plist"}, {4294967295u, "fW_0.plist"}, {4294967294u, "fW_4.plist"}};
    for (const auto& c : cases)
        EXPECT_STREQ(cooking::fireworkFor(c.draw), c.file) << c.draw;
}

} // namespace
