#include "platform/desktop/Connectivity.h"

#include "LoopbackListener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace platform;
using namespace std::chrono_literals;

// Far longer than any loopback check takes: only a hang runs into it.
constexpr auto kGenerous = 20s;
constexpr ConnectivityTiming kQuick{10ms, 2000ms};

TEST(ServiceAddress, HostAndPortOfTheServiceLink) {
    struct Case {
        const char* link;
        std::optional<ServiceAddress> expected;
    };
    const Case cases[] = {
        {"https://promo.example.com", ServiceAddress{"promo.example.com", "443"}},
        {"HTTPS://Promo.Example.com/feeds/", ServiceAddress{"Promo.Example.com", "443"}},
        {"http://127.0.0.1:8080/feeds?x=1", ServiceAddress{"127.0.0.1", "8080"}},
        {"http://example.org?x", ServiceAddress{"example.org", "80"}},
        {"https://[::1]:9000/", ServiceAddress{"::1", "9000"}},
        {"https://user:secret@host.example:81/x", ServiceAddress{"host.example", "81"}},
        {"ftp://example.org", std::nullopt},
        {"promo.example.com", std::nullopt},
        {"https://", std::nullopt},
        {"https://:443", std::nullopt},
        {"https://host:", std::nullopt},
        {"https://host:8a", std::nullopt},
        {"https://host:99999", std::nullopt},
        {"https://[::1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serviceAddress(c.link), c.expected) << c.link;
}

TEST(ConnectivityMonitor, ConnectedWhileTheServiceListensAndNotOnceItStops) {
    LoopbackListener listener;
    ASSERT_TRUE(listener.ok());
    ConnectivityMonitor monitor({"127.0.0.1", listener.port()}, kQuick);
    ASSERT_TRUE(monitor.waitForChecks(1, kGenerous));
    EXPECT_TRUE(monitor.connected());

    listener.close();
    // The check under way may have started before the close: the one after it cannot have.
    unsigned seen = monitor.checks();
    ASSERT_TRUE(monitor.waitForChecks(seen + 2, kGenerous));
    EXPECT_FALSE(monitor.connected());
}

TEST(ConnectivityMonitor, AClosedPortIsNotConnected) {
    std::string port;
    {
        LoopbackListener gone;
        ASSERT_TRUE(gone.ok());
        port = gone.port();
    }
    ConnectivityMonitor monitor({"127.0.0.1", port}, kQuick);
    ASSERT_TRUE(monitor.waitForChecks(1, kGenerous));
    EXPECT_FALSE(monitor.connected());
}

TEST(ConnectivityMonitor, ANameTriesEachOfItsAddresses) {
    // "localhost" may give ::1 first, where nothing listens; 127.0.0.1 must still be tried.
    LoopbackListener listener;
    ASSERT_TRUE(listener.ok());
    ConnectivityMonitor monitor({"localhost", listener.port()}, kQuick);
    ASSERT_TRUE(monitor.waitForChecks(1, kGenerous));
    EXPECT_TRUE(monitor.connected());
}

TEST(ConnectivityMonitor, ANameThatDoesNotResolveIsNotConnected) {
    ConnectivityMonitor monitor({"no-such-host.invalid", "443"}, kQuick);
    ASSERT_TRUE(monitor.waitForChecks(1, kGenerous));
    EXPECT_FALSE(monitor.connected());
}

TEST(ConnectivityMonitor, StopsBetweenChecks) {
    LoopbackListener listener;
    ASSERT_TRUE(listener.ok());
    // An hour between checks: the destructor must wake the wait, not sit it out.
    auto monitor = std::make_unique<ConnectivityMonitor>(ServiceAddress{"127.0.0.1", listener.port()},
                                                         ConnectivityTiming{std::chrono::hours(1), 2000ms});
    ASSERT_TRUE(monitor->waitForChecks(1, kGenerous));
    monitor.reset();
}

} // namespace
