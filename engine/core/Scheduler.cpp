#include "engine/core/Scheduler.h"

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
            auto fn = entries_[i].fn;
            fn(static_cast<float>(entries_[i].delay));
            if (entries_[i].dead)
                continue;
            if (entries_[i].remaining == 0) {
                entries_[i].dead = true;
                continue;
            }
            if (entries_[i].remaining != kForever)
                --entries_[i].remaining;
        }
        if (entries_[i].interval <= 0) {
            if (entries_[i].elapsed > 0) {
                entries_[i].elapsed = 0;
                auto fn = entries_[i].fn;
                fn(static_cast<float>(dt));
                if (!entries_[i].dead && entries_[i].remaining != kForever && entries_[i].remaining-- == 0)
                    entries_[i].dead = true;
            }
            continue;
        }
        while (!entries_[i].dead && entries_[i].elapsed + kEpsilon >= entries_[i].interval) {
            entries_[i].elapsed -= entries_[i].interval;
            auto fn = entries_[i].fn;
            fn(static_cast<float>(entries_[i].interval));
            if (entries_[i].dead)
                break;
            if (entries_[i].remaining != kForever && entries_[i].remaining-- == 0)
                entries_[i].dead = true;
        }
    }
    updating_ = false;
    compact();
}

void Scheduler::compact() {
    auto it = std::stable_partition(entries_.begin(), entries_.end(), [](auto& e) { return !e.dead; });
    if (it == entries_.end())
        return;
    std::vector<Entry> graveyard(std::make_move_iterator(it), std::make_move_iterator(entries_.end()));
    entries_.erase(it, entries_.end());
}

} // namespace engine
