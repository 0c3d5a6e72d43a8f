#pragma once

#include <functional>

namespace engine {

// Hands work to the main thread from any thread. The director runs the queued work at the
// start of its next step, in the order it was queued.
void runOnMainThread(std::function<void()> work);

// Runs what is queued now; work queued while it runs waits for the next call.
void drainMainThreadQueue();

// Drops what is queued without running it: a director that starts afresh must not carry out work
// meant for the game it replaced.
void discardMainThreadQueue();

} // namespace engine
