#include "tests/engine/nodes/Pictures.h"
#include "tests/support/EngineTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/GridNode.h"
#include "engine/nodes/NodeActions.h"
#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

#include <cmath>
#include <numbers>

using namespace engine;

namespace {

class NodeActionsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::get().runWithScene(scene);
        // Frames of different widths, so the content size also tells which one is shown.
        for (int i = 0; i < 4; ++i)
            frameFiles.push_back(solidPicture(writablePath() + "frame" + std::to_string(i) + ".png", 10 + i,
                                              10, {static_cast<uint8_t>(60 * i), 0, 0, 255}));
    }
    // Which of frameFiles the sprite shows; -1 for none of them.
    int shown(const Sprite& sprite) const {
        for (size_t i = 0; i < frameFiles.size(); ++i)
            if (sprite.texture() == TextureCache::get().addImage(frameFiles[i]))
                return static_cast<int>(i);
        return -1;
    }

    std::shared_ptr<Scene> scene;
    std::vector<std::string> frameFiles;
};

// The egg cracks: three pictures, 0.2 s each, played once and left on the last.
TEST_F(NodeActionsTest, AFrameAnimationShowsEachPictureForItsTimeAndStaysOnTheLast) {
    Sprite* egg = scene->addChild(Sprite::create(frameFiles[3]));
    run(egg, animate({frameFiles[0], frameFiles[1], frameFiles[2]}, 0.2));
    struct Step {
        int frames; // since the last row
        int picture;
    } steps[] = {{1, 0}, {10, 0}, {1, 1}, {11, 1}, {1, 2}, {11, 2}, {1, 2}, {120, 2}};
    int at = 0;
    for (const Step& s : steps) {
        frames(s.frames);
        at += s.frames;
        EXPECT_EQ(shown(*egg), s.picture) << "after " << at << " frames";
    }
    EXPECT_EQ(egg->contentSize(), Size(12, 10));
    EXPECT_EQ(egg->numberOfRunningActions(), 0);
}

TEST_F(NodeActionsTest, ARestoringAnimationEndsOnThePictureFromBefore) {
    Sprite* s = scene->addChild(Sprite::create(frameFiles[3]));
    run(s, animate({frameFiles[0], frameFiles[1]}, 0.1, true));
    frames(7);
    EXPECT_EQ(shown(*s), 1);
    frames(5);
    EXPECT_EQ(shown(*s), 3);
    EXPECT_EQ(s->contentSize(), Size(13, 10));
}

// The mixer turns forever between two pictures at 0.1 s each.
TEST_F(NodeActionsTest, ARepeatedAnimationCyclesAtItsPace) {
    Sprite* mixer = scene->addChild(Sprite::create(frameFiles[3]));
    run(mixer, repeatForever(animate({frameFiles[1], frameFiles[2]}, 0.1)));
    // Frame k shows the first picture while k / 60 s lies in the first half of a 0.2 s turn; the
    // frame a turn ends on already starts the next one.
    for (int k = 1; k <= 48; ++k) {
        frames(1);
        EXPECT_EQ(shown(*mixer), k % 12 < 6 ? 1 : 2) << "frame " << k;
    }
}

TEST_F(NodeActionsTest, AMissingFrameKeepsThePictureBeforeIt) {
    Sprite* s = scene->addChild(Sprite::create(frameFiles[3]));
    run(s, animate({frameFiles[0], "nowhere.png", frameFiles[2]}, 0.1));
    frames(3);
    EXPECT_EQ(shown(*s), 0);
    frames(3);
    EXPECT_EQ(shown(*s), 0);
    frames(6);
    EXPECT_EQ(shown(*s), 2);
    EXPECT_TRUE(logged("nowhere.png"));
}

TEST_F(NodeActionsTest, ProgressFromToMovesTheBarAndLeavesOtherNodesAlone) {
    auto* bar = scene->addChild(ProgressBar::create(frameFiles[0]));
    run(bar, progressFromTo(2, 20, 100));
    const std::pair<int, float> checks[] = {{1, 20 + 80.0f / 120}, {59, 60}, {60, 100}, {60, 100}};
    for (auto [n, percent] : checks) {
        frames(n);
        EXPECT_NEAR(bar->percentage(), percent, 1e-3);
    }
    Node* plain = scene->addChild(Node::create());
    run(plain, sequence(progressFromTo(0.5, 0, 100), call([plain] { plain->setTag(7); })));
    runFor(0.5);
    EXPECT_EQ(plain->tag(), 7) << "a node of another kind only waits";
}

// The liquid in the bowl: a grid node ripples its children while the effect runs.
class WavesTest : public NodeActionsTest {
protected:
    void SetUp() override {
        NodeActionsTest::SetUp();
        useSize(64, 64);
        enableDrawing();
        grid = scene->addChild(GridNode::create());
        // Vertical stripes 8 points wide: waves move them sideways and up.
        std::vector<uint8_t> p;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                bool on = (x / 8) % 2 == 0;
                p.insert(p.end(), {static_cast<uint8_t>(on ? 255 : 0), static_cast<uint8_t>(on ? 255 : 0),
                                   static_cast<uint8_t>(on ? 0 : 255), 255});
            }
        Image(64, 64, std::move(p)).save(writablePath() + "stripes.png", ImageFormat::Png);
        Sprite* stripes = grid->addChild(Sprite::create(writablePath() + "stripes.png"));
        stripes->setPosition(32, 32);
    }
    // Where the grid's one picture is put for a case of the mesh tables.
    struct Placing {
        const char* name;
        Size node;
        float scale;
        bool flipped;
        uint8_t opacity = 255;
    };
    void place(Sprite& picture, const Placing& c) {
        grid->setContentSize(c.node);
        picture.setScale(c.scale);
        picture.setFlippedX(c.flipped);
        picture.setOpacity(c.opacity);
    }
    // The waves of the mesh tables, well under way.
    void startWaves() {
        run(grid, repeatForever(waves3D(2, {8, 8}, 1, 10)));
        frames(20);
    }

    static int differing(const Image& a, const Image& b, int tolerance = 8) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += !near(a.pixel(x, y), b.pixel(x, y), tolerance);
        return n;
    }

    // Pixels of `a` outside the range of colours `b` shows within a pixel of where they are:
    // filtering once or twice moves an edge, and softens it, by less than that.
    static int unmatched(const Image& a, const Image& b) {
        constexpr int kTolerance = 12;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                Rgba low{255, 255, 255, 255}, high{0, 0, 0, 0};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const Rgba q = b.pixel(std::clamp(x + dx, 0, b.width() - 1),
                                               std::clamp(y + dy, 0, b.height() - 1));
                        for (int k = 0; k < 4; ++k)
                            low[k] = std::min(low[k], q[k]), high[k] = std::max(high[k], q[k]);
                    }
                const Rgba p = a.pixel(x, y);
                bool inside = true;
                for (int k = 0; k < 4; ++k)
                    inside = inside && p[k] + kTolerance >= low[k] && p[k] <= high[k] + kTolerance;
                n += !inside;
            }
        return n;
    }

    GridNode* grid = nullptr;
};

TEST_F(WavesTest, CornersRiseAndFallWithTheWavesAndStoppingRestoresTheNode) {
    EXPECT_EQ(grid->contentSize(), Size(64, 64)) << "the size of the screen";
    frames(1);
    const Image plain = screen();

    // One wave over 2 s: a quarter of the way in, corner (0, 0) is at the crest.
    const float amplitude = 20;
    run(grid, waves3D(2, {8, 8}, 1, amplitude));
    frames(30);
    ASSERT_TRUE(grid->gridActive());
    GridNode::Grid& g = *grid->grid();
    EXPECT_EQ(g.size(), (GridSize{8, 8}));
    const float depth = 64 / 1.1547f;
    const Vec2 centre{32, 32};
    auto expected = [&](Vec2 flat, float t) {
        float z = std::sin(std::numbers::pi_v<float> * t * 2 + (flat.x + flat.y) * 0.01f) * amplitude;
        Vec2 p = centre + (flat - centre) * (1 + z / depth);
        return Vec2{p.x, p.y + z / 2};
    };
    struct Corner {
        int i, j;
    } corners[] = {{0, 0}, {8, 0}, {4, 4}, {8, 8}, {2, 6}};
    for (Corner c : corners) {
        SCOPED_TRACE(testing::Message() << "corner " << c.i << ", " << c.j);
        Vec2 at = g.point(c.i, c.j);
        Vec2 want = expected(g.flatPoint(c.i, c.j), 0.25f);
        EXPECT_NEAR(at.x, want.x, 1e-3);
        EXPECT_NEAR(at.y, want.y, 1e-3);
    }
    EXPECT_GT(differing(screen(), plain), 200) << "the stripes are drawn displaced";

    grid->stopAllActions();
    EXPECT_FALSE(grid->gridActive());
    frames(1);
    EXPECT_EQ(differing(screen(), plain), 0);

    // An effect that runs to its end gives the node back too.
    run(grid, waves3D(0.5, {4, 4}, 2, amplitude));
    frames(15);
    EXPECT_TRUE(grid->gridActive());
    frames(15);
    EXPECT_FALSE(grid->gridActive());
    frames(1);
    EXPECT_EQ(differing(screen(), plain), 0);
}

// One upright picture alone in the grid is drawn through the mesh without a target: the waves
// look as they do through a target (which a second child calls for), cut at the node's edge.
TEST_F(WavesTest, ASolePictureRipplesAsThroughATargetWithoutOne) {
    const Placing cases[] = {
        {"within the node", {64, 64}, 0.6f, false},
        {"past the node's edge", {40, 64}, 1.5f, false},
        {"flipped", {64, 64}, 1, true},
        // A tile drawn twice, or left out, where the cut tiles meet the whole ones shows here.
        {"see-through, past the edge", {40, 50}, 1.2f, false, 128},
    };
    Renderer& renderer = *Renderer::active();
    auto* stripes = static_cast<Sprite*>(grid->children().front().get());
    startWaves();
    for (const Placing& c : cases) {
        place(*stripes, c);
        const long clears = renderer.fillStats().targetClears;
        frames(1);
        const Image direct = screen();
        EXPECT_EQ(renderer.drawCalls(), 1) << c.name;
        EXPECT_EQ(renderer.fillStats().targetClears, clears) << c.name << ": no target";
        Node* second = grid->addChild(Node::create());
        // The same moment again: the waves do not move in a frame of no time.
        Director::get().step(0);
        const Image throughTarget = screen();
        EXPECT_EQ(renderer.drawCalls(), 2) << c.name;
        EXPECT_EQ(unmatched(direct, throughTarget), 0) << c.name;
        EXPECT_EQ(unmatched(throughTarget, direct), 0) << c.name;
        second->removeFromParent();
        Director::get().step(0);
    }
}

// A picture with see-through parts: the mesh leaves out the tiles over wholly transparent texels
// and draws what it draws when it leaves out nothing (the same picture with those texels barely
// there), up to the faint texels' own touch.
TEST_F(WavesTest, TilesOverNothingAreLeftOutAndNothingElse) {
    // A disc of stripes with room around it, and two lone texels just short of a tile line at
    // scale 1: only filtering carries them into the next tile.
    auto picture = [&](const std::string& name, uint8_t seeThrough) {
        constexpr int kSide = 40;
        constexpr float kMiddle = 19.5f, kRadius = 14;
        std::vector<uint8_t> p;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float dx = static_cast<float>(x) - kMiddle, dy = static_cast<float>(y) - kMiddle;
                const bool lone = (x == 3 && y == 20) || (x == 20 && y == 36);
                const bool on = (x / 4) % 2 == 0;
                if (lone || dx * dx + dy * dy <= kRadius * kRadius)
                    p.insert(p.end(), {255, static_cast<uint8_t>(on ? 255 : 0),
                                       static_cast<uint8_t>(on ? 0 : 255), 255});
                else
                    p.insert(p.end(), {0, 0, 0, seeThrough});
            }
        Image(kSide, kSide, std::move(p)).save(writablePath() + name, ImageFormat::Png);
        return writablePath() + name;
    };
    const std::string holes = picture("holes.png", 0), faint = picture("faint.png", 1);
    const Placing cases[] = {
        {"texel on pixel", {64, 64}, 1, false},
        {"magnified", {64, 64}, 1.3f, false},
        {"flipped", {64, 64}, 1, true},
        {"past the node's edge", {40, 50}, 1.2f, false},
        {"see-through", {64, 64}, 0.9f, false, 128},
    };
    Renderer& renderer = *Renderer::active();
    auto* sprite = static_cast<Sprite*>(grid->children().front().get());
    startWaves();
    for (const Placing& c : cases) {
        place(*sprite, c);
        auto drawn = [&](const std::string& file, double& pixels) {
            sprite->setTexture(file);
            const double before = renderer.fillStats().blendedPixels;
            // The same moment each time: the waves do not move in a frame of no time.
            Director::get().step(0);
            pixels = renderer.fillStats().blendedPixels - before;
            EXPECT_EQ(renderer.drawCalls(), 1) << c.name;
            return screen();
        };
        double left = 0, whole = 0;
        const Image withHoles = drawn(holes, left);
        const Image everything = drawn(faint, whole);
        EXPECT_EQ(differing(withHoles, everything, 2), 0) << c.name;
        EXPECT_LT(left, whole * 0.85) << c.name << ": tiles over nothing are left out";
    }
}

// The dough waves forever until the step stops it; a removed node leaves nothing dangling.
TEST_F(WavesTest, AForeverEffectHoldsTheGridUntilItsNodeGoes) {
    run(grid, repeatForever(waves3D(0.5, {4, 4}, 1, 10)));
    frames(70);
    EXPECT_TRUE(grid->gridActive());
    std::weak_ptr<GridNode::Grid> held = grid->grid();
    grid->removeFromParent();
    frames(2);
    EXPECT_TRUE(held.expired());
}

} // namespace
