#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace platform {

struct NameLookup;

// Where a web service listens, from a link such as "https://promo.example.com" (port 443) or
// "http://127.0.0.1:8080/feeds". Nothing for links that are not http or https or have no host.
struct ServiceAddress {
    std::string host;
    std::string port;

    bool operator==(const ServiceAddress&) const = default;
};

std::optional<ServiceAddress> serviceAddress(const std::string& link);

struct ConnectivityTiming {
    // From the end of one check to the start of the next.
    std::chrono::milliseconds interval{5000};
    // For the name lookup and the connect together.
    std::chrono::milliseconds timeout{1500};
};

// Whether the game's web service can be reached, kept fresh by a thread of its own: asking costs
// one atomic load, and the house-ad tick asks ten times a second. A check is a TCP connection to
// the service within the timeout; until the first check ends the answer is false.
class ConnectivityMonitor {
public:
    explicit ConnectivityMonitor(ServiceAddress address, ConnectivityTiming timing = {});
    // Wakes the thread out of its wait, its name lookup or its connect, and joins it.
    ~ConnectivityMonitor();
    ConnectivityMonitor(const ConnectivityMonitor&) = delete;
    ConnectivityMonitor& operator=(const ConnectivityMonitor&) = delete;

    bool connected() const { return connected_.load(std::memory_order_relaxed); }

    // Checks finished since the start.
    unsigned checks();
    // Waits until `count` checks have finished; false when `limit` passed first.
    bool waitForChecks(unsigned count, std::chrono::milliseconds limit);

private:
    void run();
    // The connect's verdict; nothing when the monitor was stopped meanwhile.
    std::optional<bool> check();
    bool stopping();

    ServiceAddress address_;
    ConnectivityTiming timing_;
    std::atomic<bool> connected_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned checks_ = 0;
    bool stop_ = false;
    // Readable once the monitor stops, so a connect under way ends at once.
    int wake_ = -1;
    // The name lookup under way; only the monitor's thread touches it while it runs.
    std::shared_ptr<NameLookup> lookup_;
    std::thread thread_;
};

} // namespace platform
