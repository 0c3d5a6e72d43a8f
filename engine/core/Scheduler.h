#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

// Timed callbacks of nodes, driven only by update(dt). An interval shorter than a frame
// catches up: a 0.01 s timer fires about 100 times a second, several times in one frame.
// Iteration meets mutation here: callbacks may schedule and unschedule. Unscheduled entries are
// marked and released after the walk; entries added during the walk first run next frame. A
// callback is moved out of its entry while it runs, so it may replace its own key.
class Scheduler {
public:
    static constexpr unsigned kForever = 0xffffffffu;

    // `repeat` counts the calls after the first; kForever never stops.
    void schedule(Node* target, std::function<void(float)> fn, const std::string& key, double interval,
                  unsigned repeat, double delay);
    void unschedule(const Node* target, const std::string& key);
    void unscheduleAllForTarget(const Node* target);
    void unscheduleAll();
    bool isScheduled(const Node* target, const std::string& key) const;

    void update(double dt);

private:
    struct Entry {
        Node* target;
        std::weak_ptr<Node> keepAlive;
        std::string key;
        std::function<void(float)> fn;
        double interval;
        double delay;
        double elapsed = 0;
        unsigned remaining;
        bool delayDone;
        bool dead = false;
        // Counts replacements of fn, so a call knows whether to put its callback back.
        unsigned generation = 0;
    };
    // One entry's share of update(): its delay, then its per-frame call or its interval calls.
    void updateEntry(size_t i, double dt);
    // False while the delay runs, and when the call at its end leaves nothing more this frame.
    bool endDelay(size_t i);
    void callPerFrame(size_t i, double dt);
    // Every interval that has passed gets its call: a short interval fires several times a frame.
    void catchUp(size_t i);
    // A call used one of the repeats; the call after the last repeat ends the entry.
    void countCall(size_t i);
    void call(size_t i, float dt);
    void compact();

    std::vector<Entry> entries_;
    // Kept for its capacity: compact() moves the dead callbacks here before releasing them.
    std::vector<std::function<void(float)>> graveyard_;
    bool updating_ = false;
};

} // namespace engine
