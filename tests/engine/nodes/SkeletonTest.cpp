/*
 * Checks how Skeleton nodes load, pose their bones, choose slot pictures and draw. The fixture
 * writes a small atlas, its page picture and a skeleton description into the writable folder and
 * runs an empty scene. A test adds a skeleton to that scene, starts an animation on track 0 and
 * advances it with frames(), then reads the pose from boneTransform(), the shown picture from
 * slotAttachment() or pixels from the screen. Failures are judged by return values together with
 * the number of log lines that begin with "Skeleton:". The later tests load the game's own
 * skeletons by plain file name instead.
 */
#include "tests/engine/nodes/Pictures.h"
#include "tests/support/EngineTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Skeleton.h"

#include <cmath>
#include <fstream>

using namespace engine;

namespace {

// A page of two regions, red above blue, and a two-bone arm with a blue hand and a red face.
constexpr const char* kAtlas = R"(
arm.png
size: 16, 32
format: RGBA8888
filter: Linear,Linear
repeat: none
red
  rotate: false
  xy: 0, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
blue
  rotate: false
  xy: 0, 16
  size: 16, 16
)";

// In the setup pose the hand sits at (10, 40): the arm starts at (10, 20) and its turn of 90
// degrees points the hand's offset of 20 straight up. Keyed angles add to that setup turn, so -90
// at 0.5 s lays the arm along x. The face's "open" picture takes the region "red" through its name
// field, while the hand's "blue" has no such field and is found by its own key.
constexpr const char* kSkeleton = R"({
  "skeleton": {"spine": "3.6.53", "width": 40, "height": 60},
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "y": 20, "rotation": 90, "length": 20},
    {"name": "hand", "parent": "arm", "x": 20}
  ],
  "slots": [
    {"name": "hand", "bone": "hand", "attachment": "blue"},
    {"name": "face", "bone": "root", "attachment": "open"}
  ],
  "skins": {"default": {
    "hand": {"blue": {"width": 16, "height": 16}},
    "face": {"open": {"name": "red"}, "shut": {"name": "blue", "scaleY": 0.25}}
  }},
  "animations": {
    "wave": {"bones": {
      "arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": -90}, {"time": 1, "angle": 0}]},
      "hand": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 10, "y": 0}],
               "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 2, "y": 3}]}
    }},
    "blink": {"slots": {"face": {"attachment": [
      {"time": 0.5, "name": "shut"}, {"time": 0.6, "name": "open"}, {"time": 0.8, "name": null}
    ]}}}
  }
})";

class SkeletonTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        write("arm.atlas", kAtlas);
        write("arm.json", kSkeleton);
        // Rows are filled from the top, so rows 0 to 15 are red and 16 to 31 blue, as the atlas
        // places its regions at y 0 and y 16. The page's name and its size of 16 by 32 have to
        // stay those the atlas gives.
        std::vector<uint8_t> page;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x)
                page.insert(page.end(), {static_cast<uint8_t>(y < 16 ? 255 : 0), 0,
                                         static_cast<uint8_t>(y < 16 ? 0 : 255), 255});
        Image(16, 32, std::move(page)).save(writablePath() + "arm.png", ImageFormat::Png);
        scene = Scene::create();
        Director::get().runWithScene(scene);
    }
    void write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a skeleton reads it. Opening it also empties an existing file, which lets
        // one name be reused for several cases.
        std::ofstream(writablePath() + name) << text;
    }
    // The scene holds the node; callers get a plain pointer and stop using it once they call
    // removeFromParent().
    Skeleton* add(float scale = 1, const std::string& json = "arm.json") {
        return scene->addChild(Skeleton::create(writablePath() + json, writablePath() + "arm.atlas", scale));
    }
    size_t skeletonLines() const {
        size_t n = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this
        // adds 1 for a line with the prefix and 0 for others.
        for (const auto& l : logLines())
            n += l.rfind("Skeleton:", 0) == 0;
        return n;
    }

    std::shared_ptr<Scene> scene;
};

TEST_F(SkeletonTest, BonesArePosedByTheAnimationAtEachTime) {
    // A step is 1/60 s, so 15 frames reach 0.25 s: the arm has turned half of -90 and stands at 45
    // degrees, and the hand has slid 2.5 out to 22.5 along it, with scales 1.25 and 1.5. At 30
    // frames the arm lies flat and the hand is at 10 + 25 = 35. Looped, 75 frames wrap from 1.25 s
    // back to 0.25 s; played once, 90 frames hold the pose of the last key at 1 s.
    struct Case {
        const char* animation;
        bool loop;
        float scale;
        int frames;
        Vec2 hand;
        Vec2 handScale;
    } cases[] = {
        {"wave", true, 1, 0, {10, 40}, {1, 1}},
        {"wave", true, 1, 15, {10 + 22.5f * std::sqrt(0.5f), 20 + 22.5f * std::sqrt(0.5f)}, {1.25f, 1.5f}},
        {"wave", true, 1, 30, {35, 20}, {1.5f, 2}},
        {"wave", true, 1, 75, {10 + 22.5f * std::sqrt(0.5f), 20 + 22.5f * std::sqrt(0.5f)}, {1.25f, 1.5f}},
        {"wave", false, 1, 90, {10, 50}, {2, 3}},
        // The skeleton scale shortens every length and no turn or scale.
        {"wave", true, 0.5f, 0, {5, 20}, {1, 1}},
        {"wave", true, 0.5f, 30, {17.5f, 10}, {1.5f, 2}},
        {"blink", false, 1, 30, {10, 40}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.animation << (c.loop ? " looped" : " once") << " at scale "
                                        << c.scale << " after " << c.frames << " frames");
        Skeleton* s = add(c.scale);
        ASSERT_TRUE(s->isLoaded());
        EXPECT_FLOAT_EQ(s->skeletonScale(), c.scale);
        ASSERT_TRUE(s->setAnimation(0, c.animation, c.loop));
        frames(c.frames);
        auto hand = s->boneTransform("hand");
        ASSERT_TRUE(hand);
        Vec2 at = hand->apply({0, 0});
        EXPECT_NEAR(at.x, c.hand.x, 1e-3);
        EXPECT_NEAR(at.y, c.hand.y, 1e-3);
        // The lengths of the transform's two axes are the hand's scales whatever its turn, because
        // neither the root nor the arm is scaled.
        EXPECT_NEAR(std::hypot(hand->a, hand->b), c.handScale.x, 1e-4);
        EXPECT_NEAR(std::hypot(hand->c, hand->d), c.handScale.y, 1e-4);
        s->removeFromParent();
    }
}

TEST_F(SkeletonTest, SlotsShowTheirSetupPictureUntilTheFirstKey) {
    Skeleton* s = add();
    ASSERT_TRUE(s->setAnimation(0, "blink", false));
    // Each number is how many more frames to run before looking, not a time: the sums 0, 15, 30,
    // 36, 48 and 108 fall on 0, 0.25, 0.5, 0.6, 0.8 and 1.8 s. A key counts from its own time
    // onward, and the null key at 0.8 s reads as an empty name.
    const std::pair<int, const char*> shown[] = {{0, "open"}, {15, "open"}, {15, "shut"},
                                                 {6, "open"}, {12, ""},     {60, ""}};
    int at = 0;
    for (auto [n, name] : shown) {
        frames(n);
        at += n;
        EXPECT_EQ(s->slotAttachment("face"), name) << "after " << at << " frames";
    }
    EXPECT_TRUE(s->isAnimationComplete());
    // Played once, the clock stops at the last key, though 1.8 s have been run.
    EXPECT_FLOAT_EQ(s->animationTime(), 0.8f);
    EXPECT_EQ(s->slotAttachment("hand"), "blue");
    EXPECT_EQ(s->slotAttachment("no such slot"), "");
}

TEST_F(SkeletonTest, AnUnknownAnimationOrTrackIsLoggedAndChangesNothing) {
    Skeleton* s = add();
    ASSERT_TRUE(s->setAnimation(0, "wave", true));
    frames(15);
    const Vec2 before = s->boneTransform("hand")->apply({0, 0});
    // Counted after the good call, so that the two refused calls must account for exactly one new
    // line each.
    size_t lines = skeletonLines();
    EXPECT_FALSE(s->setAnimation(0, "dance", true));
    EXPECT_FALSE(s->setAnimation(1, "wave", true));
    EXPECT_EQ(skeletonLines(), lines + 2);
    EXPECT_TRUE(logged("dance"));
    EXPECT_EQ(s->currentAnimation(), "wave");
    EXPECT_EQ(s->boneTransform("hand")->apply({0, 0}), before);
    frames(15);
    // The 15 frames before the refused calls and the 15 after add up to 0.5 s, so a refusal
    // neither restarts nor stops the track.
    EXPECT_NEAR(s->animationTime(), 0.5f, 1e-4) << "the wave plays on";
    EXPECT_FALSE(s->boneTransform("no such bone"));
}

TEST_F(SkeletonTest, BrokenFilesGiveAnEmptyNodeAndOneLogLine) {
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{\"bones\": ["},
        {"no bones", "{\"bones\": []}"},
        {"unknown parent", R"({"bones": [{"name": "a", "parent": "b"}]})"},
        {"slot on no bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "b"}]})"},
        {"region not in the atlas",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": {"default": {"s": {"x": {"name": "green"}}}}})"},
        {"keys going back",
         R"({"bones": [{"name": "a"}], "animations": {"w": {"bones": {"a": {"rotate": [
             {"time": 0.5, "angle": 1}, {"time": 0.2, "angle": 2}]}}}}})"},
        {"a number as text", R"({"bones": [{"name": "a", "x": "ten"}]})"},
        // Parsed recursively, this ran the stack out.
        {"nested past any skeleton",
         "{\"bones\": " + std::string(150000, '[') + std::string(150000, ']') + "}"},
    };
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        write("broken.json", json);
        size_t lines = skeletonLines();
        Skeleton* s = add(1, "broken.json");
        EXPECT_FALSE(s->isLoaded());
        // The count is taken around the loading alone. The setAnimation() below must then fail on
        // the empty node, and stepping it for two frames must do no harm.
        EXPECT_EQ(skeletonLines(), lines + 1);
        EXPECT_TRUE(logged("broken.json"));
        EXPECT_FALSE(s->setAnimation(0, "w", true));
        frames(2);
        s->removeFromParent();
    }
    // Neither file exists here, and the log has to name the atlas.
    Skeleton* missing = scene->addChild(Skeleton::create("none.json", "none.atlas"));
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_TRUE(logged("none.atlas not found"));
}

// The page is cut by the atlas' pixels from its top: the hand is blue and the face red, the
// skeleton scale shrinks the pictures, and one draw call carries the whole skeleton.
TEST_F(SkeletonTest, SlotsAreDrawnFromTheirRegionsAtTheirBones) {
    useSize(64, 64);
    enableDrawing();
    struct Case {
        float scale;
        // Expected centres are the bone positions plus the node's (16, 8): the hand's (10, 40)
        // gives (26, 48), and at half scale (5, 20) gives (21, 28). The face sits on the root, so
        // scale does not move it.
        Vec2 hand, face;
        int half;
    } cases[] = {{1, {26, 48}, {16, 8}, 8}, {0.5f, {21, 28}, {16, 8}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Skeleton* s = add(c.scale);
        s->setPosition(16, 8);
        frames(1);
        Image shot = screen();
        auto at = [&](Vec2 p, float dx, float dy) {
            return screenPixel(shot, static_cast<int>(p.x + dx), static_cast<int>(p.y + dy));
        };
        // Probes lie 1.5 pixels inside and outside the picture's edge: 6.5 and 9.5 from the centre
        // for a half side of 8, or 2.5 and 5.5 for 4. This keeps them off the filtered edge and
        // still catches a picture of the wrong size.
        const float in = static_cast<float>(c.half) - 1.5f, out = static_cast<float>(c.half) + 1.5f;
        EXPECT_TRUE(near(at(c.hand, 0, 0), kBlue));
        EXPECT_TRUE(near(at(c.hand, -in, in), kBlue));
        EXPECT_TRUE(near(at(c.hand, out, 0), kBlack));
        EXPECT_TRUE(near(at(c.hand, 0, out), kBlack));
        EXPECT_TRUE(near(at(c.face, in, in), kRed));
        EXPECT_TRUE(near(at(c.face, out, 2), kBlack));
        // Without this the larger skeleton would still be drawn when the smaller one is probed.
        s->removeFromParent();
    }
}

// The characters of the game: they load with their pictures, and play what the screens ask.
TEST_F(SkeletonTest, TheGameSkeletonsLoadAndPlayTheirAnimations) {
    struct Case {
        const char* name;
        std::vector<const char*> animations;
    } cases[] = {
        {"Girl_Clapping", {"smile_animation", "girl_smile", "girl_clapping2"}},
        {"food_loading_screen", {"loading_ani"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before loading, because a skeleton can load and still log a complaint about its
        // page.
        size_t lines = skeletonLines();
        Skeleton* s =
            scene->addChild(Skeleton::create(std::string(c.name) + ".json", std::string(c.name) + ".atlas"));
        ASSERT_TRUE(s->isLoaded());
        EXPECT_EQ(skeletonLines(), lines) << "page present and of the atlas' size";
        for (const char* animation : c.animations) {
            EXPECT_TRUE(s->setAnimation(0, animation, false)) << animation;
            EXPECT_GT(s->data()->findAnimation(animation)->duration, 0.5f) << animation;
        }
        s->removeFromParent();
    }
}

// The title's loading overlay lasts 10 s and its sound cues run to 8.1 s (the jump).
TEST_F(SkeletonTest, TheLoadingCharacterFinishesWithinTheOverlay) {
    Skeleton* s = scene->addChild(Skeleton::create("food_loading_screen.json", "food_loading_screen.atlas"));
    ASSERT_TRUE(s->setAnimation(0, "loading_ani", false));
    float duration = s->data()->findAnimation("loading_ani")->duration;
    EXPECT_GE(duration, 8.1f);
    EXPECT_LE(duration, 10.0f);
    runFor(10);
    EXPECT_TRUE(s->isAnimationComplete());
}

// The girl's clapping brings her hands together and apart again, and ends with them apart.
TEST_F(SkeletonTest, TheGirlClapsHerHands) {
    Skeleton* girl = scene->addChild(Skeleton::create("Girl_Clapping.json", "Girl_Clapping.atlas"));
    ASSERT_TRUE(girl->setAnimation(0, "girl_clapping2", false));
    // Measures between the origins of the two hand bones in the pose of the moment, so it has to
    // be called again after each step.
    auto gap = [&] {
        Vec2 l = girl->boneTransform("hand_l")->apply({0, 0}),
             r = girl->boneTransform("hand_r")->apply({0, 0});
        return (l - r).length();
    };
    float apart = gap(), closest = apart;
    int claps = 0;
    bool together = false;
    // The limit of 300 frames, 5 s, ends the loop if the animation never completes; the check
    // after it then fails.
    for (int i = 0; i < 300 && !girl->isAnimationComplete(); ++i) {
        frames(1);
        float g = gap();
        closest = std::min(closest, g);
        // A clap is counted only on the frame the gap drops below 50. Gaps of 120, 40, 30, 90, 45
        // make two claps, not three, since `together` remembers the frame before.
        if (!together && g < 50)
            ++claps;
        together = g < 50;
    }
    EXPECT_TRUE(girl->isAnimationComplete());
    EXPECT_LT(closest, 50);
    EXPECT_GE(claps, 3);
    EXPECT_GT(gap(), 100);
    EXPECT_GT(apart, 100);
}

} // namespace
