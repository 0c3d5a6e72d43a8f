/*
 * Tests a tool that is dragged by a finger and sent home again, and the lookup of a row by its
 * number. The tool's sprite sits in a moved and scaled parent, so a mix-up of world and parent
 * coordinates shows as wrong numbers. Dragging is done by calling follow directly, and the way
 * home by running frames until the move is over.
 */
#include "game/cooking/DraggableTool.h"
#include "game/cooking/CueTable.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

namespace {

// Every call makes a new texture object, which lets the tests tell pictures apart by pointer.
std::shared_ptr<engine::Texture> blank(int w, int h) {
    return std::make_shared<engine::Texture>(
        engine::Image(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 255)));
}

using engine::Rect;
using engine::Sprite;
using engine::Vec2;

// A tool of 100 x 50 points inside a parent moved by (200, 100) and scaled 2: what the hit tests
// see is the tool where it is drawn, not where its own numbers say.
class DraggableToolTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        parent = scene->addChild(engine::Node::create());
        parent->setPosition(200, 100);
        parent->setScale(2);
        sprite = parent->addChild(Sprite::create("BT_Menu.png"));
        // Replaces the loaded picture, so the box is 100 x 50 whatever size the file has.
        sprite->setTexture(blank(100, 50));
        sprite->setPosition(50, 50);
        engine::Director::get().runWithScene(scene);
        tool = DraggableTool(sprite, {50, 50}, "web_close.png");
    }

    // The scene owns the nodes; the two raw pointers below hold only as long as it does.
    std::shared_ptr<engine::Scene> scene;
    engine::Node* parent = nullptr;
    Sprite* sprite = nullptr;
    DraggableTool tool;
};

TEST_F(DraggableToolTest, HitTestsAreInWorldSpace) {
    // Drawn over x 200 + (0..100) * 2, y 100 + (25..75) * 2.
    struct Case {
        // The drawn box is x 200..400, y 150..250, so (201, 151) and (399, 249) lie just inside
        // two corners. (50, 50) is the sprite's position in its parent and must miss.
        Vec2 world;
        bool inside;
    } cases[] = {{{300, 200}, true},  {{201, 151}, true},  {{399, 249}, true},
                 {{150, 200}, false}, {{300, 260}, false}, {{50, 50}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(tool.contains(c.world), c.inside) << c.world.x << "," << c.world.y;

    // The first box overlaps the tool from x 390 to 400; the second starts 2 points past its right
    // edge.
    EXPECT_TRUE(tool.meets(Rect{390, 240, 50, 50}));
    EXPECT_FALSE(tool.meets(Rect{402, 240, 50, 50}));
}

TEST_F(DraggableToolTest, FollowsTheFingerInWorldSpace) {
    tool.follow({500, 300});
    // World to parent: (500 - 200) / 2 = 150 and (300 - 100) / 2 = 100.
    EXPECT_EQ(sprite->position(), (Vec2{150, 100}));
    EXPECT_EQ(tool.worldBox().midX(), 500);
}

TEST_F(DraggableToolTest, ReturnsHomeWithItsPictureWhenAsked) {
    struct Case {
        DraggableTool::Restore restore;
        // Whether the dragged picture is gone after the first frame, and whether it is gone once
        // the tool is home.
        bool atOnce, onArrival;
    } cases[] = {{DraggableTool::Restore::AtOnce, true, true},
                 {DraggableTool::Restore::OnArrival, false, true},
                 {DraggableTool::Restore::None, false, false}};
    for (const Case& c : cases) {
        // A new picture for each case, so one restored earlier can't pass for the dragged one.
        auto dragged = blank(10, 10);
        sprite->setTexture(dragged);
        tool.follow({500, 300});
        int arrived = 0;
        tool.returnHome(0.5, c.restore, [&arrived] { ++arrived; });
        frames(1);
        EXPECT_EQ(sprite->texture() != dragged, c.atOnce);
        // One frame has already run, so this carries the 0.5 s move past its end.
        runFor(0.5);
        EXPECT_EQ(sprite->position(), tool.home());
        EXPECT_EQ(sprite->texture() != dragged, c.onArrival);
        EXPECT_EQ(arrived, 1);
    }
}

struct Row {
    int number;
    const char* what;
};
constexpr Row kRows[] = {{1, "one"}, {5, "five"}};

TEST(CueTable, FindsTheRowOfANumberAndNothingElse) {
    // Compiles only if the lookup works in constant expressions, for a number that is missing as
    // well.
    static_assert(cueFor(kRows, 5)->what[0] == 'f');
    static_assert(cueFor(kRows, 2) == nullptr);
    // Comparing addresses shows that the result points into the table and is no copy.
    EXPECT_EQ(cueFor(kRows, 1), &kRows[0]);
}

} // namespace
