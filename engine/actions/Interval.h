#pragma once

#include "engine/core/Action.h"

namespace engine {

// An action that runs over a fixed time and sets its state from the fraction done (0..1).
class IntervalAction : public Action {
public:
    explicit IntervalAction(double duration) : duration_(duration) {}

    void start(Node* target) override {
        Action::start(target);
        elapsed_ = 0;
        begin();
    }
    double step(double dt) override;
    double duration() const override { return duration_; }
    double elapsed() const { return elapsed_; }

    // Sets the state at fraction t of the time; t is 1 exactly at the end.
    virtual void update(float t) = 0;

protected:
    // Reads the target's start state.
    virtual void begin() {}

private:
    double duration_;
    double elapsed_ = 0;
};

// An action that acts once and takes no time.
class InstantAction : public Action {
public:
    double step(double dt) override {
        if (!done_) {
            done_ = true;
            perform();
        }
        return dt;
    }
    double duration() const override { return 0; }

protected:
    virtual void perform() = 0;
};

} // namespace engine
