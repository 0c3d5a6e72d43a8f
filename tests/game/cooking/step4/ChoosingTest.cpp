/*
 * Plays the choosing part of step 4: a category button fills the strip with thumbnails, and a
 * tapped thumbnail either changes the step or, when its number is locked, opens the video offer. A
 * thumbnail's tag carries its category and its number within it. Odd tags also map to an unlock
 * number, which ties together the badge, the stored key and the offer. The tests tap through the
 * scene and then read the step's fields, the globals, the recorded sounds and the host calls.
 */
#include "engine/core/Director.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Settings.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ScrollView.h"
#include "game/app/Globals.h"
#include "game/app/HostCalls.h"
#include "game/app/Keys.h"
#include "game/popups/RingAlertExtra.h"
#include "tests/game/cooking/step4/Step4Test.h"

#include <set>

using namespace engine;
using namespace decorating;

namespace {

// Takes the first image button among the thumbnail's children. Even tags carry no badge and give
// null, so only odd ones may be followed without a check.
ImageButton* badgeOf(ImageButton* thumbnail) {
    for (auto& child : thumbnail->children())
        if (auto* badge = dynamic_cast<ImageButton*>(child.get()))
            return badge;
    return nullptr;
}

// Looks only at the step's direct children and gives null when no pop-up is open. The pointer is
// good only while that pop-up lives, so it is fetched anew after each opening.
RingAlertExtra* popUp(Node* step) {
    for (auto& child : step->children())
        if (auto* alert = dynamic_cast<RingAlertExtra*>(child.get()))
            return alert;
    return nullptr;
}

// What one category's strip must look like. The width is 120 per thumbnail plus 60: 20 icings give
// 2460 and 6 sprinkles give 780. Only the badge's x differs from category to category without
// following the count.
struct StripCase {
    int category;
    int count;
    float width;
    float badgeX;
};

class Step4StripTest : public Step4Test, public ::testing::WithParamInterface<StripCase> {};

TEST_P(Step4StripTest, ACategoryButtonShowsItsThumbnailsAloneWithTheirBadges) {
    const StripCase c = GetParam();
    enterDecorating();
    // Going by way of the plates first leaves their thumbnails in the strip, which gives the last
    // loop something to find hidden. Icing is chosen straight after entering.
    if (c.category != kIcing)
        chooseCategory(kPlate);
    chooseCategory(c.category);
    EXPECT_EQ(step->currentCategory, c.category);
    EXPECT_EQ(step->thumbnailScroller->innerContainerSize().width, c.width);
    EXPECT_EQ(step->thumbnailScroller->innerContainer()->position().x, 0)
        << "the strip is back at its left end";

    for (int j = 0; j < c.count; ++j) {
        ImageButton* t = thumbnail(c.category, j);
        ASSERT_TRUE(t) << j;
        // The tag is the category times 100 plus a number counted from 1, so the third candy is
        // 403 and stands at x = 120 * 2 + 50 = 290.
        EXPECT_EQ(t->tag(), 100 * c.category + j + 1);
        EXPECT_EQ(t->position(), Vec2(120.0f * j + 50, 76)) << j;
        EXPECT_EQ(t->contentSize(), Size(120, step->thumbnailPanel->contentSize().height));
        EXPECT_TRUE(t->isVisible() && t->isEnabled()) << j;
        ImageButton* badge = badgeOf(t);
        EXPECT_EQ(badge != nullptr, j % 2 == 0) << "badges on the odd tags only: " << t->tag();
        if (badge) {
            EXPECT_EQ(badge->position(), Vec2(c.badgeX, 30));
            EXPECT_FALSE(badge->isTouchEnabled());
            EXPECT_TRUE(badge->isVisible());
            // Unlock numbers start at 101 and the badge list at 0: tag 103 has unlock number 102
            // and so owns badge 1.
            EXPECT_EQ(badge, step->videoBadges[static_cast<size_t>(unlockNumber(t->tag()) - 101)]);
        }
    }
    // What another category left in the strip is hidden and switched off.
    for (ImageButton* t : step->thumbnails) {
        // Whole division gives the category back from the tag: 704 / 100 = 7. Slots of the list
        // may still be null.
        if (t && t->tag() / 100 != c.category) {
            EXPECT_FALSE(t->isVisible() || t->isEnabled()) << t->tag();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Categories, Step4StripTest,
                         ::testing::Values(StripCase{kIcing, 20, 2460, 45}, StripCase{kPattern, 20, 2460, 55},
                                           StripCase{kCream, 10, 1260, 55}, StripCase{kCandy, 10, 1260, 35},
                                           StripCase{kFruit, 10, 1260, 35}, StripCase{kSprinkles, 6, 780, 35},
                                           StripCase{kPlate, 10, 1260, 48}),
                         [](const auto& info) { return "Category" + std::to_string(info.param.category); });

TEST_F(Step4Test, ALockedChoiceOpensTheVideoOfferAndChangesNothing) {
    enterDecorating();
    tapThumbnail(kIcing, 2); // tag 103, the second locked icing
    EXPECT_EQ(AlertIndexEx, RingAlertExtra::kVideoOffer);
    EXPECT_EQ(requestVideoItemIndex, 102);
    EXPECT_EQ(step->videoItemIndex, 102);
    EXPECT_TRUE(logged("Tag=103"));
    // 2 is also the value the step starts with, so revealCount and the hidden icing layer are what
    // show that no choice was made.
    EXPECT_EQ(step->icingIndex, 2);
    EXPECT_EQ(step->revealCount, 0);
    EXPECT_FALSE(step->icingLayer->isVisible());
    EXPECT_FALSE(step->touchListener->isEnabled());
    EXPECT_FALSE(step->thumbnailScroller->isEnabled());

    // Closing the offer gives the step its input back.
    RingAlertExtra* offer = popUp(step);
    ASSERT_TRUE(offer);
    // Closes the offer without tapping a button. The step gets its input back in a later frame,
    // hence the two frames.
    offer->someDelayToSet();
    frames(2);
    EXPECT_TRUE(step->touchListener->isEnabled());
    EXPECT_EQ(step->icingIndex, 2);
}

TEST_F(Step4Test, UnlockedAndEvenChoicesAreTakenWithoutTheOffer) {
    // The key is stored before the scene is entered, because the badges are set from the keys when
    // the step starts.
    Settings::get().setBool(keys::V4VC_PlayVideo(101), true);
    enterDecorating();
    tapThumbnail(kIcing, 1); // tag 102: never locked
    EXPECT_EQ(step->icingIndex, 2);
    EXPECT_EQ(step->videoItemIndex, 0) << "an even tag never looks at the keys";
    EXPECT_FALSE(popUpOpen());
    EXPECT_EQ(step->revealCount, 1);

    tapThumbnail(kIcing, 0); // tag 101, unlocked by its key
    EXPECT_FALSE(popUpOpen());
    EXPECT_EQ(step->icingIndex, 1);
    // An odd tag records its unlock number even when it is already unlocked and no offer opens.
    EXPECT_EQ(step->videoItemIndex, 101);
    EXPECT_FALSE(badgeOf(thumbnail(kIcing, 0))->isVisible());
    EXPECT_TRUE(badgeOf(thumbnail(kIcing, 2))->isVisible());
}

TEST_F(Step4Test, TheHostsRewardHidesTheBadgeInTheNextFrameAndIsKeptForTheNextStart) {
    enterDecorating();
    chooseCategory(kCandy);
    tapThumbnail(kCandy, 2); // tag 403, unlock number 127
    RingAlertExtra* offer = popUp(step);
    ASSERT_TRUE(offer);
    ASSERT_EQ(requestVideoItemIndex, 127);
    stepSeconds(1);
    tapNode(*offer->buttons.front().sprite); // watch the video
    stepSeconds(0.5);
    EXPECT_EQ(recordingHost().count("loadAdcolony_Reward"), 1);
    EXPECT_TRUE(step->touchListener->isEnabled());

    // The video plays for a while; then the host calls back.
    stepSeconds(3);
    ImageButton* badge = badgeOf(thumbnail(kCandy, 2));
    ASSERT_TRUE(badge->isVisible());
    // The callback alone is not expected to change the badge at once; the step picks the reward up
    // in its next frame.
    HostCalls::myCppFunction();
    frames(1);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_TRUE(badgeOf(thumbnail(kCandy, 0))->isVisible());
    tapThumbnail(kCandy, 2);
    EXPECT_EQ(step->candyIndex, 3);
    EXPECT_FALSE(popUpOpen());

    // A new start reads the key again.
    step = enterStep<Donut_Level4>();
    closeIntro();
    chooseCategory(kCandy);
    EXPECT_FALSE(badgeOf(thumbnail(kCandy, 2))->isVisible());
    EXPECT_TRUE(badgeOf(thumbnail(kCandy, 0))->isVisible());
}

TEST_F(Step4Test, EachCreamAddsAPieceAtOneOfTheSixPoints) {
    enterDecorating();
    chooseCategory(kCream);
    std::set<std::pair<float, float>> seen;
    // Index 1 is tag 302, which is even, so no tap is stopped by the offer. Twelve pieces on six
    // points must share some, so the set counts distinct points, not pieces.
    for (int i = 0; i < 12; ++i)
        tapThumbnail(kCream, 1);
    ASSERT_EQ(step->creamPieces.size(), 12u);
    for (Sprite* piece : step->creamPieces) {
        EXPECT_EQ(piece->parent(), step->donut);
        EXPECT_EQ(piece->globalZOrder(), 1);
        EXPECT_NE(std::find(kCreamPoints.begin(), kCreamPoints.end(), piece->position()), kCreamPoints.end());
        seen.insert({piece->position().x, piece->position().y});
    }
    EXPECT_GT(seen.size(), 1u) << "each piece draws its own point";
    EXPECT_EQ(step->creamIndex, 2);
    EXPECT_FALSE(step->handHint->isVisible());
}

TEST_F(Step4Test, APlateChoiceChangesThePlateWithASparkle) {
    enterDecorating();
    chooseCategory(kPlate);
    // Counted after the category is chosen, so that the difference comes from the plate tap alone.
    const int sparkles = audio().count("playEffect", "particle.mp3");
    tapThumbnail(kPlate, 3); // tag 704
    EXPECT_EQ(step->plateIndex, 4);
    EXPECT_EQ(step->plate->texture(), TextureCache::get().addImage("donut_plate4.png"));
    EXPECT_EQ(audio().count("playEffect", "particle.mp3"), sparkles + 1);
    bool sparkle = false;
    for (auto& child : step->plate->children())
        sparkle |= dynamic_cast<ParticleSystem*>(child.get()) != nullptr;
    EXPECT_TRUE(sparkle);
}

TEST_F(Step4Test, CandyFruitAndSprinkleChoicesOnlyRememberTheNumber) {
    enterDecorating();
    for (auto [category, expected] : {std::pair{kCandy, 4}, {kFruit, 2}, {kSprinkles, 4}}) {
        chooseCategory(category);
        // Indices 3 and 1 give even tags, such as 404 and 402, so neither is locked. The later tap
        // replaces the earlier one and leaves 2.
        tapThumbnail(category, 3);
        tapThumbnail(category, 1);
        if (category == kFruit) {
            EXPECT_EQ(step->fruitIndex, expected);
        }
    }
    EXPECT_EQ(step->candyIndex, 2);
    EXPECT_EQ(step->sprinkleIndex, 2);
    EXPECT_TRUE(step->toppingPieces.empty());
}

} // namespace
