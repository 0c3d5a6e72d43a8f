#include "engine/core/Scheduler.h"

#include "engine/core/Graveyard.h"
#include "engine/core/Node.h"

#include <algorithm>

namespace engine {
namespace {
// Sums of 1/60 drift by a few ulps; a timer due "now" must fire now.
constexpr double kEpsilon = 1e-7;
} // namespace

void Scheduler::schedule(Node* target, std::function<void(float)> fn, const std::string& key, double interval,
                         unsigned repeat, double delay) {
    // Scheduling a key again replaces its timing, as a player would expect of "do this every n s".
    for (auto& e : entries_)
        if (!e.dead && e.target == target && e.key == key) {
            e.fn = std::move(fn);
            e.interval = interval;
            e.remaining = repeat;
            e.delay = delay;
            e.delayDone = delay <= 0;
            e.elapsed = 0;
            ++e.generation;
            return;
        }
    entries_.push_back(
        Entry{target, target->weak_from_this(), key, std::move(fn), interval, delay, 0, repeat, delay <= 0});
}

void Scheduler::unschedule(const Node* target, const std::string& key) {
    for (auto& e : entries_)
        if (e.target == target && e.key == key)
            e.dead = true;
    if (!updating_)
        compact();
}

void Scheduler::unscheduleAllForTarget(const Node* target) {
    for (auto& e : entries_)
        if (e.target == target)
            e.dead = true;
    if (!updating_)
        compact();
}

void Scheduler::unscheduleAll() {
    for (auto& e : entries_)
        e.dead = true;
    if (!updating_)
        compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](auto& e) { return !e.dead && e.target == target && e.key == key; });
}

void Scheduler::update(double dt) {
    updating_ = true;
    // Entries added by a callback during the walk lie past n: they first run next frame.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i)
        updateEntry(i, dt);
    updating_ = false;
    compact();
}

// Entries are named by index throughout: a callback may add entries, which moves the vector.
void Scheduler::updateEntry(size_t i, double dt) {
    if (entries_[i].dead)
        return;
    // Held for the calls: a callback may drop the last other owner of its node.
    std::shared_ptr<Node> hold = entries_[i].keepAlive.lock();
    if (!hold) {
        entries_[i].dead = true;
        return;
    }
    if (!hold->isRunning())
        return;
    entries_[i].elapsed += dt;
    if (!entries_[i].delayDone && !endDelay(i))
        return;
    if (entries_[i].interval <= 0)
        callPerFrame(i, dt);
    else
        catchUp(i);
}

bool Scheduler::endDelay(size_t i) {
    if (entries_[i].elapsed + kEpsilon < entries_[i].delay)
        return false;
    entries_[i].elapsed -= entries_[i].delay;
    entries_[i].delayDone = true;
    // The first call comes at the end of the delay; the interval counts from there.
    call(i, static_cast<float>(entries_[i].delay));
    countCall(i);
    if (entries_[i].dead)
        return false;
    // A per-frame callback has had this frame's call; the rounding left of the delay must not
    // buy it a second one.
    if (entries_[i].interval <= 0) {
        entries_[i].elapsed = 0;
        return false;
    }
    return true;
}

void Scheduler::callPerFrame(size_t i, double dt) {
    if (entries_[i].elapsed <= 0)
        return;
    entries_[i].elapsed = 0;
    call(i, static_cast<float>(dt));
    countCall(i);
}

void Scheduler::catchUp(size_t i) {
    while (!entries_[i].dead && entries_[i].elapsed + kEpsilon >= entries_[i].interval) {
        entries_[i].elapsed -= entries_[i].interval;
        call(i, static_cast<float>(entries_[i].interval));
        countCall(i);
    }
}

void Scheduler::countCall(size_t i) {
    Entry& e = entries_[i];
    if (e.dead || e.remaining == kForever)
        return;
    if (e.remaining == 0)
        e.dead = true;
    else
        --e.remaining;
}

// The callback leaves its entry for the call: the vector may grow under it, and its key may be
// scheduled again, which would otherwise destroy the closure that is running. No copy, so no
// allocation however much it captures.
void Scheduler::call(size_t i, float dt) {
    std::function<void(float)> fn = std::move(entries_[i].fn);
    const unsigned generation = entries_[i].generation;
    fn(dt);
    if (entries_[i].generation == generation)
        entries_[i].fn = std::move(fn);
}

void Scheduler::compact() {
    if (std::none_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }))
        return;
    // A closure may hold the last owner of a node whose destructor unschedules.
    buryDead(entries_, graveyard_, &Entry::fn);
}

} // namespace engine
