/*
 * A composite is itself an action: it starts its children on its own target, steps them and
 * returns the part of the frame they left unused, so a chain of short actions loses no time
 * between frames. start must come before step, because it resets progress and passes the target
 * down. After stepping a child, composites check isStopped, since the child may have run code that
 * stopped the whole action. The factories at the end are the way in; the classes stay private
 * here.
 */
#include "engine/actions/Actions.h"

#include <algorithm>
#include <limits>

// Actions that time or combine others: waits, calls, sequences, groups, repeats and easing.
namespace engine {
namespace {

class Wait : public IntervalAction {
public:
    explicit Wait(double d) : IntervalAction(d) {}
    void update(float) override {}
    ActionPtr clone() const override { return std::make_unique<Wait>(duration()); }
};

class Call : public InstantAction {
public:
    explicit Call(std::function<void()> fn) : fn_(std::move(fn)) {}
    // The clone gets its own copy of the function, but whatever the function captured by reference
    // or pointer stays shared.
    ActionPtr clone() const override { return std::make_unique<Call>(fn_); }

protected:
    void perform() override {
        // The call may stop this action and release its own lambda: run a copy.
        auto fn = fn_;
        // Calling an empty std::function would throw.
        if (fn)
            fn();
    }
    std::function<void()> fn_;
};

std::vector<ActionPtr> cloneAll(const std::vector<ActionPtr>& list) {
    std::vector<ActionPtr> copy;
    copy.reserve(list.size());
    for (const auto& a : list)
        copy.push_back(a->clone());
    return copy;
}

// With children of 0.1 and 0.2 seconds, a step of 0.15 ends the first, which returns 0.05; the
// second starts and gets that 0.05 in the same frame.
class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> list) : list_(std::move(list)) {
        for (auto& a : list_)
            duration_ += a->duration();
    }
    void start(Node* target) override {
        Action::start(target);
        index_ = 0;
        // An empty list has nothing to start; its first step is done at once and returns all of
        // dt.
        if (!list_.empty())
            list_[0]->start(target);
    }
    double step(double dt) override {
        double left = dt;
        while (index_ < list_.size()) {
            left = list_[index_]->step(left);
            if (isStopped())
                return 0;
            if (!list_[index_]->isDone())
                return 0;
            // A child starts only once the one before it is done, so it reads the target state
            // that one left behind.
            if (++index_ < list_.size())
                list_[index_]->start(target_);
        }
        done_ = true;
        return left;
    }
    ActionPtr clone() const override { return std::make_unique<Sequence>(cloneAll(list_)); }
    double duration() const override { return duration_; }

private:
    std::vector<ActionPtr> list_;
    size_t index_ = 0;
    double duration_ = 0;
};

// Every child gets the full dt, and the time left over is the smallest any of them returns. With
// children of 0.1 and 0.3 seconds, steps of 0.25 and 0.1 finish the group with about 0.05 left,
// set by the longer child.
class Together : public Action {
public:
    explicit Together(std::vector<ActionPtr> list) : list_(std::move(list)) {
        for (auto& a : list_)
            duration_ = std::max(duration_, a->duration());
    }
    void start(Node* target) override {
        Action::start(target);
        for (auto& a : list_)
            a->start(target);
    }
    double step(double dt) override {
        double left = dt;
        bool all = true;
        for (auto& a : list_) {
            if (a->isDone())
                continue;
            left = std::min(left, a->step(dt));
            if (isStopped())
                return 0;
            all = all && a->isDone();
        }
        if (!all)
            return 0;
        done_ = true;
        return left;
    }
    ActionPtr clone() const override { return std::make_unique<Together>(cloneAll(list_)); }
    double duration() const override { return duration_; }

private:
    std::vector<ActionPtr> list_;
    double duration_ = 0;
};

// With an inner action of 0.1 seconds and three times, a step of 0.25 completes two turns and puts
// the last 0.05 into the third.
class Repeat : public Action {
public:
    // times == 0 repeats forever.
    Repeat(ActionPtr inner, unsigned times) : inner_(std::move(inner)), times_(times) {}
    void start(Node* target) override {
        Action::start(target);
        count_ = 0;
        inner_->start(target);
    }
    double step(double dt) override {
        double left = dt;
        for (;;) {
            left = inner_->step(left);
            if (isStopped() || !inner_->isDone())
                return 0;
            ++count_;
            if (times_ != 0 && count_ >= times_) {
                done_ = true;
                return left;
            }
            // Starting again makes an interval action call begin, so each turn reads the target's
            // state afresh.
            inner_->start(target_);
            // An inner action that takes no time runs once a frame, never in a tight loop.
            if (inner_->duration() <= 0)
                return 0;
            // A turn that ends exactly on this frame hands over at once: the next turn shows its
            // start now, or an animation would hold its last picture one frame too long.
            if (left <= 0) {
                inner_->step(0);
                return 0;
            }
        }
    }
    ActionPtr clone() const override { return std::make_unique<Repeat>(inner_->clone(), times_); }
    double duration() const override {
        // Infinity, not the product with 0, which would look like an action that takes no time.
        return times_ == 0 ? std::numeric_limits<double>::infinity() : inner_->duration() * times_;
    }

private:
    ActionPtr inner_;
    unsigned times_;
    unsigned count_ = 0;
};

// Keeps the time itself and uses only the inner action's start and update; the inner step is never
// called.
class BounceOut : public IntervalAction {
public:
    // The base is initialised before inner_, so the duration is read before release empties the
    // pointer. The cast needs an IntervalAction, which bounceOut checks first.
    explicit BounceOut(ActionPtr inner)
        : IntervalAction(inner->duration()), inner_(static_cast<IntervalAction*>(inner.release())) {}
    void update(float t) override { inner_->update(bounceOutCurve(t)); }
    ActionPtr clone() const override { return std::make_unique<BounceOut>(inner_->clone()); }

protected:
    void begin() override { inner_->start(target_); }
    std::unique_ptr<IntervalAction> inner_;
};

} // namespace

// Four parabolas that meet at 1, with low points of 0, 0.75, 0.9375 and 0.984375. For t = 0.5 the
// second applies: the shifted t is about -0.045, giving 0.7656. At t = 1 the last one gives 1, so
// the inner action ends on its goal.
float bounceOutCurve(float t) {
    if (t < 1 / 2.75f)
        return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

ActionPtr wait(double d) {
    return std::make_unique<Wait>(d);
}
ActionPtr call(std::function<void()> fn) {
    return std::make_unique<Call>(std::move(fn));
}
ActionPtr sequence(std::vector<ActionPtr> list) {
    return std::make_unique<Sequence>(std::move(list));
}
ActionPtr together(std::vector<ActionPtr> list) {
    return std::make_unique<Together>(std::move(list));
}
ActionPtr repeat(ActionPtr a, unsigned times) {
    // Repeat takes 0 as forever, so a request for 0 times runs once instead.
    return std::make_unique<Repeat>(std::move(a), times == 0 ? 1 : times);
}
ActionPtr repeatForever(ActionPtr a) {
    return std::make_unique<Repeat>(std::move(a), 0);
}

ActionPtr bounceOut(ActionPtr a) {
    // Only actions with a fraction can be eased; anything else runs as it is.
    if (!dynamic_cast<IntervalAction*>(a.get()))
        return a;
    return std::make_unique<BounceOut>(std::move(a));
}

} // namespace engine
