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
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].dead)
            continue;
        std::shared_ptr<Node> hold = entries_[i].keepAlive.lock();
        if (!hold) {
            entries_[i].dead = true;
            continue;
        }
        if (!hold->isRunning())
            continue;
        entries_[i].elapsed += dt;
        if (!entries_[i].delayDone) {
            if (entries_[i].elapsed + kEpsilon < entries_[i].delay)
                continue;
            entries_[i].elapsed -= entries_[i].delay;
            entries_[i].delayDone = true;
            // The first call comes at the end of the delay; the interval counts from there.
            call(i, static_cast<float>(entries_[i].delay));
            if (entries_[i].dead)
                continue;
            if (entries_[i].remaining == 0) {
                entries_[i].dead = true;
                continue;
            }
            if (entries_[i].remaining != kForever)
                --entries_[i].remaining;
            // A per-frame callback has had this frame's call; the rounding left of the delay
            // must not buy it a second one.
            if (entries_[i].interval <= 0) {
                entries_[i].elapsed = 0;
                continue;
            }
        }
        if (entries_[i].interval <= 0) {
            if (entries_[i].elapsed > 0) {
                entries_[i].elapsed = 0;
                call(i, static_cast<float>(dt));
                if (!entries_[i].dead && entries_[i].remaining != kForever && entries_[i].remaining-- == 0)
                    entries_[i].dead = true;
            }
            continue;
        }
        while (!entries_[i].dead && entries_[i].elapsed + kEpsilon >= entries_[i].interval) {
            entries_[i].elapsed -= entries_[i].interval;
            call(i, static_cast<float>(entries_[i].interval));
            if (entries_[i].dead)
                break;
            if (entries_[i].remaining != kForever && entries_[i].remaining-- == 0)
                entries_[i].dead = true;
        }
    }
    updating_ = false;
    compact();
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
