#include "tests/engine/nodes/Pictures.h"
#include "tests/support/EngineTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/WholeGroup.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <memory>

using engine::Sprite;
using engine::WholeGroup;

namespace {

constexpr float kShownSide = 16;

class WholeGroupNodeTest : public testsupport::EngineTest {
protected:
    void add(engine::Node& group, Rgba colour, float x) {
        Sprite* s =
            group.addChild(Sprite::createWithTexture(solidTexture(colour, kBeyondBudget, kBeyondBudget)));
        s->setScale(kShownSide / kBeyondBudget);
        s->setPosition(x, 32);
    }
    bool shows(float x, Rgba colour) { return near(screen().pixel(static_cast<int>(x), 32), colour); }
};

// Hidden, the group has shown nothing, so its pictures wait their turn when it first shows them;
// once it has shown them, a picture it gains is drawn at once, and nothing of it vanishes.
TEST_F(WholeGroupNodeTest, WaitsForItsPicturesOnlyUntilItHasShownThem) {
    useSize(64, 64);
    enableDrawing();
    auto scene = engine::Scene::create();
    auto* group = scene->addChild(WholeGroup::create());
    auto* panel = group->addChild(engine::Node::create());
    add(*panel, kRed, 12);
    add(*panel, kGreen, 32);
    panel->setVisible(false);
    engine::Director::get().runWithScene(scene);
    frames(2);

    panel->setVisible(true);
    // Each picture takes the budget of two frames: the one it goes in and the next.
    const bool shown[] = {false, false, true};
    for (int frame = 0; frame < 3; ++frame) {
        frames(1);
        EXPECT_EQ(shows(12, kRed), shown[frame]) << "frame " << frame + 1;
        EXPECT_EQ(shows(32, kGreen), shown[frame]) << "frame " << frame + 1;
    }

    add(*panel, kBlue, 52);
    frames(1);
    EXPECT_TRUE(shows(12, kRed) && shows(32, kGreen) && shows(52, kBlue));
}

} // namespace
