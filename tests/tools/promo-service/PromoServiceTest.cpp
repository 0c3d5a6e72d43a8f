/*
 * Tests an HTTP service in layers: request heads and answers as plain functions, then a real
 * server on loopback sockets, then the feeds and pictures with no socket between. Server tests
 * call start() first, which runs the server on its own thread, and TearDown ends that thread
 * through a pipe. The catalogue tests share one Catalogue for the suite, read its JSON feeds and
 * follow the links in them back into the same object.
 */
#include "tools/promo-service/Catalogue.h"
#include "tools/promo-service/HttpServer.h"
#include "tools/promo-service/Pictures.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace promoservice;

namespace {

// The pictures' text leaves font caches behind that a leak check would count.
class ReleaseFontCaches : public ::testing::Environment {
public:
    void TearDown() override { promoservice::releaseFontCaches(); }
};
// Registered by a static initialiser, so it is in place before the tests run. GoogleTest takes
// ownership of the environment and deletes it.
const auto* const releaseFontCaches = ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

// ---- Request heads ----

TEST(PromoServiceHead, RequestLinesAndTheirEnds) {
    struct Case {
        std::string received;
        HeadState state;
        std::string method, path;
    };
    // The query and fragment are cut off, so /feed?turn=2#top gives /feed. POST counts as complete
    // here because refusing a method is the server's part. The 17 KiB without a line end must be
    // bad and not incomplete, or a caller would go on collecting input.
    const Case cases[] = {
        {"GET /a HTTP/1.1\r\nHost: x\r\n\r\n", HeadState::Complete, "GET", "/a"},
        {"HEAD /pictures/icon01.png HTTP/1.0\r\n\r\n", HeadState::Complete, "HEAD", "/pictures/icon01.png"},
        {"GET /feed?turn=2#top HTTP/1.1\r\n\r\n", HeadState::Complete, "GET", "/feed"},
        {"POST /a HTTP/1.1\r\n\r\n", HeadState::Complete, "POST", "/a"},
        // Not all there yet.
        {"GET /a HTTP/1.1\r\nHost: x\r\n", HeadState::Incomplete, "", ""},
        {"GET /a HT", HeadState::Incomplete, "", ""},
        {"", HeadState::Incomplete, "", ""},
        // A bad line is bad as soon as it is in, whatever follows.
        {"garbage\r\n", HeadState::Bad, "", ""},
        {"GET a HTTP/1.1\r\n\r\n", HeadState::Bad, "", ""},
        {"GET /a b HTTP/1.1\r\n\r\n", HeadState::Bad, "", ""},
        {"GET /a FTP/1.0\r\n\r\n", HeadState::Bad, "", ""},
        {" /a HTTP/1.1\r\n\r\n", HeadState::Bad, "", ""},
        {"GET  HTTP/1.1\r\n\r\n", HeadState::Bad, "", ""},
        {std::string(17 * 1024, 'G'), HeadState::Bad, "", ""},
    };
    for (const Case& c : cases) {
        // The trace is cut short because one case is 17 KiB long.
        SCOPED_TRACE(c.received.substr(0, 40));
        // A fresh request for each case, so that the empty method and path expected for unfinished
        // and bad heads show that parseHead left them unset.
        Request request;
        EXPECT_EQ(parseHead(c.received, request), c.state);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, c.path);
    }
}

TEST(PromoServiceHead, HeadAnswersCarryTheLengthButNoBody) {
    const Response png{200, "image/png", "12345"};
    // The body 12345 has 5 bytes, and HEAD has to announce them although it sends none.
    EXPECT_EQ(serialise({"HEAD", "/p"}, png),
              "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: image/png\r\n"
              "Connection: close\r\n\r\n");
    EXPECT_TRUE(serialise({"GET", "/p"}, png).ends_with("\r\n\r\n12345"));
}

// ---- The server on the loopback ----

class PromoServiceServer : public ::testing::Test {
protected:
    void start(std::chrono::milliseconds idleLimit = std::chrono::seconds(10)) {
        // Port 0 asks the system for a free port, so runs side by side do not collide.
        // connectToServer asks the server which one it got.
        server_ = std::make_unique<HttpServer>(0, idleLimit);
        ASSERT_EQ(::pipe(stop_), 0);
        thread_ = std::thread([this] {
            server_->run(
                [](const Request& r) {
                    // The handler does not look at the method, so the 405 expected for POST /hello
                    // has to come from the server itself.
                    if (r.path == "/hello")
                        return Response{200, "text/plain", "hello there"};
                    return Response{404, "text/plain", "not found"};
                },
                stop_[0]);
        });
    }

    // A test that never got as far as the thread has nothing to stop. Otherwise one byte on the
    // pipe makes run() return. The join comes before the closes because run() uses the read end
    // until then, and it has to happen before the members go: destroying a joinable thread ends
    // the program.
    void TearDown() override {
        if (thread_.joinable()) {
            char byte = 0;
            ASSERT_EQ(::write(stop_[1], &byte, 1), 1);
            thread_.join();
            ::close(stop_[0]);
            ::close(stop_[1]);
        }
    }

    // A connection to the server. A generous receive limit turns a server that never answers
    // into a failure instead of a test that hangs.
    int connectToServer() const {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval limit{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(server_->port());
        // A fatal assertion needs a function that returns void, so a failed connect is recorded
        // here and the caller still gets the descriptor.
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }

    static void sendText(int fd, const std::string& text) {
        // MSG_NOSIGNAL turns writing to a connection the server has already closed into a failed
        // send; otherwise SIGPIPE would end the whole test program.
        ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }

    // Everything until the server closes.
    static std::string readAll(int fd) {
        std::string got;
        char buffer[4096];
        ssize_t n;
        // The loop ends at 0, when the server closes, and also at -1, on an error or when the
        // receive limit runs out. A stalled server therefore yields the part that had arrived.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            got.append(buffer, static_cast<size_t>(n));
        return got;
    }

    // Sends the pieces with separate calls so that a request can arrive in parts, though TCP may
    // still join them. The sending side stays open, so the server has to find the end of the
    // request by itself.
    std::string exchange(const std::vector<std::string>& pieces) const {
        int fd = connectToServer();
        for (const std::string& piece : pieces)
            sendText(fd, piece);
        std::string answer = readAll(fd);
        ::close(fd);
        return answer;
    }

    std::unique_ptr<HttpServer> server_;
    // The pipe that stops the server: run() gets the read end [0], TearDown writes to [1].
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

TEST_F(PromoServiceServer, AnswersEachRequestOnceAndCloses) {
    start();
    struct Case {
        std::vector<std::string> pieces;
        std::string statusLine;
        std::string ending;
    };
    // The second case breaks the request inside its path and again before the blank line. The 11
    // expected for HEAD is the length of "hello there". The last case never finishes its head, so
    // the server has to answer on size alone.
    const Case cases[] = {
        {{"GET /hello HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"}, "HTTP/1.1 200 OK", "\r\n\r\nhello there"},
        {{"GET /hel", "lo?x=1 HTTP/1.1\r\n", "\r\n"}, "HTTP/1.1 200 OK", "\r\n\r\nhello there"},
        {{"HEAD /hello HTTP/1.1\r\n\r\n"}, "HTTP/1.1 200 OK", "Content-Length: 11"},
        {{"GET /nothing HTTP/1.1\r\n\r\n"}, "HTTP/1.1 404 Not Found", "not found"},
        {{"POST /hello HTTP/1.1\r\nContent-Length: 0\r\n\r\n"},
         "HTTP/1.1 405 Method Not Allowed",
         "only GET and HEAD\n"},
        {{"hello\r\n\r\n"}, "HTTP/1.1 400 Bad Request", "bad request\n"},
        {{"GET /hello HTTP/1.1\r\n" + std::string(17 * 1024, 'x')},
         "HTTP/1.1 431 Request Header Fields Too Large",
         "request head too large\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces[0].substr(0, 30));
        std::string answer = exchange(c.pieces);
        EXPECT_TRUE(answer.starts_with(c.statusLine + "\r\n")) << answer.substr(0, 80);
        EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos);
        // The text is looked for anywhere in the answer, because for HEAD it is a header line that
        // others may follow.
        EXPECT_TRUE(answer.find(c.ending) != std::string::npos) << answer.substr(0, 200);
    }
    EXPECT_NE(exchange({"POST / HTTP/1.1\r\n\r\n"}).find("Allow: GET, HEAD\r\n"), std::string::npos);
    EXPECT_TRUE(exchange({"HEAD /hello HTTP/1.1\r\n\r\n"}).ends_with("\r\n\r\n")) << "no body after HEAD";
}

// The game's connectivity check connects and sends nothing: the feeds must still flow.
TEST_F(PromoServiceServer, ASilentConnectionHoldsUpNoOne) {
    start();
    // Stays open and silent during the first exchange; a server that took connections strictly one
    // after another would be stuck on it. The second exchange shows that a client leaving without
    // a request does not stop the server.
    int silent = connectToServer();
    EXPECT_TRUE(exchange({"GET /hello HTTP/1.1\r\n\r\n"}).ends_with("hello there"));
    ::close(silent);
    EXPECT_TRUE(exchange({"GET /hello HTTP/1.1\r\n\r\n"}).ends_with("hello there"));
}

TEST_F(PromoServiceServer, AConnectionThatStaysSilentIsDropped) {
    start(std::chrono::milliseconds(1));
    int silent = connectToServer();
    char byte;
    // A result of 0 is an orderly close by the other side. A server that kept the connection would
    // give -1 once the 30 s receive limit ran out.
    EXPECT_EQ(::recv(silent, &byte, 1, 0), 0) << "closed by the server";
    ::close(silent);
}

// ---- What the service serves ----

constexpr const char* kBase = "http://127.0.0.1:4567";

// Reads width and height from the PNG header: 8 bytes of signature and 8 of chunk length and name
// put them at 16 and 20, high byte first. The bytes 00 00 03 AC give 3 * 256 + 172 = 940. Input
// that is too short or lacks the signature gives 0 x 0, which matches no expected size.
std::pair<int, int> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {0, 0};
    auto word = [&](size_t at) {
        // The casts to uint8_t stop bytes from 0x80 up from turning negative and spilling into the
        // higher bits.
        return static_cast<int>(
            static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
            static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

class PromoServiceCatalogue : public ::testing::Test {
protected:
    // Builds the catalogue once for the whole suite, so its tests should leave it as they found
    // it. DK_ASSETS may be unset; getenv then returns null, which is replaced by an empty path.
    static void SetUpTestSuite() {
        const char* pack = std::getenv("DK_ASSETS");
        catalogue_ = new Catalogue(kBase, pack ? pack : "");
    }
    static void TearDownTestSuite() {
        delete catalogue_;
        catalogue_ = nullptr;
    }

    static rapidjson::Document feed(const char* path) {
        Response r = catalogue_->answer(path);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, "application/json");
        rapidjson::Document doc;
        // Parse copies the strings into the document, so the document can be returned after the
        // response body is gone.
        doc.Parse(r.body.c_str());
        EXPECT_FALSE(doc.HasParseError()) << r.body;
        EXPECT_TRUE(doc.IsObject());
        return doc;
    }

    // A link of a feed: on the service itself, and answered there.
    static Response follow(const rapidjson::Value& link) {
        std::string text = link.IsString() ? link.GetString() : "";
        EXPECT_TRUE(text.starts_with(std::string(kBase) + "/")) << text;
        // Cutting off the base leaves the leading slash, as in /pictures/icon16.png, which is the
        // form answer() takes.
        return catalogue_->answer(text.substr(std::string(kBase).size()));
    }

    static Catalogue* catalogue_;
};

Catalogue* PromoServiceCatalogue::catalogue_ = nullptr;

TEST_F(PromoServiceCatalogue, TheGameListHasSixteenGamesWhoseLinksLeadBackToTheService) {
    rapidjson::Document doc = feed(kGameListPath);
    const auto& list = doc["moregame"];
    ASSERT_TRUE(list.IsArray());
    ASSERT_EQ(list.Size(), 16u);
    std::set<std::string> names, icons;
    for (const auto& game : list.GetArray()) {
        ASSERT_TRUE(game["appname"].IsString());
        names.insert(game["appname"].GetString());
        icons.insert(game["icon"].GetString());
        Response icon = follow(game["icon"]);
        EXPECT_EQ(icon.status, 200);
        EXPECT_EQ(icon.contentType, "image/png");
        EXPECT_EQ(pngSize(icon.body), std::make_pair(100, 100));
        Response store = follow(game["ituneslink"]);
        EXPECT_EQ(store.status, 200);
        // The store page has to name the game, which catches a link that leads to another game's
        // page.
        EXPECT_NE(store.body.find(game["appname"].GetString()), std::string::npos);
    }
    // A set keeps one copy of equal entries, so 16 here means that no two games share a name, or
    // an icon link.
    EXPECT_EQ(names.size(), 16u);
    EXPECT_EQ(icons.size(), 16u);
}

TEST_F(PromoServiceCatalogue, FivePosterTurnsInBothOrientationsAndTheNewGame) {
    rapidjson::Document doc = feed(kPosterPath);
    for (int turn = 1; turn <= 5; ++turn) {
        SCOPED_TRACE(turn);
        // The keys run from banner1 to banner5. The built key has to live just through the lookup,
        // and the reference then points into doc.
        const auto& banner = doc[("banner" + std::to_string(turn)).c_str()];
        ASSERT_TRUE(banner.IsArray());
        ASSERT_EQ(banner.Size(), 1u);
        EXPECT_EQ(pngSize(follow(banner[0]["bannerportrait"]).body), std::make_pair(700, 940));
        EXPECT_EQ(pngSize(follow(banner[0]["bannerlandscape"]).body), std::make_pair(940, 700));
        EXPECT_EQ(follow(banner[0]["ituneslink"]).status, 200);
    }

    rapidjson::Document single = feed(kNewGamePath);
    ASSERT_TRUE(single["singlegame"].IsArray());
    ASSERT_EQ(single["singlegame"].Size(), 1u);
    EXPECT_EQ(pngSize(follow(single["singlegame"][0]["icon"]).body), std::make_pair(102, 102));
    EXPECT_EQ(follow(single["singlegame"][0]["ituneslink"]).status, 200);
    // The title screen's icon opens entry 3 of the game list: the feed promotes that game.
    rapidjson::Document list = feed(kGameListPath);
    EXPECT_STREQ(single["singlegame"][0]["ituneslink"].GetString(),
                 list["moregame"][3]["ituneslink"].GetString());

    // A number that belongs to no feed must give 404, not an empty feed.
    EXPECT_EQ(catalogue_->answer("/webservice/api/moregames/29").status, 404);
}

TEST(PromoServiceText, JsonStrings) {
    const std::pair<std::string, std::string> cases[] = {
        {"Pizza Party", "Pizza Party"},  {R"(say "hi")", R"(say \"hi\")"},
        {R"(C:\games)", R"(C:\\games)"}, {"tab\there\n", "tab\\u0009here\\u000a"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(jsonString(text), escaped) << text;
}

// Without the pack the pictures lose their pack drawings, not their places or sizes.
TEST(PromoServicePictures, WithoutAPackThePicturesKeepTheirSizes) {
    // A catalogue of its own, because the shared one may have been given a pack.
    Catalogue bare(kBase, "/nonexistent");
    EXPECT_EQ(pngSize(bare.answer("/pictures/icon16.png").body), std::make_pair(100, 100));
    EXPECT_EQ(pngSize(bare.answer("/pictures/poster5-landscape.png").body), std::make_pair(940, 700));
}

} // namespace
