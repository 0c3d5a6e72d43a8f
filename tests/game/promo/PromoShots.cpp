// Screenshots of the two promotion pop-ups over a plain screen, fed by the loopback server.
// Written only when DK_SHOTS names a folder: DK_SHOTS=/tmp/shots ctest -R PromoShots

#include "engine/core/Layer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "engine/storage/Files.h"
#include "game/app/Globals.h"
#include "game/promo/RingAlert.h"
#include "game/promo/RingAlert_MoreGame.h"
#include "tests/game/promo/PromoTest.h"
#include "tests/support/Shots.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Icons and names are matched by index: entry i of the list uses kIcons[i] and kNames[i], so both
// arrays must keep the same length and order.
const char* const kIcons[16] = {
    "demo_donut.png",       "BT_Home.png",  "play.png",       "BT_facebook.png", "BT_Level_Next.png",
    "demo_star.png",        "BT_Sound.png", "BT_twitter.png", "BT_Replay.png",   "BT_youtube.png",
    "BT_Menu.png",          "BT_info.png",  "BT_Save.png",    "BT_Share.png",    "web_new_game_icon.png",
    "BT_Level_MoreApps.png"};
const char* const kNames[16] = {"Donut Dash",   "Cupcake Party", "Pizza Chef",      "Ice Cream Truck",
                                "Cookie Maker", "Burger Shop",   "Candy Factory",   "Pancake Stack",
                                "Juice Bar",    "Cake Designer", "Sushi Roll",      "Taco Fiesta",
                                "Waffle Fun",   "Lollipop Land", "Milkshake Mania", "Bakery Story"};

// A screen to shoot. Orientation is 2 for upright and 1 for wide, and it must agree with width and
// height because the game reads it from a global of its own.
struct Shape {
    const char* name;
    int orientation;
    float width, height;
};
const Shape kShapes[] = {{"768x1024", 2, 768, 1024}, {"1536x1024", 1, 1536, 1024}};

class PromoShots : public promotest::PromoTest {
protected:
    void SetUp() override {
        PromoTest::SetUp();
        // An empty folder means that no shots are wanted. Skipping in SetUp keeps the test body
        // from running, so nothing is drawn or written.
        folder_ = testsupport::shotsFolder();
        if (folder_.empty())
            GTEST_SKIP() << "set DK_SHOTS to a folder to write the screenshots";
        // Added once here, since shoot() joins folder and file name without a separator.
        folder_ += "/";
    }

    // A plain screen under the pop-up: a flat colour with a caption.
    void plainScreen(const char* caption) {
        const Size size = Director::get().visibleSize();
        // The negative orders keep background and caption beneath anything a test adds, with the
        // caption one above the colour.
        screenScene->addChild(LayerColor::create({120, 180, 210}, 255, size), -10);
        auto label = Label::create(caption, "Arial_Rounded_MT_Bold.ttf", 40);
        label->setPosition(size.width / 2, size.height - 60);
        screenScene->addChild(label, -9);
    }

    // A picture that cannot be read gives an empty string, which the server would then send as an
    // empty body.
    static std::string fileBytes(const std::string& name) {
        auto bytes = Files::get().readBytes(name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    // A poster as the service might send one, drawn from the game's own pictures.
    static std::string posterBytes(int width, int height) {
        auto poster = Node::create();
        auto bg = Sprite::create("main_bg.png");
        bg->setPosition(width / 2.0f, height / 2.0f);
        // Width and height are scaled separately so that the background fills the poster exactly,
        // even if that distorts it. The other pieces are placed by fractions of the size and
        // therefore suit both the wide and the upright poster.
        bg->setScale(width / bg->contentSize().width, height / bg->contentSize().height);
        poster->addChild(bg);
        auto donut = Sprite::create("main_table_donut.png");
        donut->setPosition(width / 2.0f, height * 0.42f);
        donut->setScale(1.6f);
        poster->addChild(donut);
        auto title = Label::create("DONUT PARTY", "Arial_Rounded_MT_Bold.ttf", 72);
        title->setTextColor({200, 30, 100});
        title->setPosition(width / 2.0f, height * 0.82f);
        poster->addChild(title);
        auto line = Label::create("Out now - tap to play!", "Arial_Rounded_MT_Bold.ttf", 36);
        line->setTextColor({90, 40, 20});
        line->setPosition(width / 2.0f, height * 0.12f);
        poster->addChild(line);

        // Without a render target there is no poster, and the empty result goes to the caller.
        auto target = RenderTarget::create(width, height);
        if (!target)
            return {};
        // The target is made opaque white first, so no transparent pixels remain where the
        // pictures leave gaps. The nodes are drawn between begin and end, and the pixels are read
        // back only after that.
        target->clear({1, 1, 1, 1});
        target->begin();
        target->visit(*poster);
        target->end();
        auto png = target->readPixels().encode(ImageFormat::Png);
        return {png.begin(), png.end()};
    }

    // A connected game on a plain test screen of this shape.
    void startOver(const Shape& shape) {
        // The order matters: the reset comes first because orientation is one of the things set
        // afterwards, and the size is set before plainScreen(), which measures the visible area.
        // Removing the children also drops what the previous shape left behind.
        resetGlobals();
        recordingHost().connected = true;
        deviceOrientation = shape.orientation;
        useSize(shape.width, shape.height);
        screenScene->removeAllChildren();
        plainScreen("Test screen");
    }

    // Turns drawing on and leaves it on. Callers switch it off again so that the waiting between
    // two shots is not drawn. A failed save ends only this helper, not the test that called it.
    void shoot(const std::string& name) {
        enableDrawing();
        frames(1);
        drawOneFrame();
        ASSERT_TRUE(saveScreenshot(folder_ + name)) << name;
    }

    // Empty while no shots are wanted, otherwise the target folder with a slash at its end.
    std::string folder_;
};

TEST_F(PromoShots, MoreGamesList) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        startOver(shape);

        std::string doc = R"({"moregame":[)";
        // Every icon gets a path of its own on the server, and its full address goes into the
        // list. A comma is put before each entry except the first; the closing brackets follow
        // when the document is routed.
        for (int i = 0; i < 16; ++i) {
            std::string path = "/shot-icon" + std::to_string(i) + ".png";
            server.route(path, {200, fileBytes(kIcons[i]), "image/png"});
            doc += (i ? "," : "") + std::string(R"({"icon":")") + url(path) +
                   R"(","ituneslink":"market://details?id=game)" + std::to_string(i) + R"(","appname":")" +
                   kNames[i] + R"("})";
        }
        server.route(promo::kGameListPath, {200, doc + "]}", "application/json"});

        // Set before the pop-up is created, after the server has its answers ready, so the first
        // request already finds the list.
        AlertIndex_MoreGame = 200;
        screenScene->addChild(RingAlert_MoreGame::create(), 101, 1001);
        // The list and its icons arrive over a real connection, so the test waits for the traffic
        // to end. Checking the loaded flag afterwards prevents a shot with icons still missing.
        ASSERT_TRUE(settle());
        ASSERT_EQ(isLoadedAllImageFromServer, 1);
        runFor(1);
        shoot(std::string("moregames-") + shape.name + ".png");
        Director::get().setDrawingEnabled(false);

        // Dragged up to its far end, to show the last boxes as well.
        const Vec2 middle{shape.width / 2, shape.height * 0.4f};
        press(middle);
        moveTo(middle + Vec2(0, shape.height * 0.8f), 12);
        release();
        // Gives the list time to come to rest after the release, so that the shot is not taken in
        // motion.
        runFor(3);
        shoot(std::string("moregames-") + shape.name + "-end.png");
        Director::get().setDrawingEnabled(false);
    }
}

TEST_F(PromoShots, ConnectingLayer) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        startOver(shape);
        // The server holds back its answer to the list request, so the connecting layer stays up
        // long enough to be photographed.
        server.stall(promo::kGameListPath);

        AlertIndex_MoreGame = 200;
        screenScene->addChild(RingAlert_MoreGame::create(), 101, 1001);
        runFor(0.4);
        shoot(std::string("connecting-") + shape.name + ".png");
        Director::get().setDrawingEnabled(false);
        // The pop-up goes before the client is shut down. The shutdown ends the request that is
        // still waiting, so that the next shape begins without it.
        screenScene->removeAllChildren();
        HttpClient::get().shutdown();
    }
}

TEST_F(PromoShots, WebPoster) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        startOver(shape);

        const bool wide = shape.orientation == 1;
        // The poster is made in the shape of the screen: 940 x 700 when wide, 700 x 940 when
        // upright.
        server.route("/shot-poster.png", {200, posterBytes(wide ? 940 : 700, wide ? 700 : 940), "image/png"});
        // One address fills both the landscape and the portrait field, so the same picture is
        // shown whichever of them the orientation selects.
        std::string picture = url("/shot-poster.png");
        server.route(promo::kPosterPath,
                     {200,
                      R"({"banner1":[{"bannerlandscape":")" + picture + R"(","bannerportrait":")" + picture +
                          R"(","ituneslink":"market://details?id=party"}]})",
                      "application/json"});

        AlertIndex = 201;
        auto* layer = screenScene->addChild(RingAlert::create(), 102, 102);
        // Waits for the poster to become visible and not for a fixed time, since two answers must
        // arrive first: the feed, then the picture it names.
        ASSERT_TRUE(pumpUntil([&] { return layer->poster && layer->poster->isVisible(); }));
        // Lets the appearance of the poster play out before the shot.
        runFor(1.2);
        shoot(std::string("webposter-") + shape.name + ".png");
        Director::get().setDrawingEnabled(false);
        layer->removeFromParent();
    }
}

} // namespace
