/*
 * Passes work to the main thread through a list guarded by a mutex.
 */
#include "engine/core/MainThread.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex queueMutex;
std::vector<std::function<void()>> pending;
} // namespace

void runOnMainThread(std::function<void()> work) {
    std::lock_guard lock(queueMutex);
    pending.push_back(std::move(work));
}

void drainMainThreadQueue() {
    // The batch runs after the lock is released, so work may call runOnMainThread() itself without
    // deadlocking on the mutex.
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex);
        batch.swap(pending);
    }
    for (auto& work : batch)
        work();
}

void discardMainThreadQueue() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(queueMutex);
        dropped.swap(pending);
    }
}

} // namespace engine
