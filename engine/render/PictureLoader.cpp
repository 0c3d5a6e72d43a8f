/*
 * Runs picture decodes on worker threads and lets the main thread wait for one or do it itself.
 * load() wraps the work in a closure, queue() stores it, and a worker in work() or the main thread
 * in take() claims it by moving its state from Queued to Running under the loader's mutex. That
 * mutex guards each picture's state as well as the queue; the image and error belong to whoever
 * claimed the picture until the state is Done.
 */
#include "engine/render/PictureLoader.h"

#include "engine/render/PictureHeader.h"

namespace engine {

PictureLoader& PictureLoader::get() {
    static PictureLoader loader;
    return loader;
}

PictureLoader::~PictureLoader() {
    {
        // Set under the mutex, so a worker cannot miss it between testing its condition and going
        // to sleep. A running decode is finished before the join returns; pictures still queued
        // are left.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

std::shared_ptr<PendingPicture> PictureLoader::load(const std::string& path, size_t maxBytes) {
    return queue([path, maxBytes](std::string& error) {
        std::optional<std::vector<uint8_t>> bytes = readPictureFile(path);
        if (!bytes) {
            error = "picture " + path + " cannot be read";
            return Image();
        }
        return Image::decode(*bytes, path, maxBytes, error);
    });
}

std::shared_ptr<PendingPicture> PictureLoader::load(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                    const std::string& what, size_t maxBytes) {
    // The closure shares ownership of the bytes, so they live until run() drops it.
    return queue([bytes = std::move(bytes), what, maxBytes](std::string& error) {
        return Image::decode(*bytes, what, maxBytes, error);
    });
}

std::shared_ptr<PendingPicture> PictureLoader::queue(PendingPicture::Decode decode) {
    // Plain new, because the constructor is private and make_shared could not reach it.
    std::shared_ptr<PendingPicture> picture(new PendingPicture(std::move(decode)));
    {
        std::lock_guard lock(mutex_);
        // Started with the first picture, so a program that never loads one has no threads.
        while (threads_.size() < static_cast<size_t>(kPictureLoaderThreads))
            threads_.emplace_back([this] { work(); });
        queue_.push_back(picture);
        ++unfinished_;
    }
    wake_.notify_one();
    return picture;
}

void PictureLoader::work() {
    for (;;) {
        // Declared outside the lock's scope, so that dropping the last reference frees the picture
        // after the mutex is released.
        std::shared_ptr<PendingPicture> picture;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Tested before the queue, so stopping does not wait for the queue to empty.
            if (stopping_)
                return;
            picture = std::move(queue_.front());
            queue_.pop_front();
            // Taken by the main thread meanwhile, which counts it as finished itself.
            if (picture->state_ != PendingPicture::State::Queued)
                continue;
            // Only this thread holds it: its texture is gone, no one will ever look.
            if (picture.use_count() == 1) {
                picture->state_ = PendingPicture::State::Done;
                --unfinished_;
                done_.notify_all();
                continue;
            }
            picture->state_ = PendingPicture::State::Running;
        }
        picture->run();
        finished(*picture);
    }
}

void PictureLoader::finished(PendingPicture& picture) {
    {
        std::lock_guard lock(mutex_);
        picture.state_ = PendingPicture::State::Done;
        --unfinished_;
    }
    // Wakes everyone, since take() and finishAll() wait here for different conditions.
    done_.notify_all();
}

void PictureLoader::finishAll() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return unfinished_ == 0; });
}

bool PendingPicture::ready() const {
    std::lock_guard lock(PictureLoader::get().mutex_);
    return state_ == State::Done;
}

void PendingPicture::run() {
    // No lock is needed: the state is Running, so no other thread touches these fields until
    // finished() sets Done.
    image_ = decode_(error_);
    image_.premultiply();
    // Frees what the closure captured, such as the encoded bytes.
    decode_ = nullptr;
}

Image PendingPicture::take(std::string& error) {
    PictureLoader& loader = PictureLoader::get();
    std::unique_lock lock(loader.mutex_);
    if (state_ == State::Queued) {
        state_ = State::Running;
        // Released before decoding, so that the workers can go on meanwhile. The worker that later
        // pops this picture sees it is no longer Queued and skips it.
        lock.unlock();
        run();
        loader.finished(*this);
    } else {
        loader.done_.wait(lock, [this] { return state_ == State::Done; });
        lock.unlock();
    }
    // Done was set under the mutex after run() wrote these, so they are complete here. They are
    // moved out, which is why a picture can be taken only once.
    error = std::move(error_);
    return std::move(image_);
}

} // namespace engine
