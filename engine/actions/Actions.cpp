/*
 * Builds the movement, turning, scaling, fading, visibility and removal actions, which callers get
 * only as owning ActionPtr values from the factory functions at the end. A timed action reads its
 * node's state in begin() and then, in update(t), sets the node from that start and the progress
 * t, so begin() has to run before the first update(). The instant ones do their single change in
 * perform(). clone() passes on the constructor's arguments and none of the captured state, so a
 * copy measures its start afresh from the node it runs on.
 */
#include "engine/actions/Actions.h"

#include "engine/core/Node.h"

#include <cmath>

// Actions that change their node: where it is, how it turns, its size, opacity and visibility.
namespace engine {
namespace {

// Moves stack: a move also takes along what other actions moved the node meanwhile, so two
// moves side by side add up.
class MoveBy : public IntervalAction {
public:
    MoveBy(double d, Vec2 delta) : IntervalAction(d), delta_(delta) {}
    void update(float t) override {
        // The difference is what others moved the node since this action last placed it. With a
        // start of 0 and a delta of 100, t = 0.5 places it at 50; if another action pushes it to
        // 60, the start becomes 10 and t = 0.6 gives 70. This must come before previous_ is
        // overwritten.
        start_ += target_->position() - previous_;
        previous_ = t >= 1 ? end() : start_ + delta_ * t;
        target_->setPosition(previous_);
    }
    ActionPtr clone() const override { return std::make_unique<MoveBy>(duration(), delta_); }

protected:
    // previous_ has to equal the position here, or the first update would take the gap for another
    // action's move.
    void begin() override { start_ = previous_ = target_->position(); }
    virtual Vec2 end() const { return start_ + delta_; }
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    MoveTo(double d, Vec2 to) : MoveBy(d, {}), to_(to) {}
    ActionPtr clone() const override { return std::make_unique<MoveTo>(duration(), to_); }

protected:
    // The delta depends on where the node stands now, so the constructor passes an empty one and
    // it is worked out here. origin_ keeps the first start, while update() shifts start_.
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
        // Progress within the current hop, from 0 up to 1. With 2 jumps, t = 0.25 gives 0.5, the
        // top of the first hop, and t = 0.5 gives 0, the landing between them.
        float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
        if (t >= 1.0f)
            frac = 0;
        // A parabola that is 0 at both ends of a hop and exactly height_ at its middle: 4 * 0.5 *
        // 0.5 = 1. With 0 jumps it stays 0 and the path is a straight line.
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
    // Lands on the goal without rounding error, shifted by what other actions added, as MoveTo
    // does.
    Vec2 end() const override { return to_ + (start_ - origin_); }
    Vec2 to_, origin_;
};

class RotateBy : public IntervalAction {
public:
    RotateBy(double d, float delta) : IntervalAction(d), delta_(delta) {}
    // Written from the captured start alone, so unlike the moves, a rotation set by something else
    // meanwhile is overwritten.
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
        // From 350 to 10 the difference is -340, which becomes +20 below, so the node ends at 370,
        // the same angle as 10. A half turn keeps its sign, since exactly 180 or -180 is left
        // alone.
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
        // The end is set directly, so that the last step carries no rounding from the
        // interpolation.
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
        // A relative scale multiplies what the node has at this moment: 2 by a factor of 1.5 ends
        // at 3, and running it again from there ends at 4.5.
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
        // Rounded to the nearest whole opacity, halves away from zero: 255 to 0 at t = 0.5 is
        // 127.5 and sets 128.
        target_->setOpacity(static_cast<int>(std::lround(start_ + (to_ - start_) * t)));
    }
    ActionPtr clone() const override { return std::make_unique<FadeTo>(duration(), to_); }

protected:
    void begin() override { start_ = static_cast<float>(target_->opacity()); }
    int to_;
    float start_ = 255;
};

class SetVisible : public InstantAction {
public:
    explicit SetVisible(bool v) : visible_(v) {}
    ActionPtr clone() const override { return std::make_unique<SetVisible>(visible_); }

protected:
    void perform() override { target_->setVisible(visible_); }
    bool visible_;
};

class RemoveSelf : public InstantAction {
public:
    ActionPtr clone() const override { return std::make_unique<RemoveSelf>(); }

protected:
    // Removal comes last, and target_ is not touched after it here.
    void perform() override { target_->removeFromParent(true); }
};

} // namespace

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
// Fades from the node's current opacity, not from 0, so a node already at 255 shows no change.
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
ActionPtr removeSelf() {
    return std::make_unique<RemoveSelf>();
}

} // namespace engine
