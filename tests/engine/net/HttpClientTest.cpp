/*
 * Drives the HTTP client against a loopback server and checks what reaches the caller. A request
 * is sent from the test thread, and its result waits in the main-thread queue until a test drains
 * it, so each test alternates draining with short sleeps instead of blocking. One fixture resets
 * the client's limits and collects its log lines around each test, since the client outlives them.
 * A table covers the outcomes of single transfers; the tests after it cover threads, certificates,
 * owner lifetime, chained and parallel requests, and shutdown.
 */
#include "engine/net/HttpClient.h"

#include "engine/core/MainThread.h"
#include "engine/system/Log.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpResponse;
using testsupport::LoopbackHttpServer;

namespace {

// 65536 bytes, small enough for table rows to sit exactly on the cap, one byte over it, or far
// past it with a 1 MiB body.
constexpr size_t kSmallCap = 64 * 1024;

// Waits for the worker: drains the main-thread queue until `done` holds, a bounded number of rounds.
bool drainUntil(const std::function<bool()>& done) {
    // 2000 rounds of 5 ms give up after at least 10 s, so a lost callback fails the test instead
    // of hanging it. That is below the 30 s default total timeout, so a row that expects a timeout
    // sets a shorter one.
    for (int round = 0; round < 2000; ++round) {
        engine::drainMainThreadQueue();
        // Checked after the drain, because the callbacks that make the condition true run inside
        // it.
        if (done())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

std::string text(const HttpResponse& response) {
    return {response.body.begin(), response.body.end()};
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed. Other tags are ignored, which lets tests count the client's own lines.
        sink_ = engine::addLogSink([this](const std::string& tag, const std::string& line) {
            if (tag == "http")
                httpLog_.push_back(line);
        });
        // The limits live in the shared client, and table rows change them, so they are set again
        // before each test.
        client().setConnectTimeout(10);
        client().setTotalTimeout(30);
        client().setMaxBodyBytes(8u << 20);
    }

    void TearDown() override {
        // Also drops whatever a failed test left in flight, so it cannot reach the next test.
        client().shutdown();
        engine::removeLogSink(sink_);
        engine::setLogToStderr(true);
    }

    static HttpClient& client() { return HttpClient::get(); }

    // Turns the asynchronous send into a blocking call. The result is empty when nothing arrived
    // within the bounded wait, so callers assert that it has a value before reading it.
    std::optional<HttpResponse> fetch(const std::string& url) {
        std::optional<HttpResponse> got;
        client().send(url, "GET test1", [&](const HttpResponse& response) { got = response; });
        drainUntil([&] { return got.has_value(); });
        return got;
    }

    LoopbackHttpServer server_;
    std::vector<std::string> httpLog_;
    int sink_ = 0;
};

// One row of the outcome table. The last three fields have defaults, so a row can stop early; one
// that needs a later field must spell out those before it, as in {}, 30, kSmallCap.
struct Case {
    const char* name;
    std::function<void(LoopbackHttpServer&)> setup;
    // A path on the loopback server, or a whole URL when it does not start with '/'.
    std::string target;
    bool succeeded;
    long status;
    std::string body;
    // "" when the transfer must complete, "*" for any error, else words the error must hold.
    std::string error;
    std::vector<std::pair<std::string, int>> hits = {};
    double totalTimeout = 30;
    size_t maxBody = 8u << 20;
};

// Found by GoogleTest through the argument's namespace, so a failing row is reported by its name
// instead of a dump of its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class HttpTransferTest : public HttpClientTest, public ::testing::WithParamInterface<Case> {};

TEST_P(HttpTransferTest, DeliversTheOutcomeWithItsTag) {
    const Case& c = GetParam();
    // Routes must exist before the request goes out, and the row's limits must replace those from
    // SetUp before the send.
    c.setup(server_);
    client().setTotalTimeout(c.totalTimeout);
    client().setMaxBodyBytes(c.maxBody);
    std::string url = c.target.starts_with('/') ? server_.url(c.target) : c.target;

    auto response = fetch(url);

    ASSERT_TRUE(response.has_value()) << "never delivered";
    EXPECT_EQ(response->tag, "GET test1");
    // Success, status and error are checked separately because they vary independently: a 404
    // fails with its body kept and no error text, while a truncated body fails with status 200 and
    // an error.
    EXPECT_EQ(response->succeeded(), c.succeeded);
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(text(*response), c.body);
    if (c.error.empty())
        EXPECT_EQ(response->error, "");
    else if (c.error == "*")
        EXPECT_NE(response->error, "");
    else
        EXPECT_NE(response->error.find(c.error), std::string::npos) << response->error;
    // Counts prove how far a request went. The redirect loop expects 6 hits on its path: the first
    // request plus five followed redirects.
    for (const auto& [path, count] : c.hits)
        EXPECT_EQ(server_.hits(path), count) << path;
    // A failure logs exactly one line and a success none. This must be an ASSERT, since the next
    // check indexes the first line.
    ASSERT_EQ(httpLog_.size(), c.succeeded ? 0u : 1u);
    if (!c.succeeded) {
        EXPECT_NE(httpLog_[0].find(url), std::string::npos) << httpLog_[0];
    }
    EXPECT_EQ(client().pending(), 0u);
}

// Rows: name, server setup, target, succeeded, status, body, error, hits, total timeout, body cap.
// clang-format off
const Case kCases[] = {
    {"Ok", [](auto& s) { s.route("/feed", {200, R"({"moregame":[]})", "application/json"}); },
     "/feed", true, 200, R"({"moregame":[]})", "", {{"/feed", 1}}},
    {"NoContent", [](auto& s) { s.route("/empty", {204, "", "text/plain"}); },
     "/empty", true, 204, "", ""},
    {"NotFound", [](auto& s) { s.route("/gone", {404, "gone", "text/plain"}); },
     "/gone", false, 404, "gone", ""},
    {"ServerError", [](auto& s) { s.route("/boom", {500, "boom", "text/plain"}); },
     "/boom", false, 500, "boom", ""},
    {"Refused", [](auto& s) { s.refuse("/shut"); },
     "/shut", false, 0, "", "*", {{"/shut", 1}}},
    {"StalledPastTheTimeout", [](auto& s) { s.stall("/stall"); },
     "/stall", false, 0, "", "timed out", {}, 0.3},
    {"DrippingPastTheTimeout", [](auto& s) { s.drip("/drip", "0123456789", 100ms); },
     "/drip", false, 200, "", "timed out", {}, 0.3},
    {"Truncated", [](auto& s) { s.truncate("/cut", "half", 100); },
     "/cut", false, 200, "", "*"},
    {"OverTheCap", [](auto& s) { s.huge("/huge", 1u << 20); },
     "/huge", false, 200, "", "body too large", {}, 30, kSmallCap},
    {"DeclaredOverTheCap", [](auto& s) { s.route("/big", {200, std::string(kSmallCap + 1, 'x'), "text/plain"}); },
     "/big", false, 200, "", "body too large", {}, 30, kSmallCap},
    {"ExactlyTheCap", [](auto& s) { s.route("/full", {200, std::string(kSmallCap, 'x'), "text/plain"}); },
     "/full", true, 200, std::string(kSmallCap, 'x'), "", {}, 30, kSmallCap},
    {"RedirectHttpToHttp", [](auto& s) { s.redirect("/old", s.url("/new")); s.route("/new", {200, "moved", "text/plain"}); },
     "/old", true, 200, "moved", "", {{"/old", 1}, {"/new", 1}}},
    {"RedirectToFile", [](auto& s) { s.redirect("/old", "file:///etc/hostname"); },
     "/old", false, 302, "", "not supported"},
    {"RedirectToFtp", [](auto& s) { s.redirect("/old", "ftp://127.0.0.1:1/promo.json"); },
     "/old", false, 302, "", "not supported"},
    {"RedirectLoopStopsAfterFive", [](auto& s) { s.redirect("/loop", "/loop"); },
     "/loop", false, 302, "", "redirects", {{"/loop", 6}}},
    {"FileUrl", [](auto&) {},
     "file:///etc/hostname", false, 0, "", "not supported"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Outcomes, HttpTransferTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, DeliversOnlyInsideTheDrainOnTheMainThread) {
    server_.route("/ok", {200, "ok", "text/plain"});
    // Atomic because a client that called back from its worker would write it while this thread
    // reads it.
    std::atomic<bool> called{false};
    bool draining = false;
    bool calledWhileDraining = false;
    std::thread::id calledOn;

    client().send(server_.url("/ok"), "GET test1", [&](const HttpResponse&) {
        calledOn = std::this_thread::get_id();
        calledWhileDraining = draining;
        called = true;
    });
    // Give a client that calls back from its worker the chance to do so before any drain.
    for (int round = 0; round < 2000 && server_.hits("/ok") == 0; ++round)
        std::this_thread::sleep_for(5ms);
    // The server has seen the request, yet nothing was drained, so the callback must not have run.
    ASSERT_EQ(server_.hits("/ok"), 1);
    EXPECT_FALSE(called);

    // Written out instead of using drainUntil, because the flag has to be true exactly while the
    // queue is being drained.
    for (int round = 0; round < 2000 && !called; ++round) {
        draining = true;
        engine::drainMainThreadQueue();
        draining = false;
        if (!called)
            std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(called);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_TRUE(calledWhileDraining);
}

TEST_F(HttpClientTest, RefusesAnHttpsPeerWhoseCertificateIsNotTrusted) {
    LoopbackHttpServer tls(LoopbackHttpServer::Transport::SelfSignedTls);
    tls.route("/feed", {200, R"({"moregame":[]})", "application/json"});

    auto response = fetch(tls.url("/feed"));

    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->succeeded());
    EXPECT_NE(response->error.find("certificate"), std::string::npos) << response->error;
    EXPECT_TRUE(response->body.empty());
    // The server counts the refused handshake on its own side, possibly after the client has
    // delivered its error, so the count is polled.
    for (int round = 0; round < 2000 && tls.refusedHandshakes() == 0; ++round)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(tls.refusedHandshakes(), 1);
    EXPECT_EQ(tls.hits("/feed"), 0) << "no request went over the untrusted link";
}

TEST_F(HttpClientTest, DropsTheCallbackOfAnOwnerThatIsGone) {
    server_.route("/icon", {200, "png", "image/png"});
    // The values do not matter; the pointers only give each request an owner whose lifetime the
    // test controls.
    auto gone = std::make_shared<int>(1);
    auto alive = std::make_shared<int>(2);
    bool goneCalled = false;
    bool aliveCalled = false;

    client().send(
        server_.url("/icon"), "GET test1", [&](const HttpResponse&) { goneCalled = true; }, gone);
    client().send(
        server_.url("/icon"), "GET test1", [&](const HttpResponse&) { aliveCalled = true; }, alive);
    // No drain has happened yet, so neither callback can have run. If the client held a strong
    // reference, this reset would not end the owner and its callback would still be called.
    gone.reset();

    ASSERT_TRUE(drainUntil([&] { return client().pending() == 0; }));
    EXPECT_FALSE(goneCalled);
    EXPECT_TRUE(aliveCalled);
    // Both requests reached the server: losing the owner suppresses the callback, and the request
    // still leaves the pending count.
    EXPECT_EQ(server_.hits("/icon"), 2);
}

// The heavy part of an answer (a picture's decode) runs on the worker before the hand-over, and
// only for an owner still there: one gone while its body still drips in gets neither call.
TEST_F(HttpClientTest, PreparesOnTheWorkerOnlyForAnOwnerStillThere) {
    server_.route("/icon", {200, "png", "image/png"});
    server_.drip("/slow-icon", "0123456789", 30ms);
    const std::thread::id main = std::this_thread::get_id();
    auto alive = std::make_shared<int>(1);
    auto gone = std::make_shared<int>(2);
    struct Seen {
        std::atomic<bool> prepared{false};
        // Starts true so that the later check for false passes only if the preparation really ran,
        // and on another thread.
        std::atomic<bool> onMain{true};
        std::string body;
        bool delivered = false;
    } forAlive, forGone;
    // Builds a preparation callback for one record. The record is held by reference, so it must
    // stay alive until nothing is pending.
    auto prepare = [main](Seen& seen) {
        return [main, &seen](const HttpResponse& response) {
            seen.onMain = std::this_thread::get_id() == main;
            seen.body = text(response);
            // Set last, after the thread and body have been recorded.
            seen.prepared = true;
        };
    };
    auto done = [](Seen& seen) { return [&seen](const HttpResponse&) { seen.delivered = true; }; };
    // The owner follows the completion callback, and the preparation step comes last.
    client().send(server_.url("/icon"), "GET test1", done(forAlive), alive, prepare(forAlive));
    client().send(server_.url("/slow-icon"), "GET test1", done(forGone), gone, prepare(forGone));
    gone.reset();

    ASSERT_TRUE(drainUntil([&] { return client().pending() == 0; }));
    EXPECT_TRUE(forAlive.prepared);
    EXPECT_FALSE(forAlive.onMain);
    EXPECT_TRUE(forAlive.delivered);
    EXPECT_EQ(forAlive.body, "png") << "written on the worker, read after the hand-over";
    EXPECT_FALSE(forGone.prepared);
    EXPECT_FALSE(forGone.delivered);
}

// A pop-up's handler may remove the pop-up, the owner's last holder, and then go on using it.
TEST_F(HttpClientTest, KeepsTheOwnerAliveWhileItsCallbackRuns) {
    server_.route("/feed", {200, "[]", "application/json"});
    auto holder = std::make_shared<std::string>("waiting");
    std::string* owner = holder.get();
    std::weak_ptr<std::string> watch = holder;
    bool aliveAfterRemoval = false;
    client().send(
        server_.url("/feed"), "GET test1",
        [&](const HttpResponse&) {
            // The callback captures by reference and holds no share of its own, so after this
            // reset only the client's reference keeps the string alive. Without it the write
            // through the raw pointer would touch freed memory.
            holder.reset();
            aliveAfterRemoval = !watch.expired();
            *owner = "answered";
        },
        holder);
    ASSERT_TRUE(drainUntil([&] { return client().pending() == 0; }));
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_TRUE(watch.expired()) << "released once the callback returned";
}

// The picture download chain: each response asks for the next one from inside its callback.
TEST_F(HttpClientTest, ChainsRequestsSentFromCallbacks) {
    constexpr int kLength = 16;
    for (int i = 0; i < kLength; ++i)
        server_.route("/icon" + std::to_string(i), {200, std::to_string(i), "text/plain"});
    std::vector<std::string> bodies;
    // The function captures itself by reference to recurse, so it must outlive the chain. The
    // index is copied into the callback, which runs after the call that sent the request has
    // returned.
    std::function<void(int)> request = [&](int i) {
        client().send(server_.url("/icon" + std::to_string(i)), "GET test1", [&, i](const HttpResponse& r) {
            bodies.push_back(text(r));
            if (i + 1 < kLength)
                request(i + 1);
        });
    };

    request(0);

    ASSERT_TRUE(drainUntil([&] { return bodies.size() == kLength; }));
    for (int i = 0; i < kLength; ++i) {
        // Order is guaranteed here, because request i + 1 is sent only after body i was stored.
        EXPECT_EQ(bodies[i], std::to_string(i));
        EXPECT_EQ(server_.hits("/icon" + std::to_string(i)), 1);
    }
    EXPECT_EQ(client().pending(), 0u);
}

TEST_F(HttpClientTest, KeepsManyRequestsInFlightApart) {
    constexpr int kCount = 24;
    for (int i = 0; i < kCount; ++i)
        server_.route("/item" + std::to_string(i), {200, "body" + std::to_string(i), "text/plain"});
    std::vector<std::pair<std::string, std::string>> got;

    for (int i = 0; i < kCount; ++i)
        client().send(server_.url("/item" + std::to_string(i)), "tag" + std::to_string(i),
                      [&](const HttpResponse& r) { got.emplace_back(r.tag, text(r)); });
    // Still exactly 24 even if some transfers have finished, since a request counts as pending
    // until its delivery and nothing was drained.
    EXPECT_EQ(client().pending(), size_t(kCount));

    ASSERT_TRUE(drainUntil([&] { return got.size() == kCount; }));
    // Answers may arrive in any order, so each is matched by its own tag: "tag7" loses three
    // characters and must come with "body7".
    for (const auto& [tag, body] : got)
        EXPECT_EQ("body" + tag.substr(3), body);
    EXPECT_EQ(client().pending(), 0u);
}

TEST_F(HttpClientTest, ShutdownDropsEverythingNotDeliveredAndALaterSendStillWorks) {
    server_.stall("/stall");
    server_.route("/ok", {200, "ok", "text/plain"});
    bool called = false;
    client().send(server_.url("/stall"), "GET test1", [&](const HttpResponse&) { called = true; });
    client().send(server_.url("/ok"), "GET test1", [&](const HttpResponse&) { called = true; });
    // Waits until both requests are at the server, so the shutdown meets one stalled transfer and
    // one that may already have finished.
    for (int round = 0; round < 2000 && server_.hits("/stall") + server_.hits("/ok") < 2; ++round)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(server_.hits("/stall") + server_.hits("/ok"), 2);

    client().shutdown();
    // Draining after the shutdown shows that a result already queued for delivery is dropped too.
    engine::drainMainThreadQueue();

    EXPECT_FALSE(called);
    EXPECT_EQ(client().pending(), 0u);
    // The fixture shuts the shared client down after each test, so later tests also depend on it
    // starting again.
    auto again = fetch(server_.url("/ok"));
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->succeeded());
}

} // namespace
