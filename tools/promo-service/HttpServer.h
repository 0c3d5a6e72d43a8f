#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace promoservice {

struct Response {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
};

struct Request {
    std::string method;
    // The path of the request target, without its query.
    std::string path;
};

// The head of a request as far as it has arrived: Complete once the blank line is in, Bad when
// the request line is not "METHOD /target HTTP/1.x".
enum class HeadState { Incomplete, Complete, Bad };
HeadState parseHead(const std::string& received, Request& request);

// The bytes that go back for a request: status line, length, type, "Connection: close", and
// the body unless the method was HEAD.
std::string serialise(const Request& request, const Response& response);

// An HTTP/1.1 server on 127.0.0.1 with one thread: every connection gets one answer and is
// closed. GET and HEAD are served, other methods get 405, a bad or oversized head 400 or 431.
// Connections are served side by side, so a client that connects and sends nothing (a
// connectivity check) holds up no one; one that sends nothing for `idleLimit` is dropped.
class HttpServer {
public:
    using Handler = std::function<Response(const Request&)>;

    // Port 0 takes a free one. Throws std::runtime_error when it cannot listen.
    explicit HttpServer(uint16_t port, std::chrono::milliseconds idleLimit = std::chrono::seconds(10));
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    uint16_t port() const { return port_; }

    // Serves until `stopFd` becomes readable (a pipe that a signal handler writes to).
    void run(const Handler& handler, int stopFd);

private:
    struct Client {
        std::string in;
        std::string out;
        size_t sent = 0;
        std::chrono::steady_clock::time_point lastActive;
        // Answered and half-closed: waiting for the client to close its side.
        bool draining = false;
    };

    void accept();
    // False when the connection is done with, answered or dropped.
    bool readFrom(int fd, Client& client, const Handler& handler);
    bool writeTo(int fd, Client& client);

    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::chrono::milliseconds idleLimit_;
    std::map<int, Client> clients_;
};

} // namespace promoservice
