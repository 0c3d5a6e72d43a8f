#pragma once

#include "engine/net/HttpResponse.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// GET requests run on one worker thread; every completion is handed to the main thread and
// runs during drainMainThreadQueue, so callbacks never race the scene graph. Call it from the
// main thread.
class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    static HttpClient& get();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Runs on the worker once the transfer is over, before the response goes to the main thread:
    // heavy work on the body (decoding a picture) that must not take a frame's time. It must not
    // touch the scene graph; it hands its result to `done` through what both capture.
    using Prepare = std::function<void(const HttpResponse&)>;

    // With an owner, the callback is dropped when the owner has expired by delivery time, and
    // `prepare` is skipped when it has expired before; a request without one always delivers.
    // Failures are delivered too, never swallowed.
    void send(const std::string& url, const std::string& tag, Callback done,
              std::weak_ptr<const void> owner = {}, Prepare prepare = {});

    // Limits apply to requests sent after the call. Timeouts are in seconds.
    void setConnectTimeout(double seconds);
    void setTotalTimeout(double seconds);
    void setMaxBodyBytes(size_t bytes);

    // Requests sent and not yet delivered or dropped.
    size_t pending() const;

    // Stops the worker and joins it. Transfers in flight and completions not yet delivered are
    // dropped without calling back. A later send starts a fresh worker.
    void shutdown();

private:
    HttpClient();
    ~HttpClient();

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace engine
