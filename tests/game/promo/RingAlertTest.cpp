/*
 * Drives the poster pop-up through its life against the loopback server: open it, fetch the feed,
 * fetch the turn's picture or reuse the saved copy, slide in, take taps, close. Variant 201 goes
 * by the stored turn and may download; variant 202 shows the poster closed last, without a
 * request. The tests judge the pop-up by what it leaves behind: the globals RingIndex, AlertIndex
 * and isWebPosterLoaded, the settings for turn, link and listed copies, and the webPoster files. A
 * finished pop-up shows as RingIndex 20 with AlertIndex 0, and looped cases must reset what they
 * check, because this state outlives the layer.
 */
#include "game/promo/RingAlert.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/ui/ImageButton.h"
#include "game/app/Globals.h"
#include "game/app/Keys.h"
#include "tests/game/promo/PromoTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace engine;
using promotest::commonFeedFaults;
using promotest::FeedFault;
using promotest::pngBytes;

namespace {

const std::string kFeed = promo::kPosterPath;
// The server's pictures have this colour and copies put on disk beforehand have kSaved, so a
// single pixel of a saved file tells whether a download replaced it.
constexpr std::array<uint8_t, 4> kFresh{30, 160, 90, 255};
constexpr std::array<uint8_t, 4> kSaved{200, 40, 120, 255};

Settings& settings() {
    return Settings::get();
}

// The helpers are tied together by the turn number: posterUrl(n), link(n) and the n-th entry of
// serveFeed() belong to one turn, so expected values are computed from the turn instead of being
// listed in each test.
class PosterTest : public promotest::PromoTest {
protected:
    void SetUp() override {
        PromoTest::SetUp();
        // As the first start leaves it.
        settings().setInt(keys::getPosterTurnIndex, 1);
    }

    std::string posterUrl(int turn) const { return url("/poster" + std::to_string(turn) + ".png"); }
    static std::string link(int turn) { return "market://details?id=poster" + std::to_string(turn); }

    // The poster feed with all five turns; the pictures are half the default poster's size.
    void serveFeed() {
        // Each turn is a list of two elements, the first a decoy with useless addresses and the
        // link "old", so reading the wrong element shows up in the link checks. Portrait and
        // landscape addresses differ only by "?wide", which is served with the sides swapped.
        std::string doc = "{";
        for (int turn = 1; turn <= 5; ++turn) {
            doc += (turn > 1 ? "," : "") + std::string("\"banner") + std::to_string(turn) + R"(":[)" +
                   R"({"bannerlandscape":"x","bannerportrait":"x","ituneslink":"old"},)" +
                   R"({"bannerlandscape":")" + posterUrl(turn) + "?wide" + R"(","bannerportrait":")" +
                   posterUrl(turn) + R"(","ituneslink":")" + link(turn) + R"("}])";
            server.route("/poster" + std::to_string(turn) + ".png",
                         {200, pngBytes(350, 470, kFresh), "image/png"});
            server.route("/poster" + std::to_string(turn) + ".png?wide",
                         {200, pngBytes(470, 350, kFresh), "image/png"});
        }
        server.route(kFeed, {200, doc + "}", "application/json"});
    }

    // Writes the file alone. The listed flag and the stored link are separate settings that a test
    // sets itself, so any one of the three can be wrong while the others are right.
    void saveCopy(int turn, const std::string& bytes) {
        Files::get().writeBytes(writablePath() + promo::posterFileName(turn), bytes.data(), bytes.size());
    }

    // The variant has to be in AlertIndex before create(), which takes no argument. The returned
    // pointer does not own the layer: after the pop-up has closed it is good only for inScene().
    RingAlert* open(int variant) {
        AlertIndex = variant;
        return screenScene->addChild(RingAlert::create(), RingAlert::kZOrder, RingAlert::kTag);
    }

    // Compares addresses without touching the layer, so it can be asked about one that the scene
    // has already let go.
    bool inScene(const Node* layer) const {
        const auto& kids = screenScene->children();
        return std::any_of(kids.begin(), kids.end(), [&](const auto& c) { return c.get() == layer; });
    }

    static Vec2 centre(const Node* node) {
        Size s = node->contentSize();
        return node->convertToWorldSpace({s.width / 2, s.height / 2});
    }

    static std::array<uint8_t, 4> middlePixel(const Image& image) {
        return image.pixel(image.width() / 2, image.height() / 2);
    }

    int posterHits(int turn) const { return server.hits("/poster" + std::to_string(turn) + ".png"); }
};

TEST_F(PosterTest, FirstRunDownloadsSlidesInSavesAndClosingAdvancesTheTurn) {
    serveFeed();
    RingAlert* layer = open(201);
    ASSERT_NE(layer->poster, nullptr);
    EXPECT_FALSE(layer->poster->isVisible());
    EXPECT_FLOAT_EQ(layer->poster->position().y, -1500);

    ASSERT_TRUE(pumpUntil([&] { return layer->poster->isVisible(); }));
    // Up past its place, back below it, then to rest, in 0.8 s.
    float highest = layer->poster->position().y, lowestAfter = 10000;
    // At 60 frames a second, 48 frames are the 0.8 s of the slide. Each new highest y resets
    // lowestAfter, so the low point counts only from the peak on: y climbs from -1500 to about
    // 552, falls to about 472, and the final rise to 512 stays under the peak and resets nothing.
    for (int i = 0; i < 48; ++i) {
        frames(1);
        const float y = layer->poster->position().y;
        if (y >= highest)
            highest = y, lowestAfter = 10000;
        lowestAfter = std::min(lowestAfter, y);
    }
    // The turning points lie 40 above and 40 below the resting place at 512. Frames only sample
    // the motion and may step over a turning point, so these two get a wider margin than the final
    // position.
    EXPECT_NEAR(highest, 552, 7);
    EXPECT_NEAR(lowestAfter, 472, 4);
    EXPECT_NEAR(layer->poster->position().y, 512, 0.01);
    EXPECT_FLOAT_EQ(layer->poster->position().x, 384);
    runFor(0.2);
    EXPECT_EQ(layer->dimmer->opacity(), 145);
    EXPECT_EQ(layer->dimmer->localZOrder(), -1);

    EXPECT_EQ(isWebPosterLoaded, 1);
    EXPECT_EQ(posterHits(1), 1);
    EXPECT_EQ(webPosterURL, posterUrl(1));
    EXPECT_EQ(webPosterGameLink, link(1)) << "the last element of the turn counts";
    EXPECT_EQ(settings().getString(keys::webPosterGameLink(1)), link(1));
    EXPECT_EQ(layer->poster->contentSize(), Size(700, 940)) << "a download takes the default poster's frame";
    EXPECT_TRUE(logged("Path= " + writablePath() + "bannerFile.json"));
    EXPECT_TRUE(logged(posterUrl(1)));

    // Read back from disk, not from the node on the screen: the server sent 350 by 470, and the
    // file must already hold the picture enlarged to 700 by 940.
    Image saved = Image::fromFile(writablePath() + "webPoster1.png");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.width(), 700);
    EXPECT_EQ(saved.height(), 940);
    EXPECT_EQ(middlePixel(saved), kFresh);
    EXPECT_FALSE(settings().getBool(keys::isWebPosterLoadedInCache(1))) << "listed only when closed";

    // The button overlaps the poster, so this tap could count for both. Closing also does the
    // bookkeeping: the turn shown is remembered, the next one is stored and the copy becomes
    // listed.
    tap(centre(layer->closeButton));
    EXPECT_EQ(recordingHost().count("showMoreApps"), 0) << "the close button lies on the poster";
    EXPECT_EQ(settings().getInt(keys::lastPosterWas), 1);
    EXPECT_EQ(settings().getInt(keys::getPosterTurnIndex), 2);
    EXPECT_TRUE(settings().getBool(keys::isWebPosterLoadedInCache(1)));
    EXPECT_FALSE(layer->closeButton->isEnabled());
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 1);
    // The frame of the tap moved it already.
    runFor(0.3 - kFrame);
    // Closing runs in three steps: 0.3 s up to 552, 0.3 s down to 472, then at most 0.4 s to
    // leave. The layer is therefore still in the scene at 0.6 s and must be gone one frame after
    // 1.0 s.
    EXPECT_NEAR(layer->poster->position().y, 552, 0.5);
    runFor(0.3);
    EXPECT_NEAR(layer->poster->position().y, 472, 0.5);
    EXPECT_TRUE(inScene(layer));
    runFor(0.4);
    frames(1);
    EXPECT_FALSE(inScene(layer));
    EXPECT_EQ(RingIndex, 20);
    EXPECT_EQ(AlertIndex, 0);
    EXPECT_EQ(isWebPosterLoaded, 2);
}

TEST_F(PosterTest, ATapOnThePosterOpensItsGame) {
    serveFeed();
    RingAlert* layer = open(201);
    ASSERT_TRUE(pumpUntil([&] { return layer->poster->isVisible(); }));
    runFor(1);
    // Starts away from 0, so that the 0 expected below has to come from handling the tap.
    AlertIndexEx = 51;

    // The second that has passed outlasts the 0.8 s slide, so the poster rests at (384, 512) and
    // the tap lands at (184, 212), inside its 700 by 940.
    tap(layer->poster->position() + Vec2(-200, -300));

    EXPECT_EQ(recordingHost().lastArgs("showMoreApps"), std::vector<std::string>{link(1)});
    EXPECT_TRUE(logged("Request to: " + link(1)));
    EXPECT_EQ(AlertIndexEx, 0);
    EXPECT_TRUE(inScene(layer));

    press({300, 300});
    moveTo({310, 320}, 1);
    release();
    EXPECT_TRUE(logged("Move: X= 310.000000  and  Y=320.000000"));
}

TEST_F(PosterTest, AnUnchangedLinkShowsTheSavedCopyWithoutADownload) {
    serveFeed();
    // Everything reuse needs is in place for turn 3: the stored link equals the one in the feed,
    // the turn is listed and the file is readable. The next two tests each spoil one of these.
    settings().setInt(keys::getPosterTurnIndex, 3);
    settings().setString(keys::webPosterGameLink(3), link(3));
    settings().setBool(keys::isWebPosterLoadedInCache(3), true);
    saveCopy(3, pngBytes(700, 940, kSaved));

    RingAlert* layer = open(201);
    ASSERT_TRUE(pumpUntil([&] { return layer->poster->isVisible(); }));
    // The poster may be visible while a request is still out; waiting for all of them keeps a late
    // download from escaping the hit count.
    ASSERT_TRUE(settle());
    runFor(1);

    EXPECT_EQ(posterHits(3), 0);
    EXPECT_EQ(isWebPosterLoaded, 1);
    EXPECT_EQ(layer->poster->texture()->size(), Size(700, 940));
    EXPECT_EQ(layer->poster->contentSize(), Size(700, 940));

    tap(centre(layer->closeButton));
    EXPECT_EQ(settings().getInt(keys::lastPosterWas), 3);
    EXPECT_EQ(settings().getInt(keys::getPosterTurnIndex), 4);
    EXPECT_TRUE(settings().getBool(keys::isWebPosterLoadedInCache(3)));
}

TEST_F(PosterTest, ANewLinkDownloadsAgainEvenWithACopy) {
    serveFeed();
    // Only the link differs from the feed; the listed flag and the file are fine, so the download
    // can have no other cause.
    settings().setString(keys::webPosterGameLink(1), "market://details?id=yesterday");
    settings().setBool(keys::isWebPosterLoadedInCache(1), true);
    saveCopy(1, pngBytes(700, 940, kSaved));

    RingAlert* layer = open(201);
    ASSERT_TRUE(pumpUntil([&] { return layer->poster->isVisible(); }));

    EXPECT_EQ(posterHits(1), 1);
    EXPECT_EQ(middlePixel(Image::fromFile(writablePath() + "webPoster1.png")), kFresh);
}

TEST_F(PosterTest, ACopyListedButUnreadableClearsEveryTurnAndEnds) {
    serveFeed();
    // The link matches the feed, which sends the pop-up to the copy, and the copy does not decode.
    // All five flags start out true, so that one bad file is seen to clear the whole list.
    settings().setString(keys::webPosterGameLink(1), link(1));
    for (int turn = 1; turn <= 5; ++turn)
        settings().setBool(keys::isWebPosterLoadedInCache(turn), true);
    saveCopy(1, "not a picture");

    RingAlert* layer = open(201);
    ASSERT_TRUE(pumpUntil([&] { return RingIndex == 20; }));
    frames(1);

    EXPECT_FALSE(inScene(layer));
    for (int turn = 1; turn <= 5; ++turn)
        EXPECT_FALSE(settings().getBool(keys::isWebPosterLoadedInCache(turn))) << turn;
    EXPECT_EQ(isWebPosterLoaded, 2);
    EXPECT_EQ(AlertIndex, 0);
}

TEST_F(PosterTest, TurnsWrapAfterTheFifthAndStrayNumbersCountAsTheFirst) {
    struct Case {
        int stored, shown, next;
    };
    // The fourth turn simply moves on to 5, and 5 wraps to 1. The values 9, 0 and -2 are shown as
    // turn 1 and so store 2, not 10, 1 or -1.
    const Case cases[] = {{5, 5, 1}, {4, 4, 5}, {9, 1, 2}, {0, 1, 2}, {-2, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        resetGlobals();
        recordingHost().connected = true;
        serveFeed();
        settings().setInt(keys::getPosterTurnIndex, c.stored);

        RingAlert* layer = open(201);
        ASSERT_TRUE(pumpUntil([&] { return layer->poster->isVisible(); }));
        runFor(1);
        tap(centre(layer->closeButton));
        // Outlasts the 1.0 s that closing takes, so the layer is gone when inScene() is asked.
        runFor(1.1);

        EXPECT_EQ(webPosterGameLink, link(c.shown));
        EXPECT_TRUE(Files::get().exists(writablePath() + promo::posterFileName(c.shown)));
        EXPECT_EQ(settings().getInt(keys::lastPosterWas), c.shown);
        EXPECT_EQ(settings().getInt(keys::getPosterTurnIndex), c.next);
        EXPECT_FALSE(inScene(layer));
        HttpClient::get().shutdown();
    }
    EXPECT_FALSE(Files::get().exists(writablePath() + "webPoster9.png"));
    EXPECT_FALSE(Files::get().exists(writablePath() + "webPoster0.png"));
}

TEST_F(PosterTest, TheSavedPosterOverTheFinalPhotoScreen) {
    // Variant 202 goes by the last poster and not by the turn, so the two numbers differ here and
    // only turn 2 has a file.
    settings().setInt(keys::lastPosterWas, 2);
    settings().setBool(keys::isWebPosterLoadedInCache(2), true);
    settings().setInt(keys::getPosterTurnIndex, 3);
    saveCopy(2, pngBytes(700, 940, kSaved));
    // Closing variant 201 leaves 2 in this flag; starting from 3 shows that variant 202 does not
    // write it.
    isWebPosterLoaded = 3;

    RingAlert* layer = open(202);
    ASSERT_NE(layer->poster, nullptr);
    EXPECT_TRUE(layer->poster->isVisible());
    runFor(0.8);
    EXPECT_NEAR(layer->poster->position().y, 512, 0.5);

    tap(layer->poster->position() + Vec2(-200, -300));
    EXPECT_EQ(recordingHost().count("showMoreApps"), 0) << "the saved poster is not a link";

    tap(centre(layer->closeButton));
    runFor(0.25);
    // Variant 202 closes by shrinking instead of sliding: it still has its full size after 0.25 s
    // and is below 0.2 after 0.55 s.
    EXPECT_FLOAT_EQ(layer->poster->scale(), layer->scaleMin);
    runFor(0.3);
    EXPECT_LT(layer->poster->scale(), 0.2f);
    frames(2);
    EXPECT_FALSE(inScene(layer));
    EXPECT_EQ(RingIndex, 20);
    EXPECT_EQ(AlertIndex, 0);
    EXPECT_EQ(isWebPosterLoaded, 3) << "the saved poster leaves the title's flag alone";
    EXPECT_EQ(settings().getInt(keys::getPosterTurnIndex), 3);
    EXPECT_EQ(settings().getInt(keys::lastPosterWas), 2);
    EXPECT_EQ(server.hits(kFeed), 0);
}

TEST_F(PosterTest, TheSavedPosterEndsAtOnceWithoutACopy) {
    struct Case {
        const char* name;
        int last;
        bool listed;
        std::string file;
        bool flagsCleared;
    };
    const std::string png = pngBytes(700, 940, kSaved);
    // In the last row the PNG signature and header chunk take 33 bytes, so 120 bytes still give
    // the picture's size and only decoding the pixels fails. The flag expected at the end is false
    // in all five rows, either because it was never set or because it was cleared.
    const Case cases[] = {
        {"no poster shown yet", 0, false, "", false},
        {"not listed", 2, false, png, false},
        {"listed but missing", 2, true, "", true},
        {"listed but not a picture", 2, true, "garbage", true},
        {"listed, its header whole and its pixels cut off", 2, true, png.substr(0, 120), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left 20 here, which would satisfy the check below without the pop-up
        // doing anything.
        RingIndex = 0;
        settings().setInt(keys::lastPosterWas, c.last);
        for (int turn = 1; turn <= 5; ++turn)
            settings().setBool(keys::isWebPosterLoadedInCache(turn), c.listed);
        std::remove((writablePath() + "webPoster2.png").c_str());
        if (!c.file.empty())
            saveCopy(2, c.file);

        RingAlert* layer = open(202);
        // No request is involved, so a fixed two frames are enough where the download tests have
        // to pump.
        frames(2);

        EXPECT_EQ(RingIndex, 20);
        EXPECT_EQ(AlertIndex, 0);
        EXPECT_FALSE(inScene(layer));
        for (int turn = 1; turn <= 5; ++turn)
            EXPECT_EQ(settings().getBool(keys::isWebPosterLoadedInCache(turn)), c.listed && !c.flagsCleared);
    }
}

TEST_F(PosterTest, EveryFaultOfTheFeedEndsThePoster) {
    auto feed = [](std::string body) {
        return [=](testsupport::LoopbackHttpServer& s) { s.route(kFeed, {200, body, "application/json"}); };
    };
    std::vector<FeedFault> cases = commonFeedFaults(kFeed, R"({"banner1":)");
    // These bodies arrive whole and are valid JSON, so they must be caught by their shape: an
    // array at the top, no entry for the turn, an object in place of the list, a number in place
    // of the link.
    cases.insert(
        cases.end(),
        {
            {"feed of two bytes", feed("[]"), false},
            {"feed without the turn", feed(R"({"banner2":[]})"), false},
            {"turn that is not a list", feed(R"({"banner1":{"bannerportrait":"x"}})"), false},
            {"link that is a number", feed(R"({"banner1":[{"bannerportrait":"x","ituneslink":5}]})"), false},
        });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetGlobals();
        recordingHost().connected = true;
        // A short timeout keeps the stalled case quick, and the 64 KiB cap lies under the 256 KiB
        // that the oversized reply sends.
        HttpClient::get().setTotalTimeout(0.3);
        HttpClient::get().setMaxBodyBytes(64 * 1024);
        serveFeed();
        // Has to follow serveFeed(), which routes a good feed at the same path and would otherwise
        // replace the fault.
        c.spoil(server);
        const size_t mark = logLines().size();

        RingAlert* layer = open(201);
        ASSERT_TRUE(pumpUntil([&] { return RingIndex == 20; }));
        frames(1);

        EXPECT_FALSE(inScene(layer));
        EXPECT_EQ(AlertIndex, 0);
        EXPECT_EQ(isWebPosterLoaded, 2);
        // Compared both ways: a failed transfer must log the line, and a body that arrived but
        // holds no feed must not.
        EXPECT_EQ(loggedSince(mark, "onHttpRequestCompleted - Response failed"), c.transferFailed);
        EXPECT_FALSE(Files::get().exists(writablePath() + "webPoster1.png"));
        EXPECT_FALSE(settings().getBool(keys::isWebPosterLoadedInCache(1)));
        EXPECT_EQ(settings().getInt(keys::getPosterTurnIndex), 1);
        HttpClient::get().shutdown();
    }
}

TEST_F(PosterTest, AFailedPictureIsDroppedAndThePosterStaysHidden) {
    using Spoil = std::function<void(testsupport::LoopbackHttpServer&)>;
    auto picture = [](int status, std::string body) -> Spoil {
        return [=](testsupport::LoopbackHttpServer& s) {
            s.route("/poster1.png", {status, body, "image/png"});
        };
    };
    // The last picture is one pixel too wide but only two high, so it breaks the limit on a side
    // while staying tiny in area.
    const std::pair<const char*, Spoil> cases[] = {
        {"not found", picture(404, "")},
        {"not a picture", picture(200, "<html>")},
        {"refused", [](auto& s) { s.refuse("/poster1.png"); }},
        {"larger than any poster", picture(200, pngBytes(promo::kMaxPictureSide + 1, 2, kFresh))},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        resetGlobals();
        recordingHost().connected = true;
        serveFeed();
        spoil(server);
        // The server's count runs on through the cases, so each one checks for exactly one request
        // more than before.
        const int asked = posterHits(1);

        RingAlert* layer = open(201);
        ASSERT_TRUE(settle());
        runFor(1);

        EXPECT_EQ(posterHits(1), asked + 1);
        // Unlike a failed feed, a failed picture ends nothing: the layer stays, RingIndex keeps 0
        // and AlertIndex keeps 201.
        EXPECT_TRUE(inScene(layer)) << "the title screen does not wait for a poster";
        EXPECT_FALSE(layer->poster->isVisible());
        EXPECT_EQ(layer->dimmer, nullptr);
        EXPECT_EQ(RingIndex, 0);
        EXPECT_EQ(AlertIndex, 201);
        EXPECT_EQ(isWebPosterLoaded, 3);
        EXPECT_FALSE(Files::get().exists(writablePath() + "webPoster1.png"));
        EXPECT_FALSE(settings().getBool(keys::isWebPosterLoadedInCache(1)));
        EXPECT_EQ(settings().getInt(keys::getPosterTurnIndex), 1);
        tap(layer->poster->position());
        EXPECT_EQ(recordingHost().count("showMoreApps"), 0) << "a hidden poster is no link";
        // Nothing closes this layer by itself, so it is taken out before the next case opens
        // another.
        layer->removeFromParent();
        frames(1);
        HttpClient::get().shutdown();
    }
}

TEST_F(PosterTest, WithoutAConnectionNothingIsBuiltOrAnswered) {
    serveFeed();
    recordingHost().connected = false;
    RingAlert* layer = open(201);
    frames(10);

    // The layer is added but stays childless, and RingIndex stays 0, so no result is reported
    // either.
    EXPECT_EQ(layer->poster, nullptr);
    EXPECT_TRUE(layer->children().empty());
    EXPECT_TRUE(inScene(layer));
    EXPECT_EQ(RingIndex, 0);
    EXPECT_EQ(server.hits(kFeed), 0);
}

TEST_F(PosterTest, LeavingTheTitleScreenFirstMakesTheAnswersActOnNothing) {
    serveFeed();
    RingAlert* layer = open(201);
    // Changed while the feed request is out and before a frame can deliver the answer; the answer
    // then must not lead to a request for the picture.
    isSplash = false;
    ASSERT_TRUE(settle());
    EXPECT_FALSE(layer->poster->isVisible());
    EXPECT_EQ(posterHits(1), 0);

    // The title screen's play button removes the poster while its picture is on the way.
    isSplash = true;
    server.stall("/poster1.png");
    HttpClient::get().setTotalTimeout(0.3);
    RingAlert* second = open(201);
    // Removing the layer any earlier would test the feed's answer again. The stalled picture is
    // certain to be under way here, and the 0.3 s timeout later lets settle() finish.
    ASSERT_TRUE(pumpUntil([&] { return server.hits("/poster1.png") == 1; }));
    second->removeFromParent();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(Files::get().exists(writablePath() + "webPoster1.png"));
    EXPECT_EQ(RingIndex, 0);
}

TEST_F(PosterTest, LandscapeLaysThePosterOutAgainstTheLandscapeDesign) {
    serveFeed();
    deviceOrientation = 1;
    useSize(1536, 1024);
    RingAlert* layer = open(201);
    ASSERT_TRUE(pumpUntil([&] { return layer->poster->isVisible(); }));
    runFor(1);

    // The landscape design is 1024 by 768, so a height of 1024 gives 4/3: the centre 384 moves to
    // 512, and the saved picture is 940 by 700 times 4/3, cut to 1253 by 933.
    const float scaleY = 1024.0f / 768;
    EXPECT_EQ(webPosterURL, posterUrl(1) + "?wide");
    EXPECT_EQ(layer->poster->contentSize(), Size(940, 700));
    EXPECT_FLOAT_EQ(layer->poster->position().x, 768);
    EXPECT_NEAR(layer->poster->position().y, 384 * scaleY, 0.5);
    EXPECT_FLOAT_EQ(layer->poster->scale(), scaleY);
    EXPECT_EQ(layer->closeButton->position(), Vec2(885, 655));
    Image saved = Image::fromFile(writablePath() + "webPoster1.png");
    EXPECT_EQ(saved.width(), 1253);
    EXPECT_EQ(saved.height(), 933);
}

} // namespace
