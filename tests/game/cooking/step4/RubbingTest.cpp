/*
 * Exercises what a finger does on step 4's donut: rubbing the snapshot away to bare a new icing or
 * pattern, dragging cream pieces and placing toppings. Each test enters the decorating phase,
 * picks a category and sends presses and moves in world points. Results are read from the
 * snapshot's pixels, the layers' z-orders, the lists of pieces and the recorded sounds. Placing a
 * topping closes touch for a moment, so tests that place several must wait between taps.
 */
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "engine/ui/ImageButton.h"
#include "tests/game/cooking/step4/Step4Test.h"

using namespace engine;
using namespace decorating;

namespace {

constexpr const char* kScrubber = "scrubber.mp3";

class Step4RubbingTest : public Step4Test {
protected:
    // The snapshot's alpha under a world point.
    int alphaAt(Vec2 world) const {
        // The snapshot covers only the donut's box, so the point is first taken relative to its
        // origin, then turned over because image rows count from the top. With origin (100, 200)
        // and a height of 400, world (150, 260) is column 50, row 339.
        Image pixels = step->revealTexture->readPixels();
        const Vec2 p = world - step->revealTexture->viewOrigin();
        return pixels.pixel(static_cast<int>(p.x), pixels.height() - 1 - static_cast<int>(p.y))[3];
    }
    // Points along the middle of the ring's upper half, left to right, and a parallel line well
    // away from it.
    Vec2 pathStart() const { return onDonut(170, 150); }
    // Degrees run anticlockwise from the right, so 150 is upper left and 30 upper right. The
    // straight line between them runs 85 design points above the donut's centre.
    Vec2 pathEnd() const { return onDonut(170, 30); }
    static Vec2 along(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

TEST_F(Step4RubbingTest, TheBrushErasesTheSnapshotAlongItsPathOnlyOnceAnIcingWasChosen) {
    enterDecorating();
    // Before any icing the finger erases nothing, though the brush follows it.
    step->revealTexture->clear({0, 0, 0, 1});
    // The snapshot has just been filled opaque, so any erasing by this rub would show as a lower
    // alpha.
    rub(pathStart(), pathEnd());
    EXPECT_EQ(step->brush->position(), pathEnd());
    EXPECT_EQ(alphaAt(along(pathStart(), pathEnd(), 0.5f)), 255);

    tapThumbnail(kIcing, 1);
    ASSERT_EQ(step->revealCount, 1);
    EXPECT_TRUE(step->revealTexture->isVisible());
    EXPECT_TRUE(step->icingLayer->isVisible());
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(alphaAt(along(pathStart(), pathEnd(), t)), 255) << "the snapshot covers the new icing";

    rub(pathStart(), pathEnd());
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        EXPECT_EQ(alphaAt(along(pathStart(), pathEnd(), t)), 0) << "rubbed at " << t;
    // Straight below the centre, 170 design points scaled to the screen; the rub stayed in the
    // upper half and must not reach it.
    const Vec2 below = onDonut(0, 0) + Vec2{0, -170 * step->scaleMin};
    EXPECT_EQ(alphaAt(below), 255) << "the far side of the ring is not rubbed";
    EXPECT_EQ(alphaAt(step->revealTexture->viewOrigin() + Vec2{1, 1}), 255) << "the box's corner";
}

TEST_F(Step4RubbingTest, TheLayerChosenLastLiesOnTopAndTheSameIcingCountsAgainAfterACategoryButton) {
    enterDecorating();
    tapThumbnail(kIcing, 1);
    EXPECT_GT(step->icingLayer->localZOrder(), step->patternLayer->localZOrder());
    chooseCategory(kPattern);
    EXPECT_FALSE(step->revealTexture->isVisible()) << "a category button takes the snapshot away";
    tapThumbnail(kPattern, 1);
    EXPECT_EQ(step->revealCount, 2);
    EXPECT_GT(step->patternLayer->localZOrder(), step->icingLayer->localZOrder());

    chooseCategory(kIcing);
    tapThumbnail(kIcing, 1);
    EXPECT_EQ(step->revealCount, 3) << "the category button made the same icing new";
    EXPECT_GT(step->icingLayer->localZOrder(), step->patternLayer->localZOrder());

    chooseCategory(kPattern);
    tapThumbnail(kPattern, 1);
    // The counts so far were 1 for the icing, 2 for the pattern and 3 for the icing again. The
    // pattern lies on top again although the count stands still, so the order does not hang on the
    // count.
    EXPECT_EQ(step->revealCount, 3) << "the same pattern is not counted again";
    EXPECT_TRUE(step->revealTexture->isVisible()) << "but it is drawn again";
    EXPECT_GT(step->patternLayer->localZOrder(), step->icingLayer->localZOrder());
}

TEST_F(Step4RubbingTest, AScrubberSoundAtMostEverySixTenthsOfASecondAndOnlyOverTheDonut) {
    enterDecorating();
    press({40, 300});
    // A full second is longer than the 0.6 s gap, so a sound would have had time to come if the
    // place allowed it.
    holdAt({40, 300}, 1);
    release();
    EXPECT_EQ(audio().count("playEffect", kScrubber), 0) << "the brush is off the donut";

    press(onDonut(170, 90));
    // Sounds are due at about 0, 0.6 and 1.2 s, which makes three within 1.3 s.
    holdAt(onDonut(170, 90), 1.3);
    release();
    EXPECT_EQ(audio().count("playEffect", kScrubber), 3);
}

TEST_F(Step4RubbingTest, ACreamPieceIsDraggedOnlyWithinItsBoxAndOnlyWhenTouchedFirst) {
    enterDecorating();
    chooseCategory(kCream);
    tapThumbnail(kCream, 1);
    ASSERT_EQ(step->creamPieces.size(), 1u);
    Sprite* piece = step->creamPieces[0];
    // Piece positions are in the donut's own coordinates while touches are world points, so each
    // target is converted first.
    auto world = [&](Vec2 onDonut) { return step->donut->convertToWorldSpace(onDonut); };

    press(world(piece->position()));
    moveTo(world({300, 300}), 1);
    EXPECT_EQ(piece->position(), Vec2(300, 300));
    moveTo(world({470, 300}), 1); // past the right edge, 462
    // A move outside the box is dropped and not clamped to the edge, so the piece keeps its last
    // valid place.
    EXPECT_EQ(piece->position(), Vec2(300, 300));
    moveTo(world({462, 441}), 1); // the corner itself is inside
    EXPECT_EQ(piece->position(), Vec2(462, 441));
    release();
    // Minus one means that no piece is being dragged; release has to restore it, or the next
    // gesture would still hold the old piece.
    EXPECT_EQ(step->dragIndex, -1);

    // A new gesture that does not start on the piece leaves it alone.
    press(world({200, 200}));
    moveTo(world({250, 250}), 1);
    release();
    EXPECT_EQ(piece->position(), Vec2(462, 441));
}

TEST_F(Step4RubbingTest, ToppingsLandOnTheRingAndNeverInTheHoleOrBesideTheDonut) {
    enterDecorating();
    chooseCategory(kCandy);
    struct Case {
        float radius;
        bool places;
    };
    // Radii 0 and 40 lie in the hole and 300 beyond the ring. The other five place a piece at each
    // of eight angles, so 40 of the 64 taps count.
    constexpr Case kCases[] = {{0, false},  {40, false}, {100, true}, {130, true},
                               {170, true}, {205, true}, {240, true}, {300, false}};
    size_t expected = 0;
    for (const Case& c : kCases) {
        for (float degrees = 0; degrees < 360; degrees += 45) {
            tap(onDonut(c.radius, degrees));
            // Longer than the tenth of a second for which a placed topping closes touch; without
            // it the next tap would be lost.
            stepSeconds(0.15);
            expected += c.places ? 1 : 0;
            ASSERT_EQ(step->toppingPieces.size(), expected) << "radius " << c.radius << " at " << degrees;
        }
    }
    Sprite* piece = step->toppingPieces.back();
    // The topping hangs on the step and not on the donut, so it does not inherit the donut's scale
    // and must carry scaleMin itself.
    EXPECT_EQ(piece->parent(), step);
    EXPECT_FLOAT_EQ(piece->scale(), 0.55f * step->scaleMin);
    EXPECT_EQ(piece->localZOrder(), 11);
    EXPECT_EQ(audio().count("playEffect", "decoration_tap.mp3"), static_cast<int>(expected));
}

TEST_F(Step4RubbingTest, APlacedToppingTakesInputAwayForATenthOfASecond) {
    enterDecorating();
    chooseCategory(kSprinkles);
    tap(onDonut(170, 90));
    EXPECT_FALSE(step->touchListener->isEnabled());
    // Another valid place on the ring, so only the closed touch can be the reason that nothing
    // lands.
    tap(onDonut(170, 0));
    EXPECT_EQ(step->toppingPieces.size(), 1u) << "a second tap at once places nothing";
    stepSeconds(0.4);
    EXPECT_TRUE(step->touchListener->isEnabled());
    EXPECT_FLOAT_EQ(step->toppingPieces[0]->scale(), 0.6f * step->scaleMin);
}

} // namespace
