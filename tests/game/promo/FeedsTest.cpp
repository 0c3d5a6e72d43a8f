/*
 * Checks how promotion data becomes game state: documents are parsed into the global web tables or
 * a poster, downloaded bytes into textures, and feed bodies go to files and back. Malformed input
 * has to be refused as a whole, without leftovers in the tables. Pictures take two steps in a
 * fixed order: decodeDownload fills a DecodedPicture as the network's thread would, then
 * pictureFromResponse turns it into a texture. The tables are global, so they are reset before
 * each test and between most table cases, except where the effect of one list on the next is the
 * point.
 */
#include "game/promo/Feeds.h"
#include "engine/net/HttpResponse.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "game/app/Globals.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// Builds a well-formed list whose values carry their index, so a test can tell which entry landed
// where. With 0 entries it gives {"moregame":[]}, which is valid but empty.
std::string gameList(int entries) {
    std::string s = R"({"moregame":[)";
    for (int i = 0; i < entries; ++i) {
        if (i)
            s += ",";
        s += R"({"icon":"http://h/i)" + std::to_string(i) + R"(.png","ituneslink":"market://g)" +
             std::to_string(i) + R"(","appname":"Game )" + std::to_string(i) + R"("})";
    }
    return s + "]}";
}

// The base class is set up first, then the web tables are emptied, so no test sees entries left by
// the one before.
struct FeedsTest : testsupport::EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        resetGlobals();
    }
};

TEST_F(FeedsTest, GameListFillsTheTablesWithinTheirPlaces) {
    struct Case {
        const char* name;
        std::string document;
        int read;
    };
    // The return value is the number of entries stored, not the number in the document: of 150
    // entries the first 100 are kept and the rest are dropped without refusing the list.
    const Case cases[] = {
        {"a full page", gameList(16), 16},
        {"fewer than a page", gameList(3), 3},
        {"more than the tables hold", gameList(150), 100},
        {"an empty list", gameList(0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetGlobals();
        EXPECT_EQ(promo::loadGameList(c.document), c.read);
        if (c.read > 0) {
            EXPECT_EQ(webStrName[c.read - 1], "Game " + std::to_string(c.read - 1));
            EXPECT_EQ(webStrMoregameURL[0], "market://g0");
        }
        // The place after the last entry must be empty. When the table is full there is no such
        // place, and the condition keeps the index within the array.
        if (c.read < kWebEntries) {
            EXPECT_EQ(webStrIconURL[c.read], "");
        }
    }
    EXPECT_TRUE(logged("URL Value appname is2: Game 2"));
}

TEST_F(FeedsTest, AShorterListLeavesNothingOfTheLongerOneBefore) {
    ASSERT_EQ(promo::loadGameList(gameList(16)), 16);
    // Each call makes a separate texture object, so comparing pointers later shows whether a slot
    // kept its own icon.
    auto icon = [] { return std::make_shared<engine::Texture>(engine::Image(1, 1, {255, 0, 0, 255})); };
    webTexture[0] = icon();
    webTexture[1] = icon();
    webTexture[10] = icon();
    const auto kept = webTexture[0];

    // The second game's icon moved to another link.
    std::string list = gameList(3);
    // Only the link of entry 1 changes. That gives three situations at once: slot 0 keeps its
    // link, slot 1 gets a new one, and slot 10 is no longer in the list.
    const std::string oldIcon = "http://h/i1.png";
    list.replace(list.find(oldIcon), oldIcon.size(), "http://h/new1.png");
    ASSERT_EQ(promo::loadGameList(list), 3);

    EXPECT_EQ(webStrName[2], "Game 2");
    // Entries 3 to 15 come from the first list only. All three tables must be cleared there, or
    // old names would show beside missing links.
    for (int i = 3; i < 16; ++i) {
        EXPECT_EQ(webStrName[i], "") << i;
        EXPECT_EQ(webStrIconURL[i], "") << i;
        EXPECT_EQ(webStrMoregameURL[i], "") << i;
    }
    EXPECT_EQ(webTexture[0], kept) << "the same icon link keeps its icon until it comes again";
    EXPECT_EQ(webTexture[1], nullptr) << "a new icon link does not show the old game's icon";
    EXPECT_EQ(webTexture[10], nullptr);
}

TEST_F(FeedsTest, DocumentsOfTheWrongShapeStoreNothing) {
    // Nested far past any list: the parser must not take the stack with it.
    const std::string deep = std::string(1 << 20, '[') + std::string(1 << 20, ']');
    // Covers the failures level by level: text that does not parse, a wrong root, a wrong or
    // absent list, and wrong entries. In the list with two entries the first is good and the
    // second has a number as its icon, and still nothing of the first may be stored.
    const std::string documents[] = {
        "",
        deep,
        R"({"moregame":)" + deep + "}",
        "not json at all",
        "[1,2,3]",
        R"({"moregame":"list"})",
        R"({"other":[]})",
        R"({"moregame":[{"icon":"a","ituneslink":"b","appname":"c"},{"icon":1,"ituneslink":"b","appname":"c"}]})",
        R"({"moregame":[{"icon":"a","ituneslink":"b"}]})",
        R"({"moregame":[7]})",
    };
    for (const std::string& d : documents) {
        // The nested documents are over two million characters long, so only the first 80 go into
        // the failure message.
        SCOPED_TRACE(d.substr(0, 80));
        resetGlobals();
        EXPECT_EQ(promo::loadGameList(d), 0);
        EXPECT_EQ(webStrIconURL[0], "") << "a rejected document leaves no entry behind";
    }
}

TEST_F(FeedsTest, PosterTakesTheLastElementOfTheTurnForTheOrientation) {
    // Each banner stands for a turn. The first has two elements to show that the last one wins;
    // banner2 has a number in place of text, banner3 is empty and banner4 does not exist.
    const std::string doc = R"({
        "banner1":[{"bannerlandscape":"L1a","bannerportrait":"P1a","ituneslink":"g1a"},
                   {"bannerlandscape":"L1b","bannerportrait":"P1b","ituneslink":"g1b"}],
        "banner5":[{"bannerlandscape":"L5","bannerportrait":"P5","ituneslink":"g5"}],
        "banner2":[{"bannerlandscape":3}],
        "banner3":[]})";
    struct Case {
        int turn, orientation;
        const char* picture;
        const char* link;
    };
    // Orientation 1 takes the landscape picture and 2 the portrait one. Turn 9 lies outside 1 to 5
    // and is read as turn 1, hence P1b and g1b.
    const Case found[] = {
        {1, 1, "L1b", "g1b"}, {1, 2, "P1b", "g1b"}, {5, 2, "P5", "g5"}, {9, 2, "P1b", "g1b"}};
    for (const auto& c : found) {
        auto p = promo::readPoster(doc, c.turn, c.orientation);
        // Has to stop the test on failure, because the poster is dereferenced right after it.
        ASSERT_TRUE(p) << "turn " << c.turn;
        EXPECT_EQ(p->pictureUrl, c.picture);
        EXPECT_EQ(p->link, c.link);
    }
    for (int turn : {2, 3, 4})
        EXPECT_FALSE(promo::readPoster(doc, turn, 2)) << "turn " << turn;
    EXPECT_FALSE(promo::readPoster("[]", 1, 2));
    EXPECT_FALSE(promo::readPoster(R"({"banner1":)" + std::string(1 << 20, '{') + "}", 1, 2));
}

TEST_F(FeedsTest, PicturesAreTakenOnlyWhenTheyDecodeWithinTheirBound) {
    // Four bytes per pixel. The width is widened before multiplying, so the whole product is
    // computed as size_t and not as int.
    auto jpeg = [](int width, int height) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 200);
        return engine::Image(width, height, std::move(pixels)).encode(engine::ImageFormat::Jpeg);
    };
    auto png = [](int width, int height) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 90);
        return engine::Image(width, height, std::move(pixels)).encode(engine::ImageFormat::Png);
    };
    // Takes the bytes by value, so shortening them leaves the caller's picture as it was.
    auto cut = [](std::vector<uint8_t> bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    const int side = promo::kMaxPictureSide;
    struct Case {
        const char* name;
        long status;
        std::vector<uint8_t> body;
        bool taken;
    };
    // The bound is tested with pictures one pixel thick, which reach the limit on one side at
    // little cost in memory. Cutting at 33 bytes leaves just the 8-byte PNG signature and the
    // 25-byte header chunk: the size can be read, but there are no pixels.
    const Case cases[] = {
        {"a PNG", 200, png(8, 8), true},
        {"a JPEG", 200, jpeg(8, 8), true},
        {"a PNG as wide as the bound", 200, png(side, 1), true},
        {"a PNG wider than the bound", 200, png(side + 1, 1), false},
        {"a JPEG taller than the bound", 200, jpeg(1, side + 1), false},
        {"a PNG cut after its header", 200, cut(png(8, 8), 33), false},
        {"not a picture", 200, {'<', 'h', 't', 'm', 'l', '>'}, false},
        {"an empty body", 200, {}, false},
        {"a picture with an error status", 404, png(8, 8), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        engine::HttpResponse response;
        response.status = c.status;
        response.body = c.body;
        // Every case has its own link, so a picture taken in one case cannot answer for another.
        const std::string url = "http://h/picture" + std::to_string(i);
        // As the network's thread leaves it for the main thread.
        promo::DecodedPicture decoded;
        promo::decodeDownload(response, url, decoded);
        auto texture = promo::pictureFromResponse(response, decoded, url);
        EXPECT_EQ(texture != nullptr, c.taken);
    }
}

// What the network's thread does with a picture's answer: decoded within the limit of downloaded
// pictures (whatever its pop-up allows later), premultiplied, its body kept to decode again.
TEST_F(FeedsTest, DownloadsAreDecodedWithinTheDownloadLimit) {
    auto png = [](int width, int height) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 90);
        return engine::Image(width, height, std::move(pixels)).encode(engine::ImageFormat::Png);
    };
    // 2049 x 2048 in the header of an 8 x 8 picture, its checksum mended: only the size is wrong.
    auto claiming = png(8, 8);
    // A PNG header stores width at bytes 16 to 19 and height at 20 to 23, high byte first. Writing
    // the low two bytes gives 0x0801 = 2049 and 0x0800 = 2048; the upper bytes are already 0 in an
    // 8 x 8 picture.
    claiming[18] = 0x08, claiming[19] = 0x01, claiming[22] = 0x08, claiming[23] = 0x00;
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, and is
    // stored high byte first at 29 to 32. Without mending it the decoder could refuse the picture
    // for its checksum and never reach the size.
    const auto crc = static_cast<uint32_t>(::crc32(0, claiming.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        claiming[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    struct Case {
        const char* name;
        long status;
        std::vector<uint8_t> body;
        bool decoded;
        const char* error;
    } cases[] = {
        {"an icon", 200, png(8, 8), true, ""},
        {"a header claiming more than a download may take", 200, claiming, false, "bad size"},
        {"an error status", 404, png(8, 8), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::HttpResponse response;
        response.status = c.status;
        response.body = c.body;
        promo::DecodedPicture decoded;
        promo::decodeDownload(response, "http://h/icon", decoded);
        // The decoded image and the kept body go together: either both are there or neither is. A
        // refusal must not leave the encoded bytes to be decoded later.
        EXPECT_EQ(!decoded.image.empty(), c.decoded);
        EXPECT_EQ(decoded.encoded != nullptr, c.decoded);
        // The expected words need only occur somewhere in the message, so its full wording may
        // change.
        EXPECT_NE(decoded.error.find(c.error), std::string::npos) << decoded.error;
        if (c.decoded) {
            EXPECT_TRUE(decoded.image.premultiplied());
        }
    }
}

TEST_F(FeedsTest, TurnsStayWithinOneToFive) {
    // Values outside 1 to 5 fall back to 1 and do not wrap: 6 and -3 both give 1.
    const std::pair<int, int> turns[] = {{1, 1}, {5, 5}, {0, 1}, {6, 1}, {-3, 1}};
    for (auto [stored, turn] : turns)
        EXPECT_EQ(promo::posterTurn(stored), turn) << stored;
    EXPECT_EQ(promo::nextPosterTurn(4), 5);
    EXPECT_EQ(promo::nextPosterTurn(5), 1);
    // The file name applies the same rule, so a stored turn of 7 names the file of turn 1.
    EXPECT_EQ(promo::posterFileName(7), "webPoster1.png");
    EXPECT_EQ(promo::posterFileName(3), "webPoster3.png");
}

TEST_F(FeedsTest, FeedFilesAreWrittenAndReadBackFromTheWritableFolder) {
    std::string body = R"({"moregame":[]})";
    std::string path = promo::writeFeedFile({body.begin(), body.end()}, promo::kGameListFile);
    EXPECT_EQ(path, writablePath() + "moregame.json");
    EXPECT_TRUE(logged("Path= " + path));
    EXPECT_EQ(promo::readFeedFile(promo::kGameListFile), body);
    // The second write must replace the longer first body completely. What is read back is then
    // {}, which exists but is no usable feed.
    promo::writeFeedFile({'{', '}'}, promo::kGameListFile);
    EXPECT_FALSE(promo::isUsableFeed(promo::readFeedFile(promo::kGameListFile)));
    // A file that is not there reads as an empty string, so callers need no separate check for
    // existence.
    EXPECT_EQ(promo::readFeedFile("missing.json"), "");
}

} // namespace
