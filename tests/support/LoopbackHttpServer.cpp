/*
 * Runs a small HTTP server beside the test: the constructor binds a socket and starts an accept
 * thread, which gives each connection its own thread to read one request, look up the behaviour
 * set for its path and act it out. The test's thread and the server's threads share the routes,
 * the counters, the open sockets and the stopping flag, all under one mutex. Stopping raises the
 * flag, shuts the open sockets down, wakes the accept loop through a pipe and joins the threads
 * before it releases the descriptors and the TLS context they use.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

// Checked before each read of up to 4096 bytes, so a request can end at most 4095 bytes above this
// limit.
constexpr size_t kMaxRequestBytes = 16 * 1024;
constexpr size_t kHugeChunk = 64 * 1024;

const char* reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// `extra` holds whole header lines, each with its own CRLF, because the Connection line follows it
// directly.
std::string head(int status, const std::string& extra) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n" + extra +
           "Connection: close\r\n\r\n";
}

std::string lengthAndType(size_t length, const std::string& type) {
    return "Content-Length: " + std::to_string(length) + "\r\nContent-Type: " + type + "\r\n";
}

// "GET /path HTTP/1.1" gives "/path"; anything else gives "".
std::string target(const std::string& request) {
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2
    // characters from 4 on.
    size_t first = request.find(' ');
    if (first == std::string::npos)
        return {};
    size_t second = request.find(' ', first + 1);
    if (second == std::string::npos)
        return {};
    return request.substr(first + 1, second - first - 1);
}

// A key and a certificate for 127.0.0.1, signed by themselves, valid for a day.
SSL_CTX* selfSignedContext() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    bool made = key && cert && context;
    if (made) {
        // X.509 versions count from zero, so 2 means version 3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Starts a minute in the past, so the certificate is already valid at the first handshake.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 60 * 60);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        // Signing comes after every field is set, because the signature covers them all.
        made = X509_sign(cert, key, EVP_sha256()) > 0 && SSL_CTX_use_certificate(context, cert) == 1 &&
               SSL_CTX_use_PrivateKey(context, key) == 1;
    }
    // The context holds its own references to both, so they are released whether or not it worked;
    // these calls accept null.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!made) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

} // namespace

// One connection, plain or through TLS.
class LoopbackHttpServer::Link {
public:
    explicit Link(int fd) : fd_(fd) {}
    ~Link() {
        // The TLS closing notice needs the descriptor still open. Link does not own it: serve
        // closes it once the Link is gone.
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // False when the client broke the handshake off (it did not trust the certificate).
    bool startTls(SSL_CTX* context) {
        ssl_ = SSL_new(context);
        if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1)
            return false;
        if (SSL_accept(ssl_) == 1)
            return true;
        ERR_clear_error();
        return false;
    }

    // A TLS read gives -1 for an end as well as for an error, while a plain one gives 0 at the
    // end, so callers must stop at anything not above zero.
    ssize_t read(char* buffer, size_t size) {
        if (ssl_) {
            int n = SSL_read(ssl_, buffer, static_cast<int>(size));
            return n > 0 ? n : -1;
        }
        for (;;) {
            ssize_t n = ::recv(fd_, buffer, size, 0);
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }

    // One write may take only part of the data, so this goes on from `done` until all is sent;
    // false means the connection is no longer usable.
    bool sendAll(const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n;
            if (ssl_) {
                int wrote = SSL_write(ssl_, data.data() + done, static_cast<int>(data.size() - done));
                n = wrote > 0 ? wrote : -1;
            } else {
                // Without MSG_NOSIGNAL, sending to a client that has already closed would raise
                // SIGPIPE, which ends the whole test process by default.
                n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR)
                    continue;
            }
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int fd_;
    SSL* ssl_ = nullptr;
};

LoopbackHttpServer::LoopbackHttpServer(Transport transport) {
    if (transport == Transport::SelfSignedTls) {
        tls_ = selfSignedContext();
        if (!tls_)
            throw std::runtime_error("loopback server: cannot make a certificate");
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("loopback server: socket failed");
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads back which it was.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    int fds[2];
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe2(fds, O_CLOEXEC) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    // Started last, because the loop reads the listening socket, the pipe and the TLS context
    // without a lock.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so that a thread in pause cannot miss the notification between
        // testing the flag and going to sleep.
        stopping_ = true;
        // Unblocks connections waiting in recv or send.
        for (int fd : open_)
            ::shutdown(fd, SHUT_RDWR);
    }
    stopped_.notify_all();
    char byte = 0;
    // The byte is never read; it only makes the pipe readable, which ends the endless poll in
    // acceptLoop.
    while (::write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
    }
    // The acceptor goes first, since it alone adds to connections_; after that the list can be
    // walked without the lock. The lock must be free here, because each connection takes it to
    // finish.
    acceptor_.join();
    for (auto& connection : connections_)
        connection.join();
    ::close(listenFd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    SSL_CTX_free(tls_);
}

// Replaces an earlier behaviour of the same path and may be called while the server runs; the
// path's hit count stays.
void LoopbackHttpServer::set(const std::string& path, Behaviour behaviour) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(behaviour);
}

void LoopbackHttpServer::route(const std::string& path, Reply reply) {
    Behaviour b;
    b.reply = std::move(reply);
    set(path, std::move(b));
}

void LoopbackHttpServer::refuse(const std::string& path) {
    Behaviour b;
    b.kind = Kind::Refuse;
    set(path, std::move(b));
}

void LoopbackHttpServer::stall(const std::string& path) {
    Behaviour b;
    b.kind = Kind::Stall;
    set(path, std::move(b));
}

// With "abc" and a declared length of 10, the client is told to expect 10 bytes and gets 3 before
// the close.
void LoopbackHttpServer::truncate(const std::string& path, std::string sent, size_t declaredLength) {
    Behaviour b;
    b.kind = Kind::Truncate;
    b.reply.body = std::move(sent);
    b.length = declaredLength;
    set(path, std::move(b));
}

void LoopbackHttpServer::huge(const std::string& path, size_t bytes) {
    Behaviour b;
    b.kind = Kind::Huge;
    b.length = bytes;
    set(path, std::move(b));
}

void LoopbackHttpServer::redirect(const std::string& path, const std::string& location, int status) {
    Behaviour b;
    b.kind = Kind::Redirect;
    b.reply.status = status;
    b.location = location;
    set(path, std::move(b));
}

void LoopbackHttpServer::drip(const std::string& path, std::string body, std::chrono::milliseconds interval) {
    Behaviour b;
    b.kind = Kind::Drip;
    b.reply.body = std::move(body);
    b.interval = interval;
    set(path, std::move(b));
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

int LoopbackHttpServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

int LoopbackHttpServer::refusedHandshakes() const {
    std::lock_guard lock(mutex_);
    return refusedHandshakes_;
}

void LoopbackHttpServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the listening socket, so a stop wins over a connection that is waiting
        // to be accepted.
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(mutex_);
        // The destructor has already shut down the sockets it knew of, so one accepted after that
        // is closed here instead of being served.
        if (stopping_) {
            ::close(fd);
            return;
        }
        // Inserted before its thread starts, so serve's erase comes later and the destructor can
        // reach every socket being served.
        open_.insert(fd);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackHttpServer::serve(int fd) {
    {
        Link link(fd);
        if (tls_ && !link.startTls(tls_)) {
            std::lock_guard lock(mutex_);
            ++refusedHandshakes_;
        } else {
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
                ssize_t n = link.read(buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }

            std::string path = target(request);
            // A request without two spaces, such as an empty one, is neither counted nor answered.
            if (!path.empty()) {
                Behaviour behaviour;
                behaviour.reply = {404, "not found", "text/plain"};
                {
                    std::lock_guard lock(mutex_);
                    // Counted before the route is looked up, so paths that answer 404 have hits
                    // too.
                    ++hits_[path];
                    if (auto it = routes_.find(path); it != routes_.end())
                        behaviour = it->second;
                }
                // Works on a copy and without the lock: a slow answer holds up nobody, a later
                // change of route does not touch it, and pause can take the mutex itself.
                answer(link, behaviour);
            }
        }
    }

    {
        std::lock_guard lock(mutex_);
        // Forgotten before it is closed, because the system may give the number to a new
        // connection at once, and the destructor or this erase could then hit the wrong socket.
        open_.erase(fd);
    }
    ::close(fd);
}

void LoopbackHttpServer::answer(Link& link, const Behaviour& b) {
    switch (b.kind) {
    case Kind::Reply:
        link.sendAll(head(b.reply.status, lengthAndType(b.reply.body.size(), b.reply.contentType)) +
                     b.reply.body);
        break;
    case Kind::Refuse:
        break;
    case Kind::Stall:
        pause(std::chrono::milliseconds{0});
        break;
    case Kind::Truncate:
        link.sendAll(head(200, lengthAndType(b.length, b.reply.contentType)) + b.reply.body);
        break;
    case Kind::Huge: {
        if (!link.sendAll(head(200, "Content-Type: application/octet-stream\r\n")))
            break;
        const std::string chunk(kHugeChunk, 'x');
        for (size_t sent = 0; sent < b.length; sent += chunk.size()) {
            // The last piece is cut to fit: 100000 bytes go out as 65536 and then 34464. A client
            // that hangs up makes the send fail, which ends the stream early.
            if (!link.sendAll(chunk.substr(0, std::min(chunk.size(), b.length - sent))))
                break;
        }
        break;
    }
    case Kind::Redirect:
        link.sendAll(head(b.reply.status, "Location: " + b.location + "\r\nContent-Length: 0\r\n"));
        break;
    case Kind::Drip:
        if (!link.sendAll(head(200, lengthAndType(b.reply.body.size(), b.reply.contentType))))
            break;
        for (char c : b.reply.body) {
            // The interval must be above zero, since pause takes zero as a wait for the stop and
            // no body byte would follow.
            if (!pause(b.interval) || !link.sendAll(std::string(1, c)))
                break;
        }
        break;
    }
}

bool LoopbackHttpServer::pause(std::chrono::milliseconds interval) {
    std::unique_lock lock(mutex_);
    auto stopping = [this] { return stopping_; };
    if (interval.count() == 0) {
        stopped_.wait(lock, stopping);
        return false;
    }
    // wait_for returns the flag's value when it ends, so running out the interval gives true here
    // and a stop gives false. The predicate also keeps a spurious wake-up from cutting the wait
    // short.
    return !stopped_.wait_for(lock, interval, stopping);
}

} // namespace testsupport
