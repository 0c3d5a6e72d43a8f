/*
 * Follows the game list from opening to closing: it asks for the list feed behind a connecting
 * layer, builds a panel of 16 boxes, then fetches the icons in a chain where each delivered icon
 * leads to the next request. The member nextIcon tells how far the chain came. Names, icon
 * addresses and textures land in globals that outlive the layer, and isLoadedAllImageFromServer at
 * 1 lets a later opening use them without the network. Leaving the title screen, seen in isSplash,
 * stops the chain early. RingIndex 20 with AlertIndex_MoreGame 0 marks an attempt that has
 * reported its end.
 */
#include "game/promo/RingAlert_MoreGame.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ScrollView.h"
#include "game/app/Globals.h"
#include "tests/game/promo/PromoTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace engine;
using promotest::commonFeedFaults;
using promotest::FeedFault;
using promotest::pngBytes;

namespace {

const std::string kFeed = promo::kGameListPath;

std::string iconPath(int i) {
    return "/icon" + std::to_string(i) + ".png";
}

// Each test gets the server and the connected host from the base fixture and opens the list
// itself, since routes, globals and orientation have to be set before the layer is built.
class MoreGameTest : public promotest::PromoTest {
protected:
    // A game list of `entries` games whose icons the server has too.
    void serveList(int entries) {
        // Entry i gets its own icon path, link and name, so a mix-up between boxes shows. The red
        // part of the icon is i * 15, which is 225 for the last of 16 entries and fits a byte up
        // to i = 17.
        std::string doc = R"({"moregame":[)";
        for (int i = 0; i < entries; ++i) {
            doc += (i ? "," : "") + std::string(R"({"icon":")") + url(iconPath(i)) +
                   R"(","ituneslink":"market://details?id=game)" + std::to_string(i) +
                   R"(","appname":"Game )" + std::to_string(i) + R"("})";
            server.route(iconPath(i), {200, pngBytes(8, 8, {uint8_t(i * 15), 80, 200, 255}), "image/png"});
        }
        server.route(kFeed, {200, doc + "]}", "application/json"});
    }

    RingAlert_MoreGame* open() {
        // Set before create(), which takes no argument; the tests expect 0 here once the list has
        // reported its end.
        AlertIndex_MoreGame = 200;
        return screenScene->addChild(RingAlert_MoreGame::create(), RingAlert_MoreGame::kZOrder,
                                     RingAlert_MoreGame::kTag);
    }

    // Looks the layer up by address only, so a list that has already closed can still be asked
    // about.
    bool inScene(const Node* layer) const {
        const auto& kids = screenScene->children();
        return std::any_of(kids.begin(), kids.end(), [&](const auto& c) { return c.get() == layer; });
    }

    // Boxes without a downloaded icon are recognised by comparing texture pointers with this one,
    // which relies on the cache giving the same texture for the same name.
    static std::shared_ptr<Texture> defaultIcon() { return TextureCache::get().addImage("web_icon.png"); }

    // Where box i is on the screen.
    static Vec2 centre(const Node* node) {
        Size s = node->contentSize();
        return node->convertToWorldSpace({s.width / 2, s.height / 2});
    }
};

TEST_F(MoreGameTest, TheTitleScreensUnseenListFetchesEveryIconInTurn) {
    serveList(16);
    isSplash = true;
    RingAlert_MoreGame* list = open();
    // As the title screen parks it.
    list->setPosition(50000, 6000);
    list->setScale(0);
    // While the feed is out there is only the connecting layer; the panel is built after the
    // answer, when the number and content of the entries are known.
    ASSERT_NE(list->connectingLayer, nullptr);
    EXPECT_EQ(list->panel, nullptr);

    // One wait covers all 17 requests, the feed and 16 icons, because an icon's callback sends the
    // next request before the count of pending ones can fall to zero.
    ASSERT_TRUE(settle());

    EXPECT_EQ(isLoadedAllImageFromServer, 1);
    EXPECT_EQ(RingIndex, 0) << "the unseen list never hands a result to the title screen";
    EXPECT_EQ(AlertIndex_MoreGame, 200);
    // One past the last icon: 16 means that icons 0 to 15 were all taken.
    EXPECT_EQ(list->nextIcon, 16);
    ASSERT_EQ(list->boxes.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(server.hits(iconPath(i)), 1);
        ASSERT_NE(webTexture[i], nullptr);
        EXPECT_EQ(list->icons[i]->texture(), webTexture[i]);
        EXPECT_EQ(list->icons[i]->contentSize(), defaultIcon()->size())
            << "a download keeps the icon's place";
        EXPECT_EQ(list->labels[i]->string(), "Game " + std::to_string(i));
        EXPECT_EQ(list->boxes[i]->tag(), i);
    }
    EXPECT_EQ(server.hits(kFeed), 1);
    EXPECT_EQ(list->connectingLayer, nullptr);
    EXPECT_TRUE(list->panel->isVisible());
    EXPECT_TRUE(list->dimmer->isVisible());
    EXPECT_TRUE(logged("Http Test, dump data: "));
    EXPECT_TRUE(logged("Path= " + writablePath() + "moregame.json"));
    EXPECT_TRUE(logged("URL Value icon is15: " + url(iconPath(15))));
    EXPECT_TRUE(logged("URL Value ituneslink is3: market://details?id=game3"));
    EXPECT_TRUE(logged("URL Value appname is0: Game 0"));
    EXPECT_TRUE(logged(url(iconPath(7))));
    // The feed is also kept as a file; its first 12 characters are the opening brace, the quoted
    // key and the colon.
    EXPECT_EQ(promo::readFeedFile("moregame.json").substr(0, 12), R"({"moregame":)");
}

TEST_F(MoreGameTest, PortraitAndLandscapeLayouts) {
    struct Case {
        int orientation;
        float width, height;
        const char* panelPicture;
        Vec2 panelAt;
        float viewHeight;
        Vec2 box0, box1, box15;
        Vec2 closeAt;
    };
    // Landscape lays out against 1024 x 768, so 1536 x 1024 gives 1.5 across and 4/3 up.
    const Case cases[] = {
        {2,
         768,
         1024,
         "web_moregameAlert1.png",
         {384, 512},
         920,
         {192, 964},
         {560, 964},
         {560, 68},
         {704, 987}},
        {1,
         1536,
         1024,
         "web_moregameAlert.png",
         {768, 512},
         435,
         {210, 956},
         {621, 956},
         {621, 60},
         {788, 636}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panelPicture);
        deviceOrientation = c.orientation;
        useSize(c.width, c.height);
        // Makes open() build the panel at once, so the layout can be checked with no feed served.
        isLoadedAllImageFromServer = 1;
        RingAlert_MoreGame* list = open();
        ASSERT_NE(list->panel, nullptr);
        EXPECT_EQ(list->panel->texture(), TextureCache::get().addImage(c.panelPicture));
        EXPECT_FLOAT_EQ(list->panel->position().x, c.panelAt.x);
        EXPECT_FLOAT_EQ(list->panel->position().y, c.panelAt.y);
        EXPECT_FLOAT_EQ(list->scroller->contentSize().height, c.viewHeight);
        // Eight rows of 128 make 1024, more than either view height, so the list scrolls in both
        // orientations.
        EXPECT_FLOAT_EQ(list->scroller->innerContainerSize().height, 8 * 128);
        EXPECT_EQ(list->scroller->position(), Vec2(0, 18));
        EXPECT_EQ(list->boxes[0]->position(), c.box0);
        EXPECT_EQ(list->boxes[1]->position(), c.box1);
        EXPECT_EQ(list->boxes[15]->position(), c.box15);
        EXPECT_EQ(list->closeButton->position(), c.closeAt);
        EXPECT_EQ(list->icons[3]->position(), Vec2(59, 59.5f));
        EXPECT_EQ(list->labels[3]->position(), Vec2(120, 90));
        EXPECT_EQ(list->labels[3]->fontSize(), 18);
        EXPECT_EQ(list->labels[3]->anchorPoint(), Vec2(0, 0.5f));
        EXPECT_FALSE(list->header->isTouchEnabled());
        // Grows past its size and settles.
        EXPECT_FLOAT_EQ(list->panel->scale(), 0);
        // The panel grows from 0 to 1.1 times its final scale in 0.5 s and settles in another 0.2
        // s, so 0.7 s after opening it has its real size.
        runFor(0.5);
        EXPECT_NEAR(list->panel->scale(), 1.1f * list->scaleMin, 1e-3);
        runFor(0.2);
        EXPECT_NEAR(list->panel->scale(), list->scaleMin, 1e-4);
        // The dimmer is a scaled picture, so its drawn size is the content size times the scale;
        // it has to reach the screen's edges in both directions.
        EXPECT_GE(list->dimmer->contentSize().width * list->dimmer->scaleX(), c.width);
        EXPECT_GE(list->dimmer->contentSize().height * list->dimmer->scaleY(), c.height);
        EXPECT_EQ(list->dimmer->position(), Vec2(c.width / 2, c.height / 2));
        list->removeFromParent();
        frames(1);
    }
}

// A name keeps to its box: between the stars and the get button below and the box's top edge,
// from its place to the box's right end. A long name wraps and ends in an ellipsis on its
// second line; a word without spaces breaks; the box's pixels around the name stay as they are.
TEST_F(MoreGameTest, LongNamesAndUnbrokenWordsStayInsideTheirBox) {
    deviceOrientation = 2;
    isLoadedAllImageFromServer = 1;
    // Box-local: above the stars and the get button, below the box's top edge.
    constexpr float kNameLeft = 120, kNameBottom = 56, kNameTop = 116;
    const std::string names[] = {
        "Rainbow Birthday Cake Maker Deluxe Super Edition For Kids And Grown Ups Too",
        "Supercalifragilisticexpialidociousdonutmakerextraordinaire",
    };
    // With the list marked as loaded, the labels are filled from these globals, so the names need
    // no feed.
    for (size_t i = 0; i < std::size(names); ++i)
        webStrName[i] = names[i];
    RingAlert_MoreGame* list = open();
    runFor(1);
    // The names' boxes on the screen, as (x0, y0, x1, y1) from the top-left corner.
    std::vector<std::array<int, 4>> boxes;
    const float height = Director::get().visibleSize().height;
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(list->labels[i]->lineCount(), 2) << names[i];
        const Node* box = list->boxes[i];
        const Vec2 low = box->convertToWorldSpace({kNameLeft, kNameBottom});
        const Vec2 high = box->convertToWorldSpace({box->contentSize().width, kNameTop});
        // Node coordinates run upwards and picture rows downwards, so the upper edge becomes
        // height - high.y. The casts cut fractions off; adding 1 to the right and lower edges
        // makes them exclusive bounds that still cover a pixel touched in part, as with 500.4,
        // where 501 keeps column 500 inside.
        boxes.push_back({static_cast<int>(low.x), static_cast<int>(height - high.y),
                         static_cast<int>(high.x) + 1, static_cast<int>(height - low.y) + 1});
    }
    // This list served only for measuring; left in the scene it would be drawn into both pictures.
    list->removeFromParent();
    frames(1);

    // The settled list with and without the names, one frame drawn of each.
    auto shoot = [&](bool named) {
        for (size_t i = 0; i < std::size(names); ++i)
            webStrName[i] = named ? names[i] : "";
        RingAlert_MoreGame* shown = open();
        // The boxes were measured after a second, with the panel at rest. Stopping the opening
        // motion and setting the final scale puts both pictures into that same geometry without
        // running the animation.
        shown->panel->stopAllActions();
        shown->panel->setScale(shown->scaleMin);
        drawOneFrame();
        Image shot = screen();
        shown->removeFromParent();
        return shot;
    };
    const Image bare = shoot(false);
    const Image named = shoot(true);
    // Counts pixels that differ between the two pictures, split by whether they fall inside a
    // name's box. The lower bound on the inside count matters: without it, names that are not
    // drawn at all would pass the check for none outside.
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x) {
            if (bare.pixel(x, y) == named.pixel(x, y))
                continue;
            const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) {
                return x >= b[0] && x < b[2] && y >= b[1] && y < b[3];
            });
            ++(inside ? changedInside : changedOutside);
        }
    EXPECT_GT(changedInside, 200) << "the names are drawn";
    EXPECT_EQ(changedOutside, 0);
}

TEST_F(MoreGameTest, ASecondOpeningShowsTheWholeListAtOnceWithoutARequest) {
    serveList(16);
    RingAlert_MoreGame* first = open();
    ASSERT_TRUE(settle());
    ASSERT_EQ(isLoadedAllImageFromServer, 1);
    // The first layer is gone before the second opens, so whatever the second shows must come from
    // the globals and not from the old nodes.
    first->removeFromParent();
    frames(1);

    RingAlert_MoreGame* list = open();
    frames(2);

    // Still the counts from the first opening: one request for the feed and one for the icon.
    EXPECT_EQ(server.hits(kFeed), 1);
    EXPECT_EQ(server.hits(iconPath(0)), 1);
    EXPECT_EQ(engine::HttpClient::get().pending(), 0u);
    EXPECT_EQ(list->connectingLayer, nullptr);
    EXPECT_TRUE(list->panel->isVisible());
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(list->icons[i]->texture(), webTexture[i]) << i;
        EXPECT_EQ(list->labels[i]->string(), "Game " + std::to_string(i)) << i;
    }
}

TEST_F(MoreGameTest, AwayFromTheTitleScreenOnlyTheFirstIconIsTaken) {
    serveList(16);
    // Set before opening, so the whole attempt runs away from the title screen.
    isSplash = false;
    RingAlert_MoreGame* list = open();

    ASSERT_TRUE(settle());

    EXPECT_EQ(RingIndex, 20);
    EXPECT_EQ(AlertIndex_MoreGame, 0);
    // The chain stops one step late: icon 0 is taken and icon 1 is requested, but its answer is
    // dropped, so icon 2 is never asked for and the list does not count as loaded.
    EXPECT_EQ(list->nextIcon, 1);
    EXPECT_EQ(list->icons[0]->texture(), webTexture[0]);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(list->icons[i]->texture(), defaultIcon()) << i;
    EXPECT_EQ(webTexture[1], nullptr) << "the second answer is ignored";
    EXPECT_EQ(server.hits(iconPath(2)), 0);
    EXPECT_EQ(isLoadedAllImageFromServer, 0);
    EXPECT_TRUE(list->panel->isVisible());
    EXPECT_TRUE(inScene(list)) << "the list stays open for the player";
}

TEST_F(MoreGameTest, WithoutAConnectionAMessageBoxAndTheListCloses) {
    serveList(16);
    recordingHost().connected = false;
    RingAlert_MoreGame* list = open();
    frames(2);

    // A list without a connection tells the player and closes, and its result is reported although
    // the feed was never requested.
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].message, "Please check your internet connection and try again");
    EXPECT_EQ(messageBoxes()[0].title, "No connection to store");
    EXPECT_EQ(RingIndex, 20);
    EXPECT_EQ(AlertIndex_MoreGame, 0);
    EXPECT_EQ(isWebPosterLoaded, 2);
    EXPECT_FALSE(inScene(list));
    EXPECT_EQ(server.hits(kFeed), 0);
}

TEST_F(MoreGameTest, AFeedThatFailsOrIsNoListEndsTheAttempt) {
    // A failed transfer leaves the layer, empty; a body that is no list ends it.
    auto reply = [](std::string body) {
        return [=](testsupport::LoopbackHttpServer& s) { s.route(kFeed, {200, body, "application/json"}); };
    };
    std::vector<FeedFault> cases = commonFeedFaults(kFeed, R"({"moregame":[)");
    // Added to the shared faults are bodies that parse as JSON but are no usable list. In the last
    // one the icon and the link are good strings and only the name has the wrong type.
    cases.insert(cases.end(),
                 {
                     {"two bytes", reply("{}"), false},
                     {"an array", reply("[1,2,3]"), false},
                     {"no list", reply(R"({"games":[]})"), false},
                     {"an empty list", reply(R"({"moregame":[]})"), false},
                     {"a name that is a number",
                      reply(R"({"moregame":[{"icon":"a","ituneslink":"b","appname":7}]})"), false},
                 });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // RingIndex has to leave 20 between cases, or the wait below would end at once on the
        // result of the case before.
        resetGlobals();
        recordingHost().connected = true;
        HttpClient::get().setTotalTimeout(0.3);
        HttpClient::get().setMaxBodyBytes(64 * 1024);
        c.spoil(server);
        const size_t mark = logLines().size();

        RingAlert_MoreGame* list = open();
        ASSERT_TRUE(pumpUntil([&] { return RingIndex == 20; }));
        frames(2);

        EXPECT_EQ(AlertIndex_MoreGame, 0);
        EXPECT_EQ(isWebPosterLoaded, 2);
        // Holds for the entry with the numeric name too: its icon address is a good string, yet
        // nothing of a refused entry may be stored.
        EXPECT_EQ(webStrIconURL[0], "");
        EXPECT_EQ(loggedSince(mark, "onHttpRequestCompleted - Response failed"), c.transferFailed);
        if (c.transferFailed) {
            EXPECT_TRUE(loggedSince(mark, "onHttpRequestCompleted - Response code: "));
            EXPECT_TRUE(loggedSince(mark, "onHttpRequestCompleted - Error buffer: "));
            EXPECT_TRUE(inScene(list));
            EXPECT_EQ(list->connectingLayer, nullptr);
            EXPECT_TRUE(list->children().empty());
            // After a failed transfer the empty layer stays in the scene, so the test removes it;
            // after a bad body the list has removed itself.
            list->removeFromParent();
        } else {
            EXPECT_FALSE(inScene(list));
        }
        frames(1);
        HttpClient::get().shutdown();
    }
}

TEST_F(MoreGameTest, AnIconThatFailsStopsTheChainThere) {
    // The number failing is the first icon that cannot be taken. Icons before it are kept, and it
    // and those after it show the default picture.
    struct Case {
        const char* name;
        int failing;
        std::function<void(testsupport::LoopbackHttpServer&, const std::string&)> spoil;
    };
    const Case cases[] = {
        {"the first icon not found", 0,
         [](auto& s, auto& p) {
             s.route(p, {404, "gone", "text/plain"});
         }},
        {"an icon that is not a picture", 5,
         [](auto& s, auto& p) {
             s.route(p, {200, "GIF89a?", "image/png"});
         }},
        // 1200 x 1200 is 5.76 MB decoded: five fit the list's 32 MiB, the sixth does not.
        {"icons past the list's picture budget", 5,
         [](auto& s, auto&) {
             // The budget is a sum over the list, so every icon is made large, not just the
             // failing one: five take 28.8 MB and six would take 34.56 MB, against 33.55 MB in 32
             // MiB.
             const auto big = pngBytes(1200, 1200, {200, 80, 40, 255});
             for (int i = 0; i < 16; ++i)
                 s.route(iconPath(i), {200, big, "image/png"});
         }},
        {"a picture cut short", 9, [](auto& s, auto& p) { s.truncate(p, "\x89PNG", 900); }},
        {"the last icon refused", 15, [](auto& s, auto& p) { s.refuse(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetGlobals();
        serveList(16);
        // Follows serveList(), which routes good icons at the same paths and would otherwise
        // replace the fault.
        c.spoil(server, iconPath(c.failing));

        RingAlert_MoreGame* list = open();
        ASSERT_TRUE(settle());

        EXPECT_EQ(list->nextIcon, c.failing);
        for (int i = 0; i < 16; ++i) {
            // With failing at 5, icons 0 to 4 must show their own textures and icons 5 to 15 the
            // default one.
            auto expected = i < c.failing ? webTexture[i] : defaultIcon();
            EXPECT_EQ(list->icons[i]->texture(), expected) << i;
        }
        // After the last icon there is no next one whose requests could be counted.
        if (c.failing < 15) {
            EXPECT_EQ(server.hits(iconPath(c.failing + 1)), 0);
        }
        EXPECT_EQ(isLoadedAllImageFromServer, 0);
        EXPECT_TRUE(list->panel->isVisible()) << "the list shows with the icons it has";
        EXPECT_EQ(list->connectingLayer, nullptr);
        list->removeFromParent();
        frames(1);
        HttpClient::get().shutdown();
    }
}

TEST_F(MoreGameTest, AShortListKeepsTheOtherBoxesEmpty) {
    // Routes the icons; the feed it also serves is replaced below by one with the two long names.
    serveList(3);
    const std::string longName = "The Great Big Donut Shop Adventure Deluxe";
    // Two-byte letters, so that a cut could fall inside one.
    std::string hugeName = "x";
    for (int i = 0; i < 100000; ++i)
        hugeName += "\xC3\xA9";
    server.route(
        kFeed,
        {200,
         R"({"moregame":[)"
         R"({"icon":")" +
             url(iconPath(0)) + R"(","ituneslink":"market://details?id=game0","appname":")" + longName +
             R"("},)"
             R"({"icon":")" +
             url(iconPath(1)) + R"(","ituneslink":"market://details?id=game1","appname":")" + hugeName +
             R"("},)"
             R"({"icon":")" +
             url(iconPath(2)) + R"(","ituneslink":"market://details?id=game2","appname":"Game 2"}]})",
         "application/json"});
    RingAlert_MoreGame* list = open();
    ASSERT_TRUE(settle());
    // The panel needs 0.7 s to reach its size; the taps below are aimed at boxes that no longer
    // move.
    runFor(1);

    EXPECT_EQ(list->nextIcon, 3);
    // Complete means every icon the feed names, three here, and not all 16 boxes filled.
    EXPECT_EQ(isLoadedAllImageFromServer, 1) << "every icon the list has is in";
    EXPECT_EQ(server.hits(iconPath(3)), 0);
    EXPECT_EQ(list->labels[0]->string(), longName);
    EXPECT_GT(list->labels[0]->lineCount(), 1) << "a long name wraps inside its box";
    EXPECT_LE(list->labels[0]->position().x + list->labels[0]->contentSize().width,
              list->boxes[0]->contentSize().width);
    // The global keeps the name at full length; only the label gets the shortened one.
    EXPECT_EQ(webStrName[1], hugeName);
    EXPECT_EQ(list->labels[1]->string(), hugeName.substr(0, 127))
        << "a feed's name of any length shows as a short one, cut between letters";
    for (int i = 3; i < 16; ++i) {
        EXPECT_EQ(list->icons[i]->texture(), defaultIcon()) << i;
        EXPECT_EQ(list->labels[i]->string(), "") << i;
    }
    // Box 4 has no entry in the feed but is still a button, so it plays its sound and has no link
    // to open.
    tap(centre(list->boxes[4]));
    EXPECT_EQ(recordingHost().count("showMoreApps"), 0) << "an empty box opens nothing";
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 1) << "though it answers the tap";
    tap(centre(list->boxes[2]));
    EXPECT_EQ(recordingHost().lastArgs("showMoreApps"),
              std::vector<std::string>{"market://details?id=game2"});
}

TEST_F(MoreGameTest, ABoxOpensItsGameAndCloseHandsBackTheScreen) {
    serveList(16);
    RingAlert_MoreGame* list = open();
    ASSERT_TRUE(settle());
    runFor(1);

    tap(centre(list->boxes[1]));
    EXPECT_EQ(recordingHost().lastArgs("showMoreApps"),
              std::vector<std::string>{"market://details?id=game1"});
    EXPECT_TRUE(logged("Request to: market://details?id=game1"));
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 1);

    tap(centre(list->closeButton));
    // Closing holds the size for at least 0.2 s, then shrinks, and the layer is gone roughly 0.6 s
    // after the tap.
    runFor(0.2);
    EXPECT_FLOAT_EQ(list->panel->scale(), list->scaleMin) << "first it holds its size";
    tap(centre(list->closeButton));
    // Two sounds so far: one from the box and one from the first tap on the close button.
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 2) << "the second tap finds the close button off";
    runFor(0.2);
    EXPECT_GT(list->panel->scale(), 0);
    EXPECT_LT(list->panel->scale(), list->scaleMin);
    EXPECT_TRUE(inScene(list));
    runFor(0.2);
    frames(1);
    EXPECT_FALSE(inScene(list));
    EXPECT_EQ(RingIndex, 20);
    EXPECT_EQ(AlertIndex_MoreGame, 0);
    EXPECT_EQ(isWebPosterLoaded, 2);
}

TEST_F(MoreGameTest, TheMainLoopStepsOnWhileTheFeedStalls) {
    server.stall(kFeed);
    // The timeout is real time while runFor() steps game time, and the 60 frames of a game second
    // pass far faster than that, so the request is still open afterwards.
    HttpClient::get().setTotalTimeout(1);
    RingAlert_MoreGame* list = open();
    const unsigned long before = Director::get().frames();

    runFor(1);

    EXPECT_EQ(Director::get().frames() - before, 60u);
    EXPECT_EQ(HttpClient::get().pending(), 1u) << "still waiting on the server";
    ASSERT_NE(list->spinner, nullptr);
    // The remainder drops whole turns from the angle, and the margin of 1 degree takes up
    // rounding.
    EXPECT_NEAR(std::fmod(list->spinner->rotation(), 360.0f), 240, 1) << "the spinner turned for a second";

    ASSERT_TRUE(pumpUntil([&] { return list->connectingLayer == nullptr; }));
    EXPECT_TRUE(logged("onHttpRequestCompleted - Response failed"));
    EXPECT_EQ(RingIndex, 20);
}

TEST_F(MoreGameTest, AListRemovedMidTransferIsNotCalledBack) {
    serveList(16);
    // An empty list ends a live layer with RingIndex 20, so the 0 expected below shows that the
    // answer was not handed to the removed one.
    server.drip(kFeed, R"({"moregame":[]})", std::chrono::milliseconds(5));
    RingAlert_MoreGame* list = open();
    // No frame has run since opening, so no part of the answer can have been delivered yet.
    list->removeFromParent();

    ASSERT_TRUE(settle());

    EXPECT_EQ(RingIndex, 0);
    EXPECT_FALSE(logged("Http Test, dump data: "));
    EXPECT_EQ(promo::readFeedFile("moregame.json"), "");
}

} // namespace
