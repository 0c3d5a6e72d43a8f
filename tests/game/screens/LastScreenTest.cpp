/*
 * Opens the final photo screen against recorded host and audio calls, and checks its layout, its
 * spin, its saving and sharing, its pop-ups and the ways out of it. A JPEG at one fixed path links
 * the steps: a test plants it, good, spoilt or absent, the screen loads it on opening, and a save
 * or a share writes a new one over it. Screen size, picture, settings and globals must therefore
 * be in place before open(), which builds the screen and runs one frame. Time then moves only
 * through runFor() and frames(), so delays are checked to within a few frames. The director, the
 * settings, the recorded calls and the globals outlive a single opening, so tests that open the
 * screen repeatedly reset what they count on.
 */
#include "tests/support/GameTest.h"
#include "tests/support/SceneQueries.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/ads/MyAds.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/Keys.h"
#include "game/promo/Feeds.h"
#include "game/promo/RingAlert.h"
#include "game/promo/RingAlert_MoreGame.h"
#include "game/screens/LastScreen.h"
#include "game/screens/Splash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using testsupport::childOf;

using engine::Director;
using engine::Image;
using engine::Vec2;

// Compared after a trip through JPEG, so checks against it go through near() and not plain
// equality.
constexpr std::array<uint8_t, 4> kPhotoColour{30, 90, 200, 255};

// Four bytes go to a pixel, so 192 by 256 takes 196608 bytes. The cast comes first so that the
// whole product is worked out in size_t.
Image plainImage(int width, int height, std::array<uint8_t, 4> rgba) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::copy(rgba.begin(), rgba.end(), pixels.begin() + static_cast<long>(i));
    return Image(width, height, std::move(pixels));
}

// Each of the three colour channels must lie within the tolerance; alpha is ignored. With the
// default of 12, a red of 30 matches 42 but not 43. The subtraction is done in int, so a smaller
// first value does not wrap round.
bool near(std::array<uint8_t, 4> a, std::array<uint8_t, 4> b, int tolerance = 12) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// The mean difference of the colour channels of two pictures in the square of `half` pixels
// around (x, y) from the top-left corner.
double meanDifference(const Image& a, const Image& b, int x, int y, int half) {
    // The square is 2 * half + 1 pixels wide, so a half of 10 averages 441 pixels. It is not
    // clipped: the caller has to keep it inside both pictures.
    double sum = 0;
    int n = 0;
    for (int py = y - half; py <= y + half; ++py)
        for (int px = x - half; px <= x + half; ++px, ++n)
            for (int i = 0; i < 3; ++i)
                sum += std::abs(a.pixel(px, py)[i] - b.pixel(px, py)[i]) / 3.0;
    return sum / n;
}

class LastScreenTest : public testsupport::GameTest {
protected:
    // The running scene is dropped before the texture cache is emptied, and the base fixture is
    // taken down last. Emptying the cache matters because the tests reuse one picture path with
    // different contents.
    void TearDown() override {
        Director::get().reset();
        engine::TextureCache::get().removeAllTextures();
        GameTest::TearDown();
    }

    // The two parts are joined with nothing between them, so this relies on writablePath() ending
    // in a separator.
    std::string picturePath() const { return writablePath() + LastScreen::kPictureFile; }

    // The photograph as step 4 leaves it: a JPEG of the screen's size.
    void savePhoto(std::array<uint8_t, 4> colour = kPhotoColour) {
        // The size is read at the moment of the call, so useSize() has to come before savePhoto()
        // for the photograph to match the screen.
        const engine::Size size = Director::get().visibleSize();
        ASSERT_TRUE(plainImage(static_cast<int>(size.width), static_cast<int>(size.height), colour)
                        .save(picturePath(), engine::ImageFormat::Jpeg));
    }
    // The bytes go in as they are, with no encoding, so a test can plant a file that does not
    // decode.
    void writePicture(const std::string& bytes) {
        ASSERT_TRUE(engine::Files::get().writeText(picturePath(), bytes));
    }

    // The screen as step 4's camera button opens it, with nothing before it.
    LastScreen* open() {
        // The one frame run here counts towards the screen's timers, which is why callers that
        // need an exact moment subtract it. The pointer returned belongs to the running scene and
        // must not be used once the director is reset or another scene has taken over.
        Director::get().runWithScene(LastScreen::createScene());
        frames(1);
        return childOf<LastScreen>(Director::get().runningScene());
    }
    static engine::Scene* running() { return Director::get().runningScene(); }

    // The saved picture, decoded; empty when it is missing or broken.
    Image savedPicture() const { return Image::fromFile(picturePath()); }
    // Where the window of the frame shows its middle, in the top-left pixels of a screen image.
    static std::array<uint8_t, 4> middleOf(const Image& image) {
        // The frame is centred on the screen, so the middle pixel falls in its window: (96, 128)
        // on a screen of 192 by 256.
        return image.pixel(image.width() / 2, image.height() / 2);
    }
};

// Positions follow the two axes separately, while the buttons' size follows the smaller scale, so
// that they are not stretched.
TEST_F(LastScreenTest, BuildsTheFrameTitleAndButtonsOnEachShape) {
    struct Case {
        float width, height;
    };
    // The design size itself, then a screen that is relatively taller and one that is relatively
    // wider. The scales (sx, sy) come to (1, 1), (1.40625, 1.875) and (2, 1).
    const Case cases[] = {{768, 1024}, {1080, 1920}, {1536, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.width)) + "x" +
                     std::to_string(static_cast<int>(c.height)));
        Director::get().reset();
        recordingHost().clear();
        useSize(c.width, c.height);
        // Both globals start at values the screen has to change, so the checks below cannot pass
        // on what the previous shape left behind.
        indexScene = 0;
        AdManage = false;
        savePhoto();

        LastScreen* s = open();
        ASSERT_NE(s, nullptr);
        const float sx = c.width / 768, sy = c.height / 1024, smin = std::min(sx, sy);
        EXPECT_EQ(indexScene, 1);
        EXPECT_TRUE(AdManage);
        EXPECT_EQ(recordingHost().count("hideAd"), 1);
        engine::Node* ads = s->getChildByTag(MyAds::kTag);
        ASSERT_NE(ads, nullptr);
        EXPECT_EQ(ads->localZOrder(), MyAds::kZOrder);
        EXPECT_EQ(s->background->position(), Vec2(384 * sx, 512 * sy));
        EXPECT_FLOAT_EQ(s->background->scaleX(), sx);
        EXPECT_FLOAT_EQ(s->background->scaleY(), sy);
        EXPECT_EQ(s->frame->position(), Vec2(384 * sx, 512 * sy));

        // The photograph fills the frame's design box whatever its own size.
        ASSERT_NE(s->photo->texture(), nullptr);
        // The texture keeps the size of the file while the node takes the size of the frame; the
        // two differ on the larger screens.
        EXPECT_EQ(s->photo->texture()->width(), static_cast<int>(c.width));
        EXPECT_EQ(s->photo->contentSize(), s->frame->contentSize());
        // This place is in unscaled design units, unlike the frame's own, which is multiplied by
        // sx and sy.
        EXPECT_EQ(s->photo->position(), Vec2(384, 512));
        EXPECT_EQ(s->photo->localZOrder(), -1);
        EXPECT_EQ(s->title->parent(), s->photo);
        const engine::Size t = s->title->contentSize();
        // Measured from the top of the 1024-high design box, with y growing upwards. A title of
        // 400 by 100 would sit at (150, 994).
        EXPECT_EQ(s->title->position(), Vec2(t.width / 2 - 50, 1024 - (t.height / 2 - 20)));
        EXPECT_FLOAT_EQ(s->title->scale(), 0.6f);

        EXPECT_EQ(s->menu->localZOrder(), 50);
        const struct {
            engine::MenuItemImage* item;
            Vec2 place;
        } buttons[] = {{s->moreGamesButton, {204, 60}},
                       {s->homeButton, {324, 60}},
                       {s->shareButton, {444, 60}},
                       {s->saveButton, {564, 60}}};
        for (const auto& b : buttons) {
            EXPECT_EQ(b.item->parent(), s->menu);
            // On the 1536 by 1024 screen the first button lands at (408, 60) and keeps a scale of
            // 1.
            EXPECT_EQ(b.item->position(), Vec2(b.place.x * sx, b.place.y * sy));
            EXPECT_FLOAT_EQ(b.item->scale(), smin);
        }
        EXPECT_TRUE(s->menu->isEnabled());
        EXPECT_TRUE(s->touchListener->isEnabled());
    }
}

// The turn and the growth run together over half a second at a steady pace, so at a quarter of a
// second both are half done: 180 degrees, and 0.475 of the final 0.95 share of the screen's scale
// on each axis.
TEST_F(LastScreenTest, TheFrameSpinsOnceWhileItGrowsToMostOfTheScreen) {
    useSize(1080, 1920);
    savePhoto();
    LastScreen* s = open();
    const float sx = 1080.0f / 768, sy = 1920.0f / 1024;
    // Half-way (one frame has gone by in open()).
    runFor(0.25 - kFrame);
    EXPECT_NEAR(s->frame->rotation(), 180, 1);
    EXPECT_NEAR(s->frame->scaleX(), 0.475f * sx, 0.01f);
    EXPECT_NEAR(s->frame->scaleY(), 0.475f * sy, 0.01f);
    runFor(0.25);
    EXPECT_NEAR(s->frame->rotation(), 360, 0.01);
    // The end values are compared almost exactly, so the animation has to land on its target and
    // not merely near it. For this screen they are about 1.336 across and 1.781 up.
    EXPECT_FLOAT_EQ(s->frame->scaleX(), 0.95f * sx);
    EXPECT_FLOAT_EQ(s->frame->scaleY(), 0.95f * sy);
    runFor(1);
    EXPECT_NEAR(s->frame->rotation(), 360, 0.01) << "once only";
}

// A capture that failed upstream, or a picture spoilt on the device, leaves the frame empty:
// the screen itself works as ever.
TEST_F(LastScreenTest, AMissingOrBrokenPhotographLeavesTheFrameWithoutAPicture) {
    // A third of a real JPEG still holds the header with the picture's size, but not the whole of
    // the pixel data. That gives the one case in which a texture exists without a picture to draw.
    const auto jpeg = plainImage(192, 256, kPhotoColour).encode(engine::ImageFormat::Jpeg);
    const std::string whole(jpeg.begin(), jpeg.end());
    struct Case {
        const char* name;
        bool present;
        std::string bytes;
        // Its header is sound: the photograph keeps a texture of the header's size, whose pixels
        // never come (it decodes off the main thread), and it draws nothing.
        bool headerOnly = false;
    };
    const Case cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"not a picture", true, "this is no JPEG"},
        {"cut short", true, whole.substr(0, whole.size() / 3), true},
    };
    // A quarter of the design size on both axes, which keeps the drawn pictures small. It also
    // matches the size in the cut-off JPEG's header.
    useSize(192, 256);
    enableDrawing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::get().reset();
        // The save that ends the previous case left a sound picture at this path; without the
        // removal the "missing" state would depend on the order of the cases.
        std::filesystem::remove(picturePath());
        if (c.present)
            writePicture(c.bytes);

        LastScreen* s = open();
        ASSERT_NE(s, nullptr);
        if (c.headerOnly) {
            ASSERT_NE(s->photo->texture(), nullptr);
            EXPECT_EQ(s->photo->texture()->size(), engine::Size(192, 256));
        } else {
            EXPECT_EQ(s->photo->texture(), nullptr);
        }
        EXPECT_EQ(s->photo->contentSize(), s->frame->contentSize()) << "the title keeps its place";
        // Past the half second of the spin, so the frame is at rest when the screen is compared.
        runFor(0.6);
        // The window shows the background as it is without the frame.
        const auto shown = middleOf(screen());
        s->frame->setVisible(false);
        frames(1);
        // Both pictures come straight from the screen with no JPEG between them, so a tolerance of
        // 2 is enough.
        EXPECT_TRUE(near(shown, middleOf(screen()), 2));
        s->frame->setVisible(true);

        tap(s->saveButton->position());
        frames(2);
        // The planted file was missing or did not decode, so a width of 192 can only come from a
        // new write.
        EXPECT_EQ(savedPicture().width(), 192) << "saving still writes the framed screen";
    }
}

TEST_F(LastScreenTest, ThePhotographShowsInTheFrameAndTheSavedPictureLeavesTheMenuOut) {
    useSize(192, 256);
    enableDrawing();
    savePhoto();
    LastScreen* s = open();
    runFor(0.6);
    const Image withMenu = screen();
    EXPECT_TRUE(near(middleOf(withMenu), kPhotoColour));
    // The menu is hidden by hand to get a reference picture, then shown again, so that leaving it
    // out of the saved picture is GenerateImage()'s own doing.
    s->menu->setVisible(false);
    frames(1);
    const Image withoutMenu = screen();
    s->menu->setVisible(true);

    ASSERT_TRUE(s->GenerateImage());
    // Hiding the menu is meant for the capture alone; if it stayed hidden the player would be left
    // without buttons.
    EXPECT_TRUE(s->menu->isVisible());
    Image saved = savedPicture();
    ASSERT_EQ(saved.width(), 192);
    ASSERT_EQ(saved.height(), 256);
    EXPECT_TRUE(near(middleOf(saved), kPhotoColour));
    // Around the save button the picture is the screen without its buttons.
    const Vec2 button = s->saveButton->position();
    // Nodes count y from the bottom and images from the top. The save button's centre is at (141,
    // 15) here, which becomes pixel (141, 241), and the square of 10 around it still fits in the
    // picture.
    const int x = static_cast<int>(button.x), y = 256 - static_cast<int>(button.y);
    // The first limit leaves room for JPEG loss, while the second asks for a difference far beyond
    // it, which only the missing button accounts for.
    EXPECT_LT(meanDifference(saved, withoutMenu, x, y, 10), 6);
    EXPECT_GT(meanDifference(saved, withMenu, x, y, 10), 30);
}

// Each save writes the picture anew and asks the host once, two frames after the picture is in
// place; a save that cannot write asks nothing, so the host never copies an old picture.
TEST_F(LastScreenTest, SavingTwiceWritesTwiceAndAsksTheHostOnceEach) {
    savePhoto();
    LastScreen* s = open();
    runFor(1.5);
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        // Spoilt in between, so only a fresh write makes it a picture again.
        writePicture("old");
        // The sounds are cleared in each round and so are counted per save, but the host's calls
        // are not: its count runs 0 then 1 in the first round, and 1 then 2 in the second.
        audio().clear();
        tap(s->saveButton->position());
        EXPECT_EQ(savedPicture().width(), 768);
        EXPECT_EQ(savedPicture().height(), 1024);
        EXPECT_EQ(audio().count("playEffect", "camera.mp3"), 1);
        EXPECT_EQ(recordingHost().count("SaveImageAndroidJNI"), save - 1) << "not before the two frames";
        frames(2);
        EXPECT_EQ(recordingHost().count("SaveImageAndroidJNI"), save);
        // The longer run shows that the request is not repeated on later frames, and gives the
        // pressed button time to return to its resting scale.
        runFor(0.5);
        EXPECT_EQ(recordingHost().count("SaveImageAndroidJNI"), save);
        EXPECT_FLOAT_EQ(s->saveButton->scale(), s->scaleMin);
    }
    EXPECT_EQ(recordingHost().count("ShareImageJNI"), 0);
}

// Unlike saving, sharing does not wait two frames: the request is checked straight after the tap.
// The planted text proves that the picture was written anew by then.
TEST_F(LastScreenTest, SharingWritesThePictureAndAsksTheHostAtOnce) {
    savePhoto();
    LastScreen* s = open();
    runFor(1.5);
    writePicture("old");
    tap(s->shareButton->position());
    EXPECT_TRUE(logged("ComeToShar"));
    EXPECT_EQ(recordingHost().count("ShareImageJNI"), 1);
    EXPECT_EQ(savedPicture().width(), 768);
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 1);
    runFor(1);
    EXPECT_EQ(recordingHost().count("ShareImageJNI"), 1);
    EXPECT_EQ(recordingHost().count("SaveImageAndroidJNI"), 0);
}

TEST_F(LastScreenTest, APictureThatCannotBeWrittenIsNeitherSavedNorShared) {
    // A folder where the picture goes: nothing can be renamed into its place.
    std::filesystem::create_directory(picturePath());
    // savePhoto() is left out on purpose, as it could not write over the folder either. The screen
    // therefore opens with no photograph.
    LastScreen* s = open();
    runFor(1.5);
    EXPECT_EQ(s->photo->texture(), nullptr);
    tap(s->saveButton->position());
    tap(s->shareButton->position());
    runFor(1);
    EXPECT_EQ(recordingHost().count("SaveImageAndroidJNI"), 0);
    EXPECT_EQ(recordingHost().count("ShareImageJNI"), 0);
    EXPECT_TRUE(logged("could not write RenderedImage.jpg"));
    // The menu is hidden during a capture, so a failed write must bring it back as well.
    EXPECT_TRUE(s->menu->isVisible());
    EXPECT_TRUE(s->menu->isEnabled());
}

TEST_F(LastScreenTest, TheBackKeyDoesNothingHere) {
    savePhoto();
    LastScreen* s = open();
    runFor(1.5);
    // The scene pointer would reveal a change of screen, and the number of children a pop-up added
    // on top of this one.
    engine::Scene* before = running();
    const size_t children = s->children().size();
    // Cleared after the screen has settled, so that only calls and sounds from the key press
    // onwards are counted.
    recordingHost().clear();
    audio().clear();
    backKey();
    runFor(1);
    EXPECT_EQ(running(), before);
    EXPECT_EQ(s->children().size(), children) << "no pop-up";
    for (const std::string& call : recordingHost().names())
        EXPECT_TRUE(call == "hideAd" || call == "showAd") << call << ": only the house-ad tick asks";
    EXPECT_EQ(audio().count("playEffect"), 0);
    EXPECT_TRUE(s->menu->isEnabled());
}

// A poster shows only if the turn closed last is flagged as kept and its file is really there. In
// the third case turn 2 was last and its file exists, but the flag belongs to turn 3, so nothing
// shows and that flag stays.
TEST_F(LastScreenTest, TheSavedPosterComesAfterItsDelayOnlyWhenACopyIsKept) {
    struct Case {
        const char* name;
        int last;
        int flagged;
        bool copy;
        bool shows;
        // The poster was asked for, found its copy gone and trusts no saved turn any more.
        bool flagsCleared;
    };
    const Case cases[] = {
        {"no poster closed yet", 0, 0, false, false, false},
        {"the last one's copy kept", 2, 2, true, true, false},
        {"another turn's copy kept", 2, 3, true, false, false},
        // It ends at once through the handshake, which gives touch back.
        {"kept but the file is gone", 2, 2, false, false, true},
    };
    savePhoto();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::get().reset();
        // These globals are not part of the scene, so they are set back by hand next to the
        // director's reset.
        RingIndex = 0;
        AlertIndex = 0;
        auto& settings = engine::Settings::get();
        settings.setInt(keys::lastPosterWas, c.last);
        // The five turns are written each time, which wipes the previous case's flag. A flagged
        // value of 0 matches no turn and leaves them all off.
        for (int turn = 1; turn <= 5; ++turn)
            settings.setBool(keys::isWebPosterLoadedInCache(turn), turn == c.flagged);
        const std::string copy = writablePath() + promo::posterFileName(2);
        std::filesystem::remove(copy);
        if (c.copy) {
            ASSERT_TRUE(plainImage(700, 940, {200, 40, 90, 255}).save(copy, engine::ImageFormat::Png));
        }

        LastScreen* s = open();
        // With the frame from open() this stops two frames short of one second, and the next run
        // of three frames ends one frame past it. The poster has to appear in between.
        runFor(1 - 3 * kFrame);
        EXPECT_EQ(s->getChildByTag(RingAlert::kTag), nullptr) << "not before its second";
        EXPECT_TRUE(s->touchListener->isEnabled());
        runFor(3 * kFrame);
        // The cast gives null when there is no such child, and the check below stops there before
        // it reads the poster's own fields.
        auto* poster = dynamic_cast<RingAlert*>(s->getChildByTag(RingAlert::kTag));
        const bool shown = poster && poster->poster && poster->poster->isVisible();
        EXPECT_EQ(shown, c.shows);
        EXPECT_EQ(settings.getBool(keys::isWebPosterLoadedInCache(c.flagged)),
                  c.flagged > 0 && !c.flagsCleared);
        if (shown) {
            EXPECT_EQ(poster->localZOrder(), RingAlert::kZOrder);
            EXPECT_EQ(poster->variant, RingAlert::kSavedPoster);
            EXPECT_FALSE(s->touchListener->isEnabled());
            EXPECT_FALSE(s->menu->isEnabled());
            runFor(1);
            poster->onwebClose(nullptr);
            runFor(0.7);
        }
        // Whichever way the case went, it must end alike: no poster left, the handshake index at
        // 0, and both touch and the menu working.
        frames(2);
        EXPECT_EQ(s->getChildByTag(RingAlert::kTag), nullptr);
        EXPECT_EQ(RingIndex, 0) << "the handshake was answered";
        EXPECT_TRUE(s->touchListener->isEnabled());
        EXPECT_TRUE(s->menu->isEnabled());
    }
}

// Two pop-ups hold touch at the same time, so closing the upper one must not wake the screen under
// the lower one.
TEST_F(LastScreenTest, ThePosterOverTheMoreGamesListGivesTouchBackOnlyOnceBothAreGone) {
    auto& settings = engine::Settings::get();
    settings.setInt(keys::lastPosterWas, 1);
    settings.setBool(keys::isWebPosterLoadedInCache(1), true);
    ASSERT_TRUE(plainImage(700, 940, {200, 40, 90, 255})
                    .save(writablePath() + promo::posterFileName(1), engine::ImageFormat::Png));
    recordingHost().connected = true;
    isLoadMoreGames = true;
    isLoadedAllImageFromServer = 1;
    savePhoto();
    LastScreen* s = open();
    // The list is opened before the poster's one-second delay is up; the 0.6 seconds after the tap
    // then carry the clock past it.
    runFor(0.5);
    tap(s->moreGamesButton->position());
    auto* list = dynamic_cast<RingAlert_MoreGame*>(s->getChildByTag(RingAlert_MoreGame::kTag));
    ASSERT_NE(list, nullptr);
    runFor(0.6);
    auto* poster = dynamic_cast<RingAlert*>(s->getChildByTag(RingAlert::kTag));
    ASSERT_NE(poster, nullptr) << "the poster comes over the list";

    runFor(1);
    poster->onwebClose(nullptr);
    runFor(1);
    EXPECT_EQ(s->getChildByTag(RingAlert::kTag), nullptr);
    EXPECT_FALSE(s->touchListener->isEnabled()) << "the list is still open";
    EXPECT_FALSE(s->menu->isEnabled());

    list->onwebClose(nullptr);
    runFor(1);
    EXPECT_EQ(s->getChildByTag(RingAlert_MoreGame::kTag), nullptr);
    EXPECT_EQ(RingIndex, 0);
    EXPECT_TRUE(s->touchListener->isEnabled());
    EXPECT_TRUE(s->menu->isEnabled());
}

// One frame is enough for the change because no transition is played. The old screen is replaced
// by then, so its pointer is not used after that frame.
TEST_F(LastScreenTest, HomeGoesToTheTitleScreenAtOnce) {
    savePhoto();
    LastScreen* s = open();
    runFor(1.5);
    tap(s->homeButton->position());
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 1);
    frames(1);
    EXPECT_FALSE(Director::get().inTransition());
    EXPECT_NE(childOf<Splash>(running()), nullptr);
}

// The list needs both a connection and the earlier load. If either is lacking, the button asks the
// host for the developer's page instead, so exactly one of the two happens.
TEST_F(LastScreenTest, MoreGamesOpensTheListOnlyOnceTheTitleScreenLoadedIt) {
    struct Case {
        const char* name;
        bool connected;
        bool listLoaded;
        bool opensList;
    };
    const Case cases[] = {
        {"offline", false, true, false},
        {"list never loaded", true, false, false},
        {"list loaded", true, true, true},
    };
    savePhoto();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::get().reset();
        recordingHost().clear();
        recordingHost().connected = c.connected;
        isLoadMoreGames = c.listLoaded;
        // Every icon in memory: the list opens from it and asks the network nothing.
        isLoadedAllImageFromServer = 1;
        LastScreen* s = open();
        runFor(1.5);
        tap(s->moreGamesButton->position());
        const bool opened = s->getChildByTag(RingAlert_MoreGame::kTag) != nullptr;
        EXPECT_EQ(opened, c.opensList);
        EXPECT_EQ(recordingHost().count("showMoreApps"), c.opensList ? 0 : 1);
        if (!c.opensList) {
            EXPECT_EQ(recordingHost().lastArgs("showMoreApps"), std::vector<std::string>{developerPageLink});
        }
        // Touch on the screen is held only while the list is open; handing over to the host leaves
        // it on.
        EXPECT_EQ(s->touchListener->isEnabled(), !c.opensList);
    }
}

} // namespace
