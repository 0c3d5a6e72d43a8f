#pragma once

#include "engine/render/Image.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// Threads that decode pictures. A screen asks for a few dozen while it builds; they decode while
// the build goes on, and the main thread lends a hand with the one it has to wait for.
inline constexpr int kPictureLoaderThreads = 3;

// One picture being decoded away from the main thread, filled once by whoever decodes it.
class PendingPicture {
public:
    bool ready() const;
    // The picture, premultiplied, when its pixels are needed now: decoded here if no thread has
    // started on it, else waited for. Empty when it did not decode, and `error` says why.
    // Main thread; once.
    Image take(std::string& error);

private:
    friend class PictureLoader;
    using Decode = std::function<Image(std::string& error)>;
    enum class State { Queued, Running, Done };

    explicit PendingPicture(Decode decode) : decode_(std::move(decode)) {}
    // Runs the decode outside the loader's lock; the state says who may.
    void run();

    Decode decode_;
    State state_ = State::Queued;
    Image image_;
    std::string error_;
};

// Decodes and premultiplies pictures on kPictureLoaderThreads threads, in the order asked. It
// hands back only Images: textures, the cache and the GL stay on the main thread. A picture no
// one holds any more by the time a thread reaches it is not decoded at all.
class PictureLoader {
public:
    static PictureLoader& get();
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // A picture file by its full path (no asset lookup on the workers).
    std::shared_ptr<PendingPicture> load(const std::string& path, size_t maxBytes = kMaxPictureBytes);
    // Encoded bytes kept in memory; `what` names them in the error.
    std::shared_ptr<PendingPicture> load(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                         const std::string& what, size_t maxBytes);

    // Waits until every picture asked for so far has been decoded or dropped: for a test or a
    // benchmark that must know, never for a frame.
    void finishAll();

private:
    friend class PendingPicture;
    PictureLoader() = default;

    std::shared_ptr<PendingPicture> queue(PendingPicture::Decode decode);
    void work();
    void finished(PendingPicture& picture);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<PendingPicture>> queue_;
    // Pictures asked for and not yet decoded or dropped.
    size_t unfinished_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace engine
