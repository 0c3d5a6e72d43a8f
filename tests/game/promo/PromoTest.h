#pragma once

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Image.h"
#include "game/app/Config.h"
#include "game/promo/Feeds.h"
#include "tests/support/GameTest.h"
#include "tests/support/LoopbackHttpServer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace promotest {

// A picture of one colour, as the web service would send it.
inline std::string pngBytes(int width, int height, std::array<uint8_t, 4> rgba) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::copy(rgba.begin(), rgba.end(), pixels.begin() + static_cast<long>(i));
    auto bytes = engine::Image(width, height, std::move(pixels)).encode(engine::ImageFormat::Png);
    return {bytes.begin(), bytes.end()};
}

// The pop-ups over a plain test screen, the promotion service on the loopback server, and a
// host that reports a connection.
class PromoTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        savedHost_ = promoServiceHost;
        promoServiceHost = server.url("");
        recordingHost().connected = true;
        engine::HttpClient::get().setConnectTimeout(10);
        engine::HttpClient::get().setTotalTimeout(30);
        engine::HttpClient::get().setMaxBodyBytes(8u << 20);
        screenScene = engine::Scene::create();
        engine::Director::get().runWithScene(screenScene);
        frames(1);
    }

    void TearDown() override {
        // Nothing of this test may be delivered into the next one.
        engine::HttpClient::get().shutdown();
        engine::HttpClient::get().setTotalTimeout(30);
        promoServiceHost = savedHost_;
        GameTest::TearDown();
    }

    // Steps the main loop until `done` holds, while the client's worker talks to the server.
    // The bound is in frames and generous (a frame of a small scene takes about a microsecond,
    // so it outlasts any timeout the tests set); false when it ran out.
    bool pumpUntil(const std::function<bool()>& done, int maxFrames = 20'000'000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            frames(1);
            std::this_thread::yield();
        }
        return done();
    }

    // Until every request sent, those sent from callbacks included, was delivered.
    bool settle() {
        return pumpUntil([] { return engine::HttpClient::get().pending() == 0; });
    }

    // A log line holding `text` among those from line `from` on (cases of one table share a log).
    bool loggedSince(size_t from, const std::string& text) const {
        for (size_t i = from; i < logLines().size(); ++i)
            if (logLines()[i].find(text) != std::string::npos)
                return true;
        return false;
    }

    std::string url(const std::string& path) const { return server.url(path); }

    testsupport::LoopbackHttpServer server;
    std::shared_ptr<engine::Scene> screenScene;

private:
    std::string savedHost_;
};

// A way the service fails to deliver a feed: the transfer itself fails (the three failure log
// lines), or it delivers a body that holds no feed.
struct FeedFault {
    const char* name;
    std::function<void(testsupport::LoopbackHttpServer&)> spoil;
    bool transferFailed;
};

// The faults every feed meets alike, at `path`; `cut` is the start of a document that breaks off.
// The tests cap bodies at 64 KiB.
inline std::vector<FeedFault> commonFeedFaults(const std::string& path, const std::string& cut) {
    auto reply = [path](int status, std::string body) {
        return [=](testsupport::LoopbackHttpServer& s) { s.route(path, {status, body, "application/json"}); };
    };
    return {
        {"refused", [path](auto& s) { s.refuse(path); }, true},
        {"stalled past the timeout", [path](auto& s) { s.stall(path); }, true},
        {"not found", reply(404, "{}"), true},
        {"server error", reply(500, "oops"), true},
        {"truncated", [path, cut](auto& s) { s.truncate(path, cut, 300); }, true},
        {"over the cap", [path](auto& s) { s.huge(path, 256 * 1024); }, true},
        {"empty", reply(200, ""), false},
        {"not JSON", reply(200, "<html>busy</html>"), false},
    };
}

} // namespace promotest
