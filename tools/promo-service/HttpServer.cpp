/*
 * Serves HTTP from one thread with non-blocking sockets and a poll loop. A connection first
 * collects bytes until parseHead gives a verdict, then its answer is serialised once into `out`
 * and sent as fast as the socket takes it, and then it drains until the client closes or goes
 * idle. readFrom and writeTo return whether to keep the connection, and run alone closes and
 * erases clients while serving. The handler is called inside the loop, so a slow one delays every
 * connection.
 */
#include "tools/promo-service/HttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace promoservice {
namespace {

// Used in two places: parseHead applies it to a request line that never ends, readFrom to a head
// whose blank line never comes.
constexpr size_t kMaxHeadBytes = 16 * 1024;
// Often enough to drop idle connections on time; a stop or a connection wakes the loop at once.
constexpr int kSweepMs = 500;

// Covers the statuses this service sends; any other number gets the text of a 500, so a new status
// needs its own case here.
const char* reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Internal Server Error";
    }
}

Response plain(int status, const std::string& text) {
    return {status, "text/plain; charset=utf-8", text + "\n"};
}

} // namespace

// Called again with everything received so far each time bytes arrive, so it keeps no state.
// `request` is filled only on Complete.
HeadState parseHead(const std::string& received, Request& request) {
    size_t lineEnd = received.find("\r\n");
    if (lineEnd == std::string::npos)
        return received.size() > kMaxHeadBytes ? HeadState::Bad : HeadState::Incomplete;
    const std::string line = received.substr(0, lineEnd);
    size_t first = line.find(' ');
    // Passes npos on when there is no first space, since npos + 1 would wrap to 0 and start the
    // search over.
    size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    // Exactly two spaces are allowed, and the method may not be empty: "GET /a HTTP/1.1" passes,
    // "GET /a" and "GET /a b HTTP/1.1" do not.
    if (first == 0 || second == std::string::npos || line.find(' ', second + 1) != std::string::npos)
        return HeadState::Bad;
    std::string target = line.substr(first + 1, second - first - 1);
    if (target.empty() || target[0] != '/' || !line.substr(second + 1).starts_with("HTTP/1."))
        return HeadState::Bad;
    // Checked only after the request line, so a malformed line is refused at once instead of
    // waiting for the rest of the head.
    if (received.find("\r\n\r\n") == std::string::npos)
        return HeadState::Incomplete;
    request.method = line.substr(0, first);
    // Without a query or fragment the search gives npos and the whole target is kept; "/a?b=1"
    // becomes "/a".
    request.path = target.substr(0, target.find_first_of("?#"));
    return HeadState::Complete;
}

// For HEAD the length is still that of the body a GET would bring, as HTTP allows, though the body
// itself is left out.
std::string serialise(const Request& request, const Response& response) {
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n" +
                      "Content-Length: " + std::to_string(response.body.size()) + "\r\n" +
                      "Content-Type: " + response.contentType + "\r\n";
    // HTTP requires a 405 to name the methods that are allowed.
    if (response.status == 405)
        out += "Allow: GET, HEAD\r\n";
    out += "Connection: close\r\n\r\n";
    if (request.method != "HEAD")
        out += response.body;
    return out;
}

HttpServer::HttpServer(uint16_t port, std::chrono::milliseconds idleLimit) : idleLimit_(idleLimit) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("cannot make a socket");
    // Lets a restarted service bind its port again while old connections to it still linger in
    // TIME_WAIT.
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    // getsockname overwrites `address` with the bound one, which is how the port chosen by the
    // system for port 0 becomes known.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // Saved first, because close may change errno. The destructor does not run when a
        // constructor throws, so the socket has to be closed here.
        int error = errno;
        ::close(listenFd_);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + " (" +
                                 std::string(strerror(error)) + ")");
    }
    port_ = ntohs(address.sin_port);
}

HttpServer::~HttpServer() {
    for (auto& [fd, client] : clients_)
        ::close(fd);
    ::close(listenFd_);
}

void HttpServer::run(const Handler& handler, int stopFd) {
    std::vector<pollfd> fds;
    for (;;) {
        // Rebuilt every round, since clients come and go and switch between reading and writing.
        // Entries 0 and 1 are fixed; clients start at 2.
        fds.clear();
        fds.push_back({stopFd, POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        for (auto& [fd, client] : clients_)
            fds.push_back({fd, static_cast<short>(client.sent < client.out.size() ? POLLOUT : POLLIN), 0});
        // A signal that interrupts the wait is no failure; the next round sees the stop descriptor
        // if the handler wrote to it.
        if (::poll(fds.data(), fds.size(), kSweepMs) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        if (fds[0].revents != 0)
            return;
        // Runs before any client is closed in this round, so a new connection cannot be given the
        // number of a descriptor still listed in `fds`. New clients are not in `fds` yet and are
        // first polled in the next round.
        if (fds[1].revents & POLLIN)
            accept();

        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 2; i < fds.size(); ++i) {
            auto it = clients_.find(fds[i].fd);
            if (it == clients_.end())
                continue;
            Client& client = it->second;
            bool keep = true;
            // The order matters: errors first, then the work at hand, and the idle limit only for
            // a connection with no event this round.
            if (fds[i].revents & (POLLERR | POLLNVAL))
                keep = false;
            else if (fds[i].revents & POLLOUT)
                keep = writeTo(fds[i].fd, client);
            else if (fds[i].revents & (POLLIN | POLLHUP))
                keep = readFrom(fds[i].fd, client, handler);
            else if (now - client.lastActive > idleLimit_)
                keep = false;
            if (!keep) {
                ::close(fds[i].fd);
                clients_.erase(it);
            }
        }
    }
}

// Takes all waiting connections, until accept4 fails, as it does with EAGAIN once the queue is
// empty. The listening socket must be non-blocking, or the last call would hang the loop.
void HttpServer::accept() {
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        clients_[fd] = Client{{}, {}, 0, std::chrono::steady_clock::now(), false};
    }
}

bool HttpServer::readFrom(int fd, Client& client, const Handler& handler) {
    char buffer[4096];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0)
        return errno == EAGAIN || errno == EINTR;
    // Closed: before a whole request there is nothing to answer; after the answer we are done.
    if (n == 0)
        return false;
    // Bytes after the answer are read and dropped, so that none lie unread at the close. They do
    // not renew `lastActive`.
    if (client.draining)
        return true;
    client.in.append(buffer, static_cast<size_t>(n));
    client.lastActive = std::chrono::steady_clock::now();

    Request request;
    Response response;
    switch (parseHead(client.in, request)) {
    case HeadState::Incomplete:
        // An endless request line has already come back as Bad and gets 400, so 431 is for a good
        // request line followed by too many header bytes.
        if (client.in.size() <= kMaxHeadBytes)
            return true;
        response = plain(431, "request head too large");
        break;
    case HeadState::Bad:
        response = plain(400, "bad request");
        break;
    case HeadState::Complete:
        response = request.method == "GET" || request.method == "HEAD" ? handler(request)
                                                                       : plain(405, "only GET and HEAD");
        break;
    }
    // After a bad or oversized head the method is empty, which is not HEAD, so the error text is
    // sent.
    client.out = serialise(request, response);
    return writeTo(fd, client);
}

// Sends from `sent` onwards until the socket is full or all is out. On a full socket it returns
// true, and run polls for POLLOUT and calls it again. MSG_NOSIGNAL turns a write to a closed peer
// into an error instead of a SIGPIPE that would end the process.
bool HttpServer::writeTo(int fd, Client& client) {
    while (client.sent < client.out.size()) {
        ssize_t n =
            ::send(fd, client.out.data() + client.sent, client.out.size() - client.sent, MSG_NOSIGNAL);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        client.sent += static_cast<size_t>(n);
        client.lastActive = std::chrono::steady_clock::now();
    }
    // All sent: the client reads to the end and sees the close. We close once it has closed too
    // (or gone idle), since closing with its bytes unread could reset the answer away.
    if (!client.draining) {
        ::shutdown(fd, SHUT_WR);
        client.draining = true;
    }
    return true;
}

} // namespace promoservice
