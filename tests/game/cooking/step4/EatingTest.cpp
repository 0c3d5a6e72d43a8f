/*
 * Plays step 4 from a lightly decorated donut through the next button, the capture, the bites and
 * the camera button to LastScreen. The tests decorate, press next and move game time past the
 * landing of the sign, because touch comes back only once the capture has answered. They then read
 * the step's own fields, the recorded sounds and the files in the writable folder. The last test
 * blocks the capture's file, so the same bites must lead to the end without a photograph.
 */
#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/screens/LastScreen.h"
#include "tests/game/cooking/step4/Step4Test.h"

#include <filesystem>

using namespace engine;
using namespace decorating;

namespace {

// The sign lands 3.75 s after the press; the capture answers in the frames after it.
constexpr double kSignLands = 3.75;

class Step4EatingTest : public Step4Test {
protected:
    // Decorated a little: a cream piece and a candy on the ring.
    void decorate() {
        // This also fills the step pointer that the other helpers follow, so it has to come first.
        enterDecorating();
        chooseCategory(kCream);
        tapThumbnail(kCream, 1);
        chooseCategory(kCandy);
        tap(onDonut(200, 90));
        // A placed candy switches touch off for a tenth of a second; the wait lets that pass
        // before a test goes on.
        stepSeconds(0.5);
    }
    void pressNext() {
        tapNode(*step->nextButton);
        frames(1);
    }
    // Reads the photograph back and returns the fourth channel, its alpha. Image rows count from
    // the top and world y from the bottom, so with an image 1024 high a point at y 300 is found in
    // row 723. The point is not shifted, which holds only while the photograph starts at the
    // world's origin.
    int alphaAt(Vec2 world) const {
        Image pixels = step->photoTexture->readPixels();
        return pixels.pixel(static_cast<int>(world.x), pixels.height() - 1 - static_cast<int>(world.y))[3];
    }
    int played(const char* file) { return audio().count("playEffect", file); }
};

TEST_F(Step4EatingTest, TheNextButtonClearsTheScreenDropsTheSignAndPhotographsTheDonut) {
    decorate();
    // Taken before the press, because the menu rides up during the capture and must return to
    // exactly this place.
    const Vec2 menuAt = step->menu->position();
    pressNext();
    EXPECT_EQ(step->nextButton->tag(), Donut_Level4::kEating);
    EXPECT_FALSE(step->nextButton->isVisible() || step->nextButton->isEnabled());
    EXPECT_FALSE(step->replayButton->isVisible() || step->replayButton->isEnabled());
    bool camera = false;
    // Textures are compared by pointer, which works because the cache gives the same texture for
    // the same file. The |= keeps a match found in an earlier child.
    for (auto& child : step->nextButton->children())
        if (auto* picture = dynamic_cast<Sprite*>(child.get()))
            camera |= picture->texture() == TextureCache::get().addImage("BT_Camera.png");
    EXPECT_TRUE(camera) << "the next button turns into the camera";
    EXPECT_FALSE(step->touchListener->isEnabled());
    ASSERT_TRUE(step->tapToEatSign);
    EXPECT_EQ(step->tapToEatSign->position().x, step->plate->position().x);
    EXPECT_GT(step->tapToEatSign->position().y, 1150 * step->scaleY) << "it falls from above the screen";
    // One whoosh for each category button, all of them already started in the first frame after
    // the press.
    EXPECT_EQ(played("whoo_came.mp3"), kCategories);

    stepSeconds(1);
    EXPECT_EQ(step->menu->position(), menuAt + Vec2(0, 500 * step->scaleY));
    for (ImageButton* button : step->categoryButtons)
        EXPECT_EQ(button->position().y, -300 * step->scaleY);
    EXPECT_LT(step->thumbnailPanel->position().x, 0);

    // One second has passed already, so this stops about 0.2 s after the landing and leaves the
    // capture some frames to answer.
    stepSeconds(kSignLands - 1 + 0.2);
    EXPECT_TRUE(std::filesystem::exists(writablePath() + "Screenshot1.png"));
    EXPECT_FALSE(step->tapToEatSign->isVisible());
    EXPECT_TRUE(step->touchListener->isEnabled());
    EXPECT_FALSE(step->donut->isVisible()) << "the photograph stands in for the donut";
    ASSERT_TRUE(step->photoTexture);
    EXPECT_TRUE(step->photoTexture->isVisible());
    EXPECT_FALSE(step->revealTexture->isVisible()) << "the rubbing snapshot is gone";
    for (Sprite* piece : step->creamPieces)
        EXPECT_EQ(piece->opacity(), 0);
    for (Sprite* piece : step->toppingPieces)
        EXPECT_EQ(piece->opacity(), 0);
    // The picture for the last screen is a file of its own beside Screenshot1.png, here in the
    // full size of the screen.
    const Image saved = Image::fromFile(writablePath() + LastScreen::kPictureFile);
    EXPECT_EQ(saved.width(), 768);
    EXPECT_EQ(saved.height(), 1024);
    stepSeconds(0.6);
    EXPECT_EQ(step->menu->position(), menuAt) << "the menu comes back down";
}

TEST_F(Step4EatingTest, BitesOnThePlateEraseThePhotographAndSpeakTheirVoices) {
    decorate();
    pressNext();
    stepSeconds(kSignLands + 0.2);
    ASSERT_FALSE(step->donut->isVisible());

    tap(uniform({384, 980})); // above the plate
    stepSeconds(0.4);
    EXPECT_EQ(step->biteCount, 0);

    const Vec2 bitten = onDonut(170, 90);
    // Opaque before the bite, so the zero read after it can only come from the bite.
    EXPECT_EQ(alphaAt(bitten), 255);
    tap(bitten);
    EXPECT_EQ(step->biteCount, 1);
    EXPECT_TRUE(logged("Count=1"));
    EXPECT_EQ(played("eat_sound_effect.mp3"), 1);
    EXPECT_EQ(alphaAt(bitten), 0);
    // The opposite side of the ring, 340 design points away, shows that a bite erases only around
    // itself.
    EXPECT_EQ(alphaAt(onDonut(170, 270)), 255);
    EXPECT_EQ(played("yummy.mp3"), 0) << "the voice waits 0.3 s";
    stepSeconds(0.4);
    EXPECT_EQ(played("yummy.mp3"), 1);

    // Two quick bites both speak the voice of the count reached by then.
    tap(onDonut(170, 0));
    tap(onDonut(170, 180));
    stepSeconds(0.4);
    // The voice is picked when its 0.3 s wait ends, not when the bite is made. Bites 2 and 3 both
    // happen before either wait is over, so both speak for count 3.
    EXPECT_EQ(played("tasty.mp3"), 0);
    EXPECT_EQ(played("my_favorite-02.mp3"), 2);
    tap(onDonut(120, 45));
    stepSeconds(0.4);
    EXPECT_EQ(step->biteCount, 4);
    EXPECT_EQ(played("eat_sound_effect.mp3"), 4);
}

TEST_F(Step4EatingTest, TheCameraComesOnceAfterTheFifthBiteAndLeadsToTheFinalScreen) {
    decorate();
    pressNext();
    stepSeconds(kSignLands + 0.2);
    for (int i = 0; i < 5; ++i) {
        // Five bites 72 degrees apart, at 0, 72, 144, 216 and 288, spread them around the ring.
        tap(onDonut(170, 72.0f * static_cast<float>(i)));
        stepSeconds(0.1);
    }
    EXPECT_TRUE(step->nextButton->isEnabled());
    stepSeconds(0.6);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_EQ(played("particle.mp3"), 1) << "a firework over the camera";
    stepSeconds(1.2);
    // The number of effects so far; it must still grow with the sixth bite while the firework's
    // count stays at 1.
    const size_t voices = audio().effectsPlayed().size();
    tap(onDonut(120, 10)); // a sixth bite: no second firework
    stepSeconds(2);
    EXPECT_EQ(step->biteCount, 6);
    EXPECT_EQ(played("particle.mp3"), 1);
    EXPECT_GT(audio().effectsPlayed().size(), voices);

    tapNode(*step->nextButton);
    EXPECT_EQ(played("camera.mp3"), 1);
    stepSeconds(0.5);
    Scene* running = Director::get().runningScene();
    ASSERT_TRUE(running && !running->children().empty());
    EXPECT_TRUE(dynamic_cast<LastScreen*>(running->children().front().get()));
}

TEST_F(Step4EatingTest, AFailedCaptureGivesInputAndMenuBackAndTheLiveDonutStays) {
    decorate();
    // A folder where the capture's file should go: the capture cannot be written.
    std::filesystem::create_directory(writablePath() + "Screenshot1.png");
    const Vec2 menuAt = step->menu->position();
    pressNext();
    // Longer than the 0.2 s used elsewhere, since the menu also needs time to come back down
    // before its position is compared.
    stepSeconds(kSignLands + 0.8);
    EXPECT_TRUE(logged("Screen capture failed"));
    EXPECT_TRUE(step->touchListener->isEnabled());
    EXPECT_TRUE(step->menu->isEnabled());
    EXPECT_EQ(step->menu->position(), menuAt);
    EXPECT_TRUE(step->donut->isVisible());
    EXPECT_FALSE(std::filesystem::exists(writablePath() + LastScreen::kPictureFile));
    // No photograph exists here, so these bites fall on the live donut and must be counted all the
    // same.
    for (int i = 0; i < 5; ++i) {
        tap(onDonut(170, 72.0f * static_cast<float>(i)));
        stepSeconds(0.1);
    }
    stepSeconds(0.6);
    EXPECT_TRUE(step->nextButton->isVisible() && step->nextButton->isEnabled()) << "the step still ends";
}

} // namespace
