#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace testsupport {

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
};

// An HTTP/1.1 server on 127.0.0.1 and a free port, for tests of code that talks to the web.
// Each connection gets one answer and is closed. Paths without a route answer 404. Besides
// plain replies it can misbehave in the ways a real server or network does. With TLS it
// speaks HTTPS with a certificate it made for itself, which no client should trust.
class LoopbackHttpServer {
public:
    enum class Transport { Plain, SelfSignedTls };

    explicit LoopbackHttpServer(Transport transport = Transport::Plain);
    ~LoopbackHttpServer();

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void route(const std::string& path, Reply reply);
    // Reads the request and closes without a byte of answer.
    void refuse(const std::string& path);
    // Reads the request and never answers, until the server stops.
    void stall(const std::string& path);
    // Announces `declaredLength` bytes, sends `sent` (shorter), then closes.
    void truncate(const std::string& path, std::string sent, size_t declaredLength);
    // Streams `bytes` bytes without a Content-Length, ending at close, so only a limit
    // enforced while receiving can stop it.
    void huge(const std::string& path, size_t bytes);
    void redirect(const std::string& path, const std::string& location, int status = 302);
    // Sends the headers at once, then the body one byte per `interval`.
    void drip(const std::string& path, std::string body, std::chrono::milliseconds interval);

    int port() const { return port_; }
    // http:// or https://, as the transport is.
    std::string url(const std::string& path) const;
    // Requests seen for `path` (the request target as sent, query included).
    int hits(const std::string& path) const;
    // Connections whose TLS handshake the client broke off.
    int refusedHandshakes() const;

private:
    enum class Kind { Reply, Refuse, Stall, Truncate, Huge, Redirect, Drip };
    struct Behaviour {
        Kind kind = Kind::Reply;
        Reply reply;
        size_t length = 0;
        std::string location;
        std::chrono::milliseconds interval{0};
    };

    class Link;

    void set(const std::string& path, Behaviour behaviour);
    void acceptLoop();
    void serve(int fd);
    void answer(Link& link, const Behaviour& behaviour);
    // Waits up to `interval` (forever when zero); false once the server is stopping.
    bool pause(std::chrono::milliseconds interval);

    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = 0;
    ssl_ctx_st* tls_ = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, Behaviour> routes_;
    std::map<std::string, int> hits_;
    int refusedHandshakes_ = 0;
    std::set<int> open_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

} // namespace testsupport
