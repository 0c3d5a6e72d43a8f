/*
 * Tests particle emitters in three stages: plist text parsed into a config, a system stepped
 * inside a running scene, and the pixels a drawn system leaves. Scene tests add a system built
 * from a hand-made config or a written file, then advance the Director by fixed steps of 1/60
 * second, so counts follow from rate, lifespan and frame number. The scene fixture resets the
 * Director, reseeds the random generator and gathers log lines around each test. Drawing has its
 * own fixture, which updates and visits a system by hand without a scene.
 */
#include "engine/nodes/ParticleSystem.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/storage/Files.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "tests/engine/render/GlTest.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// Values go in raw, so the caller supplies the whole element with its type tags. An empty value
// leaves a key with nothing after it, which the malformed cases rely on.
std::string plist(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries)
        s += "  <key>" + key + "</key>" + value + "\n";
    return s + "</dict>\n</plist>\n";
}

// std::to_string writes six decimals, so 0.25 becomes 0.250000 and anything finer than a millionth
// is lost.
std::string real(double v) {
    return "<real>" + std::to_string(v) + "</real>";
}

// Particles that stay where they are born and live long enough to be counted.
ParticleConfig still(float rate, int max = 1000) {
    ParticleConfig c;
    c.maxParticles = max;
    c.emissionRate = rate;
    // 100 seconds with no variance far outlasts the longest emission case, 180 frames or 3
    // seconds, so no death disturbs the counts.
    c.lifespan = {100, 0};
    return c;
}

// Tests hold raw pointers to systems the scene owns. Such a pointer dies with the node, so a test
// that lets a system remove itself must check a weak_ptr before touching it again.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::get().reset();
        scene = Scene::create();
        Director::get().runWithScene(scene);
        // Variances draw from the shared generator, so a fixed seed keeps a test independent of
        // those that ran before it.
        seedRandom(7);
        setLogToStderr(false);
        // The sink captures this fixture, and lines under other tags are dropped so that tests can
        // count what the particle code reports.
        sink = addLogSink([this](const std::string& tag, const std::string& line) {
            if (tag == "ParticleSystem")
                logLines.push_back(line);
        });
        // Lets a test write a file into the temporary folder and open it by its bare name.
        Files::get().addSearchPath(dir.path());
    }
    void TearDown() override {
        Director::get().reset();
        // The sink points into this fixture, so it has to go before the fixture is destroyed.
        removeLogSink(sink);
        setLogToStderr(true);
        Files::get().clearSearchPaths();
    }
    // Time is simulated: 60 frames are one second however fast the test runs.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            Director::get().step(1.0 / 60);
    }
    ParticleSystem* add(const ParticleConfig& config) {
        return scene->addChild(ParticleSystem::create(config));
    }

    TempDir dir;
    std::shared_ptr<Scene> scene;
    std::vector<std::string> logLines;
    int sink = 0;
};

TEST_F(ParticleSystemTest, PlistKeysAreRead) {
    // Numbers come in several element types on purpose: the rate is a string and the emitter type
    // a real. sourcePositionx and yCoordFlipped have no expectation below; they show that their
    // presence doesn't make the parse fail.
    auto c = parseParticleConfig(plist({
        {"duration", real(0.25)},
        {"maxParticles", "<integer>40</integer>"},
        {"particleLifespan", real(1.5)},
        {"particleLifespanVariance", real(0.5)},
        {"emissionRate", "<string>120</string>"},
        {"angle", real(90)},
        {"angleVariance", real(20)},
        {"speed", real(200)},
        {"speedVariance", real(30)},
        {"gravityx", real(-5)},
        {"gravityy", real(-400)},
        {"sourcePositionVariancex", real(12)},
        {"sourcePositionVariancey", real(3)},
        {"startParticleSize", real(24)},
        {"finishParticleSize", real(2)},
        {"finishParticleSizeVariance", real(1)},
        {"startColorRed", real(1)},
        {"startColorGreen", real(0.5)},
        {"startColorBlue", real(0.25)},
        {"startColorAlpha", real(0.75)},
        {"startColorVarianceAlpha", real(0.25)},
        {"finishColorAlpha", real(0)},
        {"rotationStart", real(10)},
        {"rotationEnd", real(370)},
        {"blendFuncSource", "<integer>770</integer>"},
        {"blendFuncDestination", "<integer>1</integer>"},
        {"textureFileName", "<string> particle_star.png </string>"},
        {"emitterType", "<real>1</real>"},
        {"maxRadius", real(80)},
        {"minRadius", real(10)},
        {"rotatePerSecond", real(-90)},
        {"sourcePositionx", real(512)},
        {"yCoordFlipped", "<true/>"},
    }));
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->duration, 0.25f);
    EXPECT_EQ(c->maxParticles, 40);
    EXPECT_FLOAT_EQ(c->lifespan.base, 1.5f);
    EXPECT_FLOAT_EQ(c->lifespan.variance, 0.5f);
    // A rate in the file wins over the derived one, which would be 40 / 1.5, about 26.7.
    EXPECT_FLOAT_EQ(c->effectiveEmissionRate(), 120);
    EXPECT_FLOAT_EQ(c->angle.base, 90);
    EXPECT_FLOAT_EQ(c->angle.variance, 20);
    EXPECT_FLOAT_EQ(c->speed.base, 200);
    EXPECT_FLOAT_EQ(c->speed.variance, 30);
    EXPECT_EQ(c->gravity, (Vec2{-5, -400}));
    EXPECT_EQ(c->positionVariance, (Vec2{12, 3}));
    EXPECT_FLOAT_EQ(c->startSize.base, 24);
    EXPECT_FLOAT_EQ(c->finishSize.base, 2);
    EXPECT_FLOAT_EQ(c->finishSize.variance, 1);
    EXPECT_EQ(c->startColor.base, (Color4F{1, 0.5f, 0.25f, 0.75f}));
    // Channels left out of a variance default to 0, while those left out of a colour default to 1,
    // as the finish colour shows next.
    EXPECT_EQ(c->startColor.variance, (Color4F{0, 0, 0, 0.25f}));
    EXPECT_EQ(c->finishColor.base, (Color4F{1, 1, 1, 0}));
    EXPECT_FLOAT_EQ(c->startSpin.base, 10);
    EXPECT_FLOAT_EQ(c->endSpin.base, 370);
    EXPECT_EQ(c->blend, (BlendFunc{GL_SRC_ALPHA, GL_ONE}));
    // The spaces around the name in the file are trimmed; kept, they would become part of the file
    // name.
    EXPECT_EQ(c->textureFile, "particle_star.png");
    EXPECT_EQ(c->mode, EmitterMode::Radial);
    // In radial mode the larger radius is where a particle starts and the smaller one where it
    // ends.
    EXPECT_FLOAT_EQ(c->startRadius.base, 80);
    EXPECT_FLOAT_EQ(c->endRadius.base, 10);
    EXPECT_FLOAT_EQ(c->degreesPerSecond.base, -90);
}

TEST_F(ParticleSystemTest, MissingKeysKeepTheirDefaults) {
    auto c = parseParticleConfig(
        plist({{"maxParticles", "<integer>50</integer>"}, {"particleLifespan", real(2)}}));
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->duration, -1);
    // With no rate given it is maxParticles / lifespan, here 50 / 2 = 25 a second.
    EXPECT_FLOAT_EQ(c->effectiveEmissionRate(), 25) << "enough to keep maxParticles alive";
    EXPECT_FLOAT_EQ(c->startSize.base, 16);
    // A negative finish size is a marker, not a size, so it must not be blended towards.
    EXPECT_LT(c->finishSize.base, 0) << "particles keep their start size";
    EXPECT_EQ(c->startColor.base, (Color4F{1, 1, 1, 1}));
    EXPECT_EQ(c->finishColor.base, (Color4F{1, 1, 1, 1}));
    EXPECT_EQ(c->blend, kBlendPremultiplied);
    EXPECT_EQ(c->mode, EmitterMode::Gravity);
    EXPECT_EQ(c->gravity, (Vec2{}));
    EXPECT_TRUE(c->textureFile.empty());

    // An empty dict is still a valid plist and yields a full set of defaults, unlike the broken
    // files in the next test.
    auto empty = parseParticleConfig(plist({}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->maxParticles, 100);
    EXPECT_FLOAT_EQ(empty->lifespan.base, 1);
}

TEST_F(ParticleSystemTest, MalformedFilesGiveAnInactiveEmptySystem) {
    // The cases cover broken structure, values that don't convert completely, and well-formed
    // values out of range. A number must be consumed whole, so 90deg is refused rather than read
    // as 90.
    const std::pair<const char*, std::string> cases[] = {
        {"not XML", "<plist><dict><key>speed</key><real>1</real>"},
        {"no dict", "<plist><array/></plist>"},
        {"not a plist", "<dict><key>speed</key><real>1</real></dict>"},
        {"word for a number", plist({{"speed", "<real>fast</real>"}})},
        {"number with junk", plist({{"angle", "<real>90deg</real>"}})},
        {"key without value", plist({{"speed", ""}})},
        {"no particles", plist({{"maxParticles", "<integer>0</integer>"}})},
        {"too many particles", plist({{"maxParticles", "<integer>20000</integer>"}})},
        {"part of a particle", plist({{"maxParticles", "<real>2.5</real>"}})},
        {"unknown emitter type", plist({{"emitterType", "<integer>2</integer>"}})},
        {"unknown blend factor", plist({{"blendFuncSource", "<integer>12345</integer>"}})},
        {"negative blend factor", plist({{"blendFuncDestination", "<integer>-771</integer>"}})},
        {"texture as number", plist({{"textureFileName", "<integer>3</integer>"}})},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // Each case overwrites the same file name, so the text has to be read afresh by every
        // create.
        dir.write("bad.plist", text);
        // Cleared per case, or an earlier case's line would satisfy the log check below.
        logLines.clear();
        auto* ps = scene->addChild(ParticleSystem::create("bad.plist"));
        frames(30);
        EXPECT_FALSE(ps->isLoaded());
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(ps->particleCount(), 0);
        // A reset normally restarts emission; with no config loaded it must leave the system idle.
        ps->resetSystem();
        frames(30);
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(ps->particleCount(), 0);
        EXPECT_EQ(ps->parent(), scene.get()) << "an empty node stays where it was put";
        EXPECT_FALSE(logLines.empty());
        ps->removeFromParent();
    }
    logLines.clear();
    auto* missing = scene->addChild(ParticleSystem::create("nowhere.plist"));
    EXPECT_FALSE(missing->isLoaded());
    // A missing file is reported exactly once, by the name the caller gave.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], "nowhere.plist not found");
}

TEST_F(ParticleSystemTest, EmissionIsRateTimesTime) {
    struct Case {
        float rate;
        int frames;
        int count;
    };
    // Counts are rate x frames / 60: 10 a second for 150 frames is 25, and 600 a second puts out
    // ten in each frame. The last case stops at 59/60 of a particle, which must not be born early.
    const Case cases[] = {{10, 60, 10}, {10, 150, 25}, {60, 30, 30}, {7, 180, 21}, {600, 6, 60}, {1, 59, 0}};
    for (const Case& c : cases) {
        auto* ps = add(still(c.rate));
        frames(c.frames);
        EXPECT_EQ(ps->particleCount(), c.count) << c.rate << " a second for " << c.frames << " frames";
        ps->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, SeededRunsRepeat) {
    ParticleConfig c = still(30);
    c.angle = {90, 180};
    c.speed = {100, 50};
    c.positionVariance = {20, 20};
    auto run = [&] {
        // Reseeding inside the run gives both runs the same random sequence; the fixture's seed
        // alone would let the second continue where the first stopped.
        seedRandom(42);
        auto* ps = add(c);
        frames(20);
        std::vector<std::pair<float, float>> at;
        // Positions are copied out because the system is gone once removed from its parent.
        for (int i = 0; i < ps->particleCount(); ++i)
            at.emplace_back(ps->particle(i).pos.x, ps->particle(i).pos.y);
        ps->removeFromParent();
        return at;
    };
    auto first = run();
    // 20 frames at 30 a second give 10 particles.
    EXPECT_EQ(first.size(), 10u);
    EXPECT_EQ(run(), first);
    // Guards the comparison above, which would also pass if the variances were ignored and all
    // particles sat on one spot.
    EXPECT_GT(std::set(first.begin(), first.end()).size(), 1u) << "variances spread the particles";
}

TEST_F(ParticleSystemTest, TheLimitCapsLivingParticlesAndTheDeadAreReplaced) {
    // About 16.7 births are due per frame, so the limit of 25 is reached in the second frame.
    ParticleConfig c = still(1000, 25);
    c.lifespan = {0.5f, 0};
    auto* ps = add(c);
    int most = 0;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        // Taken after every frame, since a brief overshoot would not show in the final count.
        most = std::max(most, ps->particleCount());
    }
    EXPECT_EQ(most, 25);
    EXPECT_EQ(ps->particleCount(), 25) << "the dead are replaced at once at this rate";

    ParticleConfig steady = still(10);
    steady.lifespan = {1, 0};
    auto* slow = add(steady);
    frames(300);
    // 10 a second x 1 second. The tolerance of one allows for a birth and a death falling on
    // different sides of a frame.
    EXPECT_NEAR(slow->particleCount(), 10, 1) << "rate x lifespan live at once";
}

TEST_F(ParticleSystemTest, AFiniteBurstLeavesItsParentWhenItsLastParticleDies) {
    struct Case {
        const char* name;
        float duration;
        int keepOverride; // -1: the default, 0 / 1: setAutoRemoveOnFinish
        bool stop;
        bool removed;
    };
    const Case cases[] = {
        {"finite burst", 0.5f, -1, false, true},
        {"finite burst kept", 0.5f, 0, false, false},
        {"endless", -1, -1, false, false},
        {"endless stopped", -1, -1, true, false},
        {"endless stopped, asked to go", -1, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleConfig config = still(20);
        config.duration = c.duration;
        config.lifespan = {0.4f, 0};
        auto system = ParticleSystem::create(config);
        // Watches for destruction without keeping the system alive. The move below hands over the
        // test's own reference; a copy kept here would stop it from ever expiring.
        std::weak_ptr<ParticleSystem> alive = system;
        ParticleSystem* ps = scene->addChild(std::move(system));
        // -1 leaves the default alone: a system with a finite duration removes itself, an endless
        // one stays even after being stopped.
        if (c.keepOverride >= 0)
            ps->setAutoRemoveOnFinish(c.keepOverride == 1);
        frames(30);
        // After 0.5 seconds 10 have been born and the first 2 have passed their 0.4 seconds,
        // leaving 8.
        EXPECT_EQ(ps->particleCount(), 8) << "rate x lifespan live at once";
        if (c.stop)
            ps->stopSystem();
        // The finite burst reaches its 0.5 seconds on the 30th frame, so it is already inactive
        // without a stop.
        EXPECT_EQ(ps->isActive(), !c.stop && c.duration < 0);
        frames(1);
        EXPECT_EQ(ps->parent(), scene.get()) << "particles still live";
        // The last birth is at about frame 30 and a life is 24 frames, so 30 more frames outlast
        // every particle.
        frames(30);
        EXPECT_EQ(alive.expired(), c.removed);
        // ps dangles once the system has removed itself, so it is used only while the weak_ptr
        // holds.
        if (!alive.expired()) {
            EXPECT_EQ(ps->parent(), scene.get());
            ps->removeFromParent();
        }
    }
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndResetStartsAfresh) {
    // 60 a second is one birth per frame, so the counts below equal the frames spent emitting.
    auto* ps = add(still(60));
    frames(10);
    ps->stopSystem();
    frames(10);
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->particleCount(), 10) << "the living go on";
    // Starting again resumes beside the living, 10 + 5 = 15, whereas a reset drops them at once,
    // before any frame runs.
    ps->startSystem();
    frames(5);
    EXPECT_EQ(ps->particleCount(), 15);
    ps->resetSystem();
    EXPECT_EQ(ps->particleCount(), 0);
    frames(5);
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->particleCount(), 5);

    ParticleConfig burst = still(60);
    burst.duration = 0.1f;
    auto* once = add(burst);
    once->setAutoRemoveOnFinish(false);
    frames(30);
    EXPECT_FALSE(once->isActive());
    // 0.1 seconds x 60 = 6. The second run also ends at 6 rather than 12 because the reset cleared
    // the first batch.
    EXPECT_EQ(once->particleCount(), 6);
    once->resetSystem();
    frames(30);
    EXPECT_EQ(once->particleCount(), 6) << "a reset burst runs its duration again";
}

TEST_F(ParticleSystemTest, PositionTypeDecidesWhatParticlesFollow) {
    enum class Move { Emitter, Parent };
    struct Case {
        ParticlePositionType type;
        Move move;
        Vec2 after;
    };
    // The particle is born at (110, 100) and either node then moves 30 to the right. Free
    // particles ignore both moves, Relative ones follow the parent alone, and Grouped ones follow
    // both.
    const Case cases[] = {
        {ParticlePositionType::Free, Move::Emitter, {110, 100}},
        {ParticlePositionType::Free, Move::Parent, {110, 100}},
        {ParticlePositionType::Relative, Move::Emitter, {110, 100}},
        {ParticlePositionType::Relative, Move::Parent, {140, 100}},
        {ParticlePositionType::Grouped, Move::Emitter, {140, 100}},
        {ParticlePositionType::Grouped, Move::Parent, {140, 100}},
    };
    for (const Case& c : cases) {
        // Packs both enums into one number: the tens digit is the position type, the last digit
        // the node that moves.
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + static_cast<int>(c.move));
        Node* holder = scene->addChild(Node::create());
        holder->setPosition(100, 100);
        // A limit of one means the particle measured after the move is the one born before it; a
        // new birth would hide the difference.
        auto* ps = holder->addChild(ParticleSystem::create(still(60, 1)));
        ps->setPosition(10, 0);
        ps->setPositionType(c.type);
        frames(1);
        ASSERT_EQ(ps->particleCount(), 1);
        EXPECT_EQ(ps->particleWorldPosition(0), (Vec2{110, 100}));
        if (c.move == Move::Emitter)
            ps->setPosition(40, 0);
        else
            holder->setPosition(130, 100);
        frames(1);
        Vec2 at = ps->particleWorldPosition(0);
        EXPECT_NEAR(at.x, c.after.x, 1e-3);
        EXPECT_NEAR(at.y, c.after.y, 1e-3);
        holder->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, ParticlesFlyTheWayTheEmitterFacedAtTheirBirth) {
    // A single long-lived particle, so no later one is born after the emitter has turned back.
    ParticleConfig c = still(60, 1);
    c.speed = {60, 0};
    c.gravity = {0, 0};
    auto* ps = add(c);
    ps->setRotation(90);
    frames(1);
    // Turned back right after the birth: a particle steered by the current rotation would now head
    // along +x.
    ps->setRotation(0);
    frames(59);
    Vec2 at = ps->particleWorldPosition(0);
    // Turned a quarter clockwise, the emitter's +x points down the screen.
    EXPECT_NEAR(at.x, 0, 1e-3);
    // It moves in its birth frame too, so 1 + 59 frames at 60 points a second cover 60 points.
    EXPECT_NEAR(at.y, -60, 1e-3);
}

TEST_F(ParticleSystemTest, ColourAndSizeGoFromStartToFinishOverALife) {
    ParticleConfig c = still(60, 1);
    c.lifespan = {1, 0};
    c.startSize = {10, 0};
    c.finishSize = {30, 0};
    c.startColor.base = {1, 0, 0, 1};
    c.finishColor.base = {0, 0, 1, 0};
    auto* ps = add(c);
    // Half of the one-second life, so each value sits midway: size 10 to 30 gives 20. Red is 0.5
    // rather than 0.25, so the stored colour is not yet multiplied by alpha.
    frames(30);
    ASSERT_EQ(ps->particleCount(), 1);
    const auto& p = ps->particle(0);
    EXPECT_NEAR(p.size, 20, 1e-3);
    EXPECT_NEAR(p.color.r, 0.5, 1e-3);
    EXPECT_NEAR(p.color.b, 0.5, 1e-3);
    EXPECT_NEAR(p.color.a, 0.5, 1e-3);
}

TEST_F(ParticleSystemTest, BlendingIsMadeForPremultipliedPictures) {
    ParticleConfig c = still(1);
    // Premultiplied pictures already carry their alpha in the colour, so a source factor of
    // GL_SRC_ALPHA would apply it twice and becomes GL_ONE. Other source factors pass through, as
    // the last pair shows.
    c.blend = {GL_SRC_ALPHA, GL_ONE};
    EXPECT_EQ(ParticleSystem::create(c)->blendFunc(), (BlendFunc{GL_ONE, GL_ONE}));
    c.blend = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    EXPECT_EQ(ParticleSystem::create(c)->blendFunc(), kBlendPremultiplied);
    c.blend = {GL_DST_COLOR, GL_ZERO};
    EXPECT_EQ(ParticleSystem::create(c)->blendFunc(), (BlendFunc{GL_DST_COLOR, GL_ZERO}));
}

// Every emitter the game names is shipped and reads.
TEST_F(ParticleSystemTest, ShippedEmittersAllLoad) {
    const char* named[] = {
        "backDustyParticles.plist",
        "biting.plist",
        "cloth_stars.plist",
        "fW_0.plist",
        "fW_1.plist",
        "fW_2.plist",
        "fW_3.plist",
        "fW_4.plist",
        "fW_Yellow.plist",
        "finish.plist",
        "giftShopSuccessStars-1.plist",
        "milk (2).plist",
        "pourFlour.plist",
        "smoke.plist",
        "success.plist",
        "successSparkle_small.plist",
        "sugar.plist",
        "sw_salt_d1.plist",
        "waterjug.plist",
    };
    const std::string folder = std::string(DK_ASSET_SOURCES) + "/particles/";
    std::set<std::string> shipped;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".plist")
            shipped.insert(entry.path().filename().string());
    // The check runs one way: a shipped file may be missing from the list, but it must still load
    // below.
    for (const char* name : named)
        EXPECT_TRUE(shipped.count(name)) << name;
    for (const std::string& name : shipped) {
        SCOPED_TRACE(name);
        auto c = loadParticleConfig(folder + name);
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->textureFile == "particle_dot.png" || c->textureFile == "particle_star.png")
            << c->textureFile;
        EXPECT_GT(c->effectiveEmissionRate(), 0);
        EXPECT_GT(c->lifespan.base, 0);
    }
}

// No scene steps these systems, so each test has to call update itself before it draws.
class ParticleDrawTest : public GlTest {};

TEST_F(ParticleDrawTest, AllParticlesGoOutAsOneBatchWhereTheyLive) {
    Director::get().reset();
    // 6000 a second x 1/60 second = 100, so a single update fills the system to its limit.
    ParticleConfig c = still(6000, 100);
    c.startSize = {6, 0};
    // Equal start and finish colours keep the pixels pure green whatever the particles' age.
    c.startColor.base = c.finishColor.base = {0, 1, 0, 1};
    // Spread along x only. With size 6 the band covers about y 29 to 35, so the probe at y 40 must
    // stay black.
    c.positionVariance = {20, 0};
    auto ps = ParticleSystem::create(c);
    ps->setPosition(32, 32);
    ps->update(1.0f / 60);
    ASSERT_EQ(ps->particleCount(), 100);
    renderer->beginFrame();
    ps->visit(*renderer, {}, 1);
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 1);
    EXPECT_TRUE(near(screenPixel(32, 32), {0, 255, 0, 255}));
    EXPECT_TRUE(near(screenPixel(32, 40), {0, 0, 0, 255})) << "particles spread across only";

    // The particles are still alive, so the empty frame comes from visibility alone.
    ps->setVisible(false);
    renderer->beginFrame();
    ps->visit(*renderer, {}, 1);
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 0);
    EXPECT_TRUE(near(screenPixel(32, 32), {0, 0, 0, 255}));
}

} // namespace
