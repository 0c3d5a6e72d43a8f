#pragma once

#include <memory>

namespace engine {

class Node;

// Something that changes a node over time. Time is handed in as double seconds and every
// action gives back what it did not use, so a chain of actions stays exact: a call after
// 0.7 s + 0.5 s fires in the frame that crosses 1.2 s, whatever the frame length.
class Action {
public:
    virtual ~Action() = default;

    // Called once before the first step, and again whenever a repeat restarts the action.
    virtual void start(Node* target) {
        target_ = target;
        done_ = false;
    }
    // Advances by dt seconds; returns the time left over once the action has finished
    // (0 while it still runs).
    virtual double step(double dt) = 0;
    // A fresh copy in its start state, for repeats.
    virtual std::unique_ptr<Action> clone() const = 0;
    // Seconds the action takes; 0 for instant actions, infinity for endless ones.
    virtual double duration() const = 0;

    bool isDone() const { return done_; }
    // Marks the action as stopped: a chain that holds it ends without stepping further.
    void stop() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

    Node* target() const { return target_; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Node* target_ = nullptr;
    bool done_ = false;

private:
    bool stopped_ = false;
    int tag_ = -1;
};

} // namespace engine
