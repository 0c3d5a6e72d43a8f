#include "engine/net/HttpClient.h"

#include "engine/core/MainThread.h"
#include "engine/system/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <strings.h>
#include <thread>
#include <vector>

namespace engine {
namespace {

constexpr long kMaxRedirects = 5;

struct Limits {
    long connectMs = 10'000;
    long totalMs = 30'000;
    size_t maxBodyBytes = 8u << 20;
};

// One worker's lifetime. Completions queued for the main thread hold it, so a completion that
// outlives shutdown sees `open` false and is dropped instead of calling back.
struct Session {
    std::atomic<bool> open{true};
    std::atomic<size_t> pending{0};
};

struct Request {
    std::string url;
    std::string tag;
    HttpClient::Callback done;
    HttpClient::Prepare prepare;
    std::weak_ptr<const void> owner;
    bool hasOwner = false;
    Limits limits;
};

struct Transfer {
    Request request;
    CURL* easy = nullptr;
    std::vector<uint8_t> body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

long toMilliseconds(double seconds) {
    // curl reads 0 as "no limit"; a game transfer always has one.
    return std::max(1L, std::lround(seconds * 1000.0));
}

// A default weak_ptr and one whose object died both report expired(); only the first means
// "no owner given".
bool isGiven(const std::weak_ptr<const void>& owner) {
    std::weak_ptr<const void> none;
    return owner.owner_before(none) || none.owner_before(owner);
}

size_t receive(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->request.limits.maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body.insert(transfer->body.end(), data, data + bytes);
    return bytes;
}

void deliver(std::shared_ptr<Session> session, Request request, HttpResponse response) {
    runOnMainThread(
        [session = std::move(session), request = std::move(request), response = std::move(response)] {
            if (!session->open)
                return;
            session->pending.fetch_sub(1);
            if (!response.error.empty())
                log("http", "GET %s failed: %s", request.url.c_str(), response.error.c_str());
            else if (!response.succeeded())
                log("http", "GET %s answered status %ld", request.url.c_str(), response.status);
            // Held for the call: a handler may remove its own owner from the scene.
            std::shared_ptr<const void> owner = request.owner.lock();
            if (request.hasOwner && !owner)
                return;
            if (request.done)
                request.done(response);
        });
}

} // namespace

struct HttpClient::State {
    // Guards start and stop as a whole, so a send never starts a worker while an old one is
    // still being joined.
    std::mutex lifecycle;

    // Shared with the worker.
    mutable std::mutex mutex;
    std::deque<Request> incoming;
    bool stopping = false;
    std::shared_ptr<Session> session;
    Limits limits;

    CURLM* multi = nullptr;
    std::thread worker;
    // Touched only by the worker while it runs, then by shutdown after the join.
    std::vector<std::unique_ptr<Transfer>> transfers;

    void start();
    void run(std::shared_ptr<Session> session);
    void begin(const std::shared_ptr<Session>& session, Request request);
    void finish(const std::shared_ptr<Session>& session, CURL* easy, CURLcode result);
};

void HttpClient::State::start() {
    multi = curl_multi_init();
    auto fresh = std::make_shared<Session>();
    {
        std::lock_guard lock(mutex);
        stopping = false;
        session = fresh;
    }
    worker = std::thread([this, fresh] { run(fresh); });
}

void HttpClient::State::run(std::shared_ptr<Session> owned) {
    for (;;) {
        std::deque<Request> batch;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            batch.swap(incoming);
        }
        for (auto& request : batch)
            begin(owned, std::move(request));

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE)
                finish(owned, message->easy_handle, message->data.result);
        }
        // Woken early by curl_multi_wakeup when a request arrives or shutdown begins.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

void HttpClient::State::begin(const std::shared_ptr<Session>& owned, Request request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->easy = curl_easy_init();
    CURL* easy = transfer->easy;
    if (!easy) {
        HttpResponse response;
        response.tag = transfer->request.tag;
        response.error = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
        deliver(owned, std::move(transfer->request), std::move(response));
        return;
    }

    const Request& r = transfer->request;
    // A redirect may only leave plain http when the game itself asked for plain http.
    bool plain = strncasecmp(r.url.c_str(), "http:", 5) == 0;
    CURLcode set = CURLE_OK;
    auto option = [&](CURLoption key, auto value) {
        if (set == CURLE_OK)
            set = curl_easy_setopt(easy, key, value);
    };
    option(CURLOPT_URL, r.url.c_str());
    option(CURLOPT_PROTOCOLS_STR, "http,https");
    option(CURLOPT_REDIR_PROTOCOLS_STR, plain ? "http,https" : "https");
    option(CURLOPT_FOLLOWLOCATION, 1L);
    option(CURLOPT_MAXREDIRS, kMaxRedirects);
    option(CURLOPT_CONNECTTIMEOUT_MS, r.limits.connectMs);
    option(CURLOPT_TIMEOUT_MS, r.limits.totalMs);
    option(CURLOPT_NOSIGNAL, 1L);
    // Said out loud rather than left to the library's defaults: a promotion feed names what
    // the game opens next, so its peer must be the real one.
    option(CURLOPT_SSL_VERIFYPEER, 1L);
    option(CURLOPT_SSL_VERIFYHOST, 2L);
    // A declared length over the cap ends the transfer before any of its body arrives; the
    // write callback catches the bodies that do not declare one.
    option(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.limits.maxBodyBytes));
    option(CURLOPT_WRITEFUNCTION, &receive);
    option(CURLOPT_WRITEDATA, static_cast<void*>(transfer.get()));
    option(CURLOPT_PRIVATE, static_cast<void*>(transfer.get()));
    option(CURLOPT_ERRORBUFFER, transfer->errorBuffer);

    if (set == CURLE_OK && curl_multi_add_handle(multi, easy) != CURLM_OK)
        set = CURLE_FAILED_INIT;
    if (set != CURLE_OK) {
        // Never run a transfer with only some of its limits in place.
        curl_easy_cleanup(easy);
        HttpResponse response;
        response.tag = transfer->request.tag;
        response.error = curl_easy_strerror(set);
        deliver(owned, std::move(transfer->request), std::move(response));
        return;
    }
    transfers.push_back(std::move(transfer));
}

void HttpClient::State::finish(const std::shared_ptr<Session>& owned, CURL* easy, CURLcode result) {
    char* privateData = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &privateData);
    auto* transfer = reinterpret_cast<Transfer*>(privateData);

    HttpResponse response;
    response.tag = transfer->request.tag;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (result == CURLE_OK) {
        response.body = std::move(transfer->body);
    } else if (transfer->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        response.error = "body too large";
    } else {
        response.error = transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(result);
    }

    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    // An owner gone already would drop the answer: no work for it.
    const Request& r = transfer->request;
    if (r.prepare && !(r.hasOwner && r.owner.expired()))
        r.prepare(response);
    deliver(owned, std::move(transfer->request), std::move(response));
    std::erase_if(transfers, [transfer](const auto& t) { return t.get() == transfer; });
}

HttpClient& HttpClient::get() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : state_(std::make_unique<State>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

HttpClient::~HttpClient() {
    shutdown();
    curl_global_cleanup();
}

void HttpClient::send(const std::string& url, const std::string& tag, Callback done,
                      std::weak_ptr<const void> owner, Prepare prepare) {
    Request request;
    request.url = url;
    request.tag = tag;
    request.done = std::move(done);
    request.prepare = std::move(prepare);
    request.hasOwner = isGiven(owner);
    request.owner = std::move(owner);

    std::lock_guard life(state_->lifecycle);
    if (!state_->worker.joinable())
        state_->start();
    std::lock_guard lock(state_->mutex);
    request.limits = state_->limits;
    state_->incoming.push_back(std::move(request));
    state_->session->pending.fetch_add(1);
    curl_multi_wakeup(state_->multi);
}

void HttpClient::setConnectTimeout(double seconds) {
    std::lock_guard lock(state_->mutex);
    state_->limits.connectMs = toMilliseconds(seconds);
}

void HttpClient::setTotalTimeout(double seconds) {
    std::lock_guard lock(state_->mutex);
    state_->limits.totalMs = toMilliseconds(seconds);
}

void HttpClient::setMaxBodyBytes(size_t bytes) {
    std::lock_guard lock(state_->mutex);
    state_->limits.maxBodyBytes = bytes;
}

size_t HttpClient::pending() const {
    std::lock_guard lock(state_->mutex);
    return state_->session ? state_->session->pending.load() : 0;
}

void HttpClient::shutdown() {
    std::lock_guard life(state_->lifecycle);
    if (!state_->worker.joinable())
        return;
    std::deque<Request> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->session->open = false;
        state_->session.reset();
        dropped.swap(state_->incoming);
        curl_multi_wakeup(state_->multi);
    }
    state_->worker.join();
    // Dropped callbacks and their captures die here, on the caller's thread, not the worker's.
    for (auto& transfer : state_->transfers) {
        curl_multi_remove_handle(state_->multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
    }
    state_->transfers.clear();
    curl_multi_cleanup(state_->multi);
    state_->multi = nullptr;
}

} // namespace engine
