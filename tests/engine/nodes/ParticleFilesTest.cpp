#include "tests/support/EngineTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/ParticleSystem.h"

#include <memory>

using namespace engine;

namespace {

class ParticleFilesTest : public testsupport::EngineTest {};

// The game adds its celebration effects and never takes them away: each must end and leave by
// itself. The pouring streams, the dust, the smoke and the play button's stars run until hidden
// or removed with their node.
TEST_F(ParticleFilesTest, BurstsEndAndLeaveWhileStreamsRunOn) {
    struct Case {
        const char* file;
        bool burst;
    } cases[] = {
        {"biting.plist", true},
        {"cloth_stars.plist", true},
        {"fW_0.plist", true},
        {"fW_1.plist", true},
        {"fW_2.plist", true},
        {"fW_3.plist", true},
        {"fW_4.plist", true},
        {"fW_Yellow.plist", true},
        {"finish.plist", true},
        {"success.plist", true},
        {"successSparkle_small.plist", true},
        {"backDustyParticles.plist", false},
        {"giftShopSuccessStars-1.plist", false},
        {"milk (2).plist", false},
        {"pourFlour.plist", false},
        {"smoke.plist", false},
        {"sugar.plist", false},
        {"sw_salt_d1.plist", false},
        {"waterjug.plist", false},
    };
    auto scene = Scene::create();
    Director::get().runWithScene(scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto made = ParticleSystem::create(c.file);
        ASSERT_TRUE(made->isLoaded());
        std::weak_ptr<ParticleSystem> alive = made;
        ParticleSystem* ps = scene->addChild(std::move(made));
        ps->setPosition(384, 512);
        frames(6);
        EXPECT_GT(ps->particleCount(), 0) << "emits from its first frames";
        runFor(5);
        EXPECT_EQ(alive.expired(), c.burst);
        if (!c.burst) {
            EXPECT_GT(ps->particleCount(), 0);
            ps->removeFromParent();
        }
    }
    EXPECT_FALSE(logged("ParticleSystem")) << "every texture is in the pack";
}

} // namespace
