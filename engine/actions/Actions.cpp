#include "engine/actions/Actions.h"

#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Moves stack: a move also takes along what other actions moved the node meanwhile, so two
// moves side by side add up.
class MoveBy : public IntervalAction {
public:
    MoveBy(double d, Vec2 delta) : IntervalAction(d), delta_(delta) {}
    void update(float t) override {
        start_ += target_->position() - previous_;
        previous_ = t >= 1 ? end() : start_ + delta_ * t;
        target_->setPosition(previous_);
    }
    ActionPtr clone() const override { return std::make_unique<MoveBy>(duration(), delta_); }

protected:
    void begin() override { start_ = previous_ = target_->position(); }
    virtual Vec2 end() const { return start_ + delta_; }
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    MoveTo(double d, Vec2 to) : MoveBy(d, {}), to_(to) {}
    ActionPtr clone() const override { return std::make_unique<MoveTo>(duration(), to_); }

protected:
    void begin() override {
        MoveBy::begin();
        origin_ = start_;
        delta_ = to_ - start_;
    }
    // The goal itself, not start + (goal - start), which misses it by float rounding; plus what
    // other actions moved the node meanwhile.
    Vec2 end() const override { return to_ + (start_ - origin_); }
    Vec2 to_, origin_;
};

class JumpBy : public IntervalAction {
public:
    JumpBy(double d, Vec2 delta, float height, int jumps)
        : IntervalAction(d), delta_(delta), height_(height), jumps_(jumps) {}
    void update(float t) override {
        float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
        if (t >= 1.0f)
            frac = 0;
        float y = height_ * 4 * frac * (1 - frac);
        start_ += target_->position() - previous_;
        previous_ = t >= 1 ? end() : start_ + delta_ * t + Vec2{0, y};
        target_->setPosition(previous_);
    }
    ActionPtr clone() const override { return std::make_unique<JumpBy>(duration(), delta_, height_, jumps_); }

protected:
    void begin() override { start_ = previous_ = target_->position(); }
    virtual Vec2 end() const { return start_ + delta_; }
    Vec2 delta_, start_, previous_;
    float height_;
    int jumps_;
};

class JumpTo : public JumpBy {
public:
    JumpTo(double d, Vec2 to, float height, int jumps) : JumpBy(d, {}, height, jumps), to_(to) {}
    ActionPtr clone() const override { return std::make_unique<JumpTo>(duration(), to_, height_, jumps_); }

protected:
    void begin() override {
        JumpBy::begin();
        origin_ = start_;
        delta_ = to_ - start_;
    }
    Vec2 end() const override { return to_ + (start_ - origin_); }
    Vec2 to_, origin_;
};

class RotateBy : public IntervalAction {
public:
    RotateBy(double d, float delta) : IntervalAction(d), delta_(delta) {}
    void update(float t) override { target_->setRotation(start_ + delta_ * t); }
    ActionPtr clone() const override { return std::make_unique<RotateBy>(duration(), delta_); }

protected:
    void begin() override { start_ = target_->rotation(); }
    float delta_, start_ = 0;
};

class RotateTo : public RotateBy {
public:
    RotateTo(double d, float to) : RotateBy(d, 0), to_(to) {}
    ActionPtr clone() const override { return std::make_unique<RotateTo>(duration(), to_); }

protected:
    void begin() override {
        // Start in (-360, 360) and take the short way to the goal.
        start_ = std::fmod(target_->rotation(), 360.0f);
        float diff = to_ - start_;
        diff = std::fmod(diff, 360.0f);
        if (diff > 180)
            diff -= 360;
        if (diff < -180)
            diff += 360;
        delta_ = diff;
    }
    float to_;
};

class ScaleTo : public IntervalAction {
public:
    ScaleTo(double d, float sx, float sy, bool relative)
        : IntervalAction(d), x_(sx), y_(sy), relative_(relative) {}
    void update(float t) override {
        if (t >= 1)
            target_->setScale(endX_, endY_);
        else
            target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
    }
    ActionPtr clone() const override { return std::make_unique<ScaleTo>(duration(), x_, y_, relative_); }

protected:
    void begin() override {
        startX_ = target_->scaleX();
        startY_ = target_->scaleY();
        endX_ = relative_ ? startX_ * x_ : x_;
        endY_ = relative_ ? startY_ * y_ : y_;
    }
    float x_, y_;
    bool relative_;
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class FadeTo : public IntervalAction {
public:
    FadeTo(double d, int to) : IntervalAction(d), to_(to) {}
    void update(float t) override {
        target_->setOpacity(static_cast<int>(std::lround(start_ + (to_ - start_) * t)));
    }
    ActionPtr clone() const override { return std::make_unique<FadeTo>(duration(), to_); }

protected:
    void begin() override { start_ = static_cast<float>(target_->opacity()); }
    int to_;
    float start_ = 255;
};

class Wait : public IntervalAction {
public:
    explicit Wait(double d) : IntervalAction(d) {}
    void update(float) override {}
    ActionPtr clone() const override { return std::make_unique<Wait>(duration()); }
};

class SetVisible : public InstantAction {
public:
    explicit SetVisible(bool v) : visible_(v) {}
    ActionPtr clone() const override { return std::make_unique<SetVisible>(visible_); }

protected:
    void perform() override { target_->setVisible(visible_); }
    bool visible_;
};

class Call : public InstantAction {
public:
    explicit Call(std::function<void()> fn) : fn_(std::move(fn)) {}
    ActionPtr clone() const override { return std::make_unique<Call>(fn_); }

protected:
    void perform() override {
        // The call may stop this action and release its own lambda: run a copy.
        auto fn = fn_;
        if (fn)
            fn();
    }
    std::function<void()> fn_;
};

class RemoveSelf : public InstantAction {
public:
    ActionPtr clone() const override { return std::make_unique<RemoveSelf>(); }

protected:
    void perform() override { target_->removeFromParent(true); }
};

std::vector<ActionPtr> cloneAll(const std::vector<ActionPtr>& list) {
    std::vector<ActionPtr> copy;
    copy.reserve(list.size());
    for (const auto& a : list)
        copy.push_back(a->clone());
    return copy;
}

class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> list) : list_(std::move(list)) {
        for (auto& a : list_)
            duration_ += a->duration();
    }
    void start(Node* target) override {
        Action::start(target);
        index_ = 0;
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
        return times_ == 0 ? std::numeric_limits<double>::infinity() : inner_->duration() * times_;
    }

private:
    ActionPtr inner_;
    unsigned times_;
    unsigned count_ = 0;
};

class BounceOut : public IntervalAction {
public:
    explicit BounceOut(ActionPtr inner)
        : IntervalAction(inner->duration()), inner_(static_cast<IntervalAction*>(inner.release())) {}
    void update(float t) override { inner_->update(bounceOutCurve(t)); }
    ActionPtr clone() const override { return std::make_unique<BounceOut>(inner_->clone()); }

protected:
    void begin() override { inner_->start(target_); }
    std::unique_ptr<IntervalAction> inner_;
};

} // namespace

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

ActionPtr moveTo(double d, Vec2 p) {
    return std::make_unique<MoveTo>(d, p);
}
ActionPtr moveBy(double d, Vec2 delta) {
    return std::make_unique<MoveBy>(d, delta);
}
ActionPtr jumpTo(double d, Vec2 p, float h, int n) {
    return std::make_unique<JumpTo>(d, p, h, n);
}
ActionPtr jumpBy(double d, Vec2 delta, float h, int n) {
    return std::make_unique<JumpBy>(d, delta, h, n);
}
ActionPtr rotateTo(double d, float deg) {
    return std::make_unique<RotateTo>(d, deg);
}
ActionPtr rotateBy(double d, float deg) {
    return std::make_unique<RotateBy>(d, deg);
}
ActionPtr scaleTo(double d, float s) {
    return std::make_unique<ScaleTo>(d, s, s, false);
}
ActionPtr scaleTo(double d, float sx, float sy) {
    return std::make_unique<ScaleTo>(d, sx, sy, false);
}
ActionPtr scaleBy(double d, float f) {
    return std::make_unique<ScaleTo>(d, f, f, true);
}
ActionPtr scaleBy(double d, float fx, float fy) {
    return std::make_unique<ScaleTo>(d, fx, fy, true);
}
ActionPtr fadeTo(double d, int o) {
    return std::make_unique<FadeTo>(d, o);
}
ActionPtr fadeIn(double d) {
    return std::make_unique<FadeTo>(d, 255);
}
ActionPtr fadeOut(double d) {
    return std::make_unique<FadeTo>(d, 0);
}
ActionPtr show() {
    return std::make_unique<SetVisible>(true);
}
ActionPtr hide() {
    return std::make_unique<SetVisible>(false);
}
ActionPtr wait(double d) {
    return std::make_unique<Wait>(d);
}
ActionPtr call(std::function<void()> fn) {
    return std::make_unique<Call>(std::move(fn));
}
ActionPtr removeSelf() {
    return std::make_unique<RemoveSelf>();
}
ActionPtr sequence(std::vector<ActionPtr> list) {
    return std::make_unique<Sequence>(std::move(list));
}
ActionPtr together(std::vector<ActionPtr> list) {
    return std::make_unique<Together>(std::move(list));
}
ActionPtr repeat(ActionPtr a, unsigned times) {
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
