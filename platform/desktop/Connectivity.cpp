/*
 * Finds out, over and over on a background thread, whether a web service accepts TCP connections.
 * serviceAddress cuts the host and port out of a link. The monitor's thread loops in run(), which
 * calls check() and publishes its verdict in an atomic that other threads read without a lock. The
 * name lookup runs on a separate detached thread and may outlast a check, so check() waits for it
 * in short slices. Stopping needs both the condition variable and the eventfd, since the thread
 * may be waiting in either place.
 */
#include "platform/desktop/Connectivity.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
// How often a name lookup under way looks up from its wait to see whether to stop.
constexpr std::chrono::milliseconds kLookupSlice{50};

// Only the text is lowered, so the prefix must be given in lower case. A text shorter than the
// prefix does not match.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// Never negative, because poll takes a negative timeout as waiting for ever. Less than one
// millisecond left counts as 0.
int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

struct AddrInfoFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoFree>;

} // namespace

// A name lookup that can be given up on: it runs on a thread of its own, which shares this with
// whoever waits for it, so a lookup outliving its monitor writes into nothing freed. (glibc's
// getaddrinfo_a did the same on threads that ThreadSanitizer cannot see.)
struct NameLookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    AddrList result;

    // The thread is detached because getaddrinfo cannot be interrupted. It captures the shared
    // pointer and copies of both strings, so it depends on nothing its caller owns.
    static std::shared_ptr<NameLookup> start(const std::string& host, const std::string& port) {
        auto lookup = std::make_shared<NameLookup>();
        std::thread([lookup, host, port] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_flags = AI_NUMERICSERV;
            addrinfo* list = nullptr;
            const int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
            std::lock_guard lock(lookup->mutex);
            // A failed lookup leaves the result null but still counts as finished, so the waiter
            // wakes and reads it as out of reach.
            lookup->result.reset(status == 0 ? list : nullptr);
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
        return lookup;
    }
};

std::optional<ServiceAddress> serviceAddress(const std::string& link) {
    std::string port;
    size_t start = 0;
    if (startsWithNoCase(link, "https://")) {
        port = "443";
        start = 8;
    } else if (startsWithNoCase(link, "http://")) {
        port = "80";
        start = 7;
    } else {
        return std::nullopt;
    }
    size_t end = link.find_first_of("/?#", start);
    std::string authority = link.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Credentials before an '@' are not part of where the service is.
    if (size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);

    std::string host;
    std::string rest;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        host = authority.substr(1, close - 1);
        rest = authority.substr(close + 1);
    } else {
        // Without brackets the first colon ends the host, so a bare IPv6 address such as fe80::1
        // leaves "::1" as its port and is refused.
        size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        rest = colon == std::string::npos ? "" : authority.substr(colon);
    }
    if (!rest.empty()) {
        // A colon and at most five digits: this bound keeps stoi below from overflowing, and 99999
        // is then caught by the range test.
        if (rest[0] != ':' || rest.size() == 1 || rest.size() > 6)
            return std::nullopt;
        for (size_t i = 1; i < rest.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(rest[i])))
                return std::nullopt;
        if (std::stoi(rest.substr(1)) > 65535)
            return std::nullopt;
        port = rest.substr(1);
    }
    if (host.empty())
        return std::nullopt;
    return ServiceAddress{host, port};
}

// The thread starts in the body, once every member is initialised, because run() uses them at
// once. If eventfd fails, wake_ is -1 and the monitor still works, though a connect under way then
// ends only by its own result or the timeout.
ConnectivityMonitor::ConnectivityMonitor(ServiceAddress address, ConnectivityTiming timing)
    : address_(std::move(address)), timing_(timing), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    thread_ = std::thread([this] { run(); });
}

// The flag is set under the mutex so that run() cannot miss it between testing and sleeping. The
// eventfd ends a poll; a lookup wait sees the flag within one slice. The descriptor is closed only
// after the join, as the thread may be polling it until then.
ConnectivityMonitor::~ConnectivityMonitor() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (wake_ >= 0) {
        uint64_t one = 1;
        // The counter is not read back, so wake_ stays readable and any later poll returns at once
        // too.
        [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
    }
    thread_.join();
    if (wake_ >= 0)
        close(wake_);
}

unsigned ConnectivityMonitor::checks() {
    std::lock_guard lock(mutex_);
    return checks_;
}

// The count runs from the monitor's start, not from this call: to wait for one more check, pass
// checks() + 1.
bool ConnectivityMonitor::waitForChecks(unsigned count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return checks_ >= count; });
}

// Takes mutex_, so it must not be called with that lock held; run() tests stop_ directly for this
// reason. check() calls it while holding the lookup's mutex, so the order is lookup first, then
// mutex_.
bool ConnectivityMonitor::stopping() {
    std::lock_guard lock(mutex_);
    return stop_;
}

void ConnectivityMonitor::run() {
    for (;;) {
        std::optional<bool> verdict = check();
        if (!verdict)
            return;
        // Stored before the count goes up under the lock, so whoever sees the new count also sees
        // this verdict or a later one.
        connected_.store(*verdict, std::memory_order_relaxed);
        std::unique_lock lock(mutex_);
        ++checks_;
        changed_.notify_all();
        if (changed_.wait_for(lock, timing_.interval, [&] { return stop_; }))
            return;
    }
}

// One deadline covers everything: with a timeout of 1500 ms, a lookup of 1200 ms leaves 300 ms for
// all the addresses together.
std::optional<bool> ConnectivityMonitor::check() {
    const Clock::time_point deadline = Clock::now() + timing_.timeout;

    // A lookup that outlived the last check's timeout goes on here.
    if (!lookup_)
        lookup_ = NameLookup::start(address_.host, address_.port);
    AddrList addresses;
    {
        std::unique_lock lock(lookup_->mutex);
        while (!lookup_->finished) {
            if (stopping())
                return std::nullopt;
            auto slice = std::min<std::chrono::milliseconds>(
                kLookupSlice, std::chrono::milliseconds(millisecondsUntil(deadline)));
            // Time is up, but lookup_ is kept, so a slow resolver can still deliver to a later
            // check.
            if (slice.count() <= 0)
                return false;
            lookup_->done.wait_for(lock, slice);
        }
        addresses = std::move(lookup_->result);
    }
    // Done only after the lock's scope has ended, since this may be the last reference to the
    // mutex. The next check looks the name up afresh.
    lookup_.reset();
    if (!addresses)
        return false;

    for (addrinfo* a = addresses.get(); a; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        bool ok = false;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            // poll skips an entry with a negative descriptor, so a wake_ of -1 does no harm here.
            pollfd fds[] = {{fd, POLLOUT, 0}, {wake_, POLLIN, 0}};
            int ready;
            while ((ready = poll(fds, 2, millisecondsUntil(deadline))) < 0 && errno == EINTR) {
            }
            if (ready > 0 && fds[1].revents) {
                close(fd);
                return std::nullopt;
            }
            int error = 0;
            socklen_t length = sizeof error;
            // A socket also becomes writable when its connect was refused; SO_ERROR tells the two
            // apart.
            ok = ready > 0 && (fds[0].revents & POLLOUT) &&
                 getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        close(fd);
        if (ok)
            return true;
        if (stopping())
            return std::nullopt;
        if (millisecondsUntil(deadline) == 0)
            break;
    }
    return false;
}

} // namespace platform
