#include "engine/ui/ScrollView.h"

#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Vertex.h"
#include "engine/ui/HitTest.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

const std::string kUpdateKey = "ScrollView.update";

// Coasting loses speed exponentially: k = 4 takes a flick of 1500 pt/s about 375 points.
constexpr float kFriction = 4;
// Past an end the list is held back hard, then springs back.
constexpr float kOverFriction = 24;
constexpr float kStopSpeed = 8;
constexpr float kMaxSpeed = 6000;
// A finger pulling past an end moves the list half as far.
constexpr float kPullResistance = 0.5f;
// How far past an end the list may go, as a share of the view.
constexpr float kMaxOvershoot = 0.3f;
constexpr double kBounceBackSeconds = 0.3;
// The speed at release is that of the last tenth of a second of the drag.
constexpr double kSpeedWindow = 0.1;
// Render targets grow in steps, so that a pop-up growing into place does not make one a frame.
constexpr int kClipStep = 64;
constexpr int kMaxClipPixels = 4096;

} // namespace

std::shared_ptr<ScrollView> ScrollView::create(Direction direction) {
    return std::make_shared<ScrollView>(direction);
}

ScrollView::ScrollView(Direction direction) : direction_(direction) {
    inner_ = addChild(Node::create());
    auto& h = listener_.handlers();
    h.onTouchBegan = [this](Touch& t) {
        if (!claimTouch(t))
            return false;
        grab(t);
        // A touch between the children has no press to protect: it drags at once.
        dragging_ = true;
        return true;
    };
    h.onTouchMoved = [this](Touch& t) {
        if (t.id == finger_ && dragging_)
            drag(t);
    };
    h.onTouchEnded = h.onTouchCancelled = [this](Touch& t) { childTouchEnded(t); };
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size size) {
    Size inner = inner_->contentSize();
    float fromTop = offset() + inner.height - contentSize().height;
    Node::setContentSize(size);
    inner = {std::max(inner.width, size.width), std::max(inner.height, size.height)};
    inner_->setContentSize(inner);
    if (direction_ == Direction::Vertical)
        setOffset(fromTop - inner.height + size.height);
    setOffset(clamped(offset()));
}

void ScrollView::setInnerContainerSize(Size size) {
    stop();
    Size view = contentSize();
    float top = offset() + inner_->contentSize().height;
    Size inner{std::max(size.width, view.width), std::max(size.height, view.height)};
    inner_->setContentSize(inner);
    if (direction_ == Direction::Vertical)
        setOffset(top - inner.height);
    setOffset(clamped(offset()));
}

void ScrollView::setTouchEnabled(bool on) {
    touchEnabled_ = on;
}
void ScrollView::setEnabled(bool on) {
    enabled_ = on;
}

void ScrollView::scrollToTop(double seconds, bool attenuated) {
    if (direction_ == Direction::Vertical)
        moveTo(lowest(), seconds, attenuated);
}

void ScrollView::scrollToLeft(double seconds, bool attenuated) {
    if (direction_ == Direction::Horizontal)
        moveTo(highest(), seconds, attenuated);
}

void ScrollView::jumpToTop() {
    scrollToTop(0, false);
}
void ScrollView::jumpToLeft() {
    scrollToLeft(0, false);
}

bool ScrollView::viewContains(Vec2 world) const {
    Vec2 local;
    if (!worldToNode(*this, world, local))
        return false;
    Size s = contentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local) && insideScrollViews(*this, world);
}

float ScrollView::offset() const {
    return axis(inner_->position());
}

void ScrollView::setOffset(float value) {
    Vec2 p = inner_->position();
    (direction_ == Direction::Vertical ? p.y : p.x) = value;
    inner_->setPosition(p);
}

float ScrollView::lowest() const {
    return std::min(0.0f, axis({contentSize().width, contentSize().height}) -
                              axis({inner_->contentSize().width, inner_->contentSize().height}));
}

float ScrollView::clamped(float value) const {
    return std::clamp(value, lowest(), highest());
}

bool ScrollView::claimTouch(const Touch& touch) {
    return enabled_ && touchEnabled_ && finger_ < 0 && visibleInTree(*this) && viewContains(touch.location);
}

bool ScrollView::childTouchBegan(const Touch& touch) {
    // With touch off the list neither follows the finger nor stops for it.
    if (!enabled_ || !touchEnabled_ || finger_ >= 0)
        return false;
    bool moving = motion_ != Motion::None;
    grab(touch);
    return moving;
}

bool ScrollView::childTouchMoved(const Touch& touch) {
    if (touch.id != finger_)
        return false;
    if (!dragging_) {
        if (!enabled_ || !touchEnabled_ || touch.location.distance(pressedAt_) <= kDragThreshold)
            return false;
        dragging_ = true;
    }
    drag(touch);
    return true;
}

void ScrollView::childTouchEnded(const Touch& touch) {
    if (touch.id != finger_)
        return;
    if (dragging_)
        drag(touch);
    letGo();
}

void ScrollView::grab(const Touch& touch) {
    // A finger on a moving list holds it where it is.
    stop();
    finger_ = touch.id;
    dragging_ = false;
    pressedAt_ = touch.location;
    sampleCount_ = 0;
    record();
}

void ScrollView::drag(const Touch& touch) {
    Vec2 from, to;
    if (!worldToNode(*this, touch.previousLocation, from) || !worldToNode(*this, touch.location, to))
        return;
    stop();
    float delta = axis(to) - axis(from);
    float p = offset();
    float next = p + delta;
    if (!bounce_) {
        next = clamped(next);
    } else {
        // Past an end the list follows the finger at half its pace, up to a limit.
        if (next > highest() && delta > 0) {
            float base = std::max(p, highest());
            next = base + (next - base) * kPullResistance;
        } else if (next < lowest() && delta < 0) {
            float base = std::min(p, lowest());
            next = base + (next - base) * kPullResistance;
        }
        float limit = kMaxOvershoot * axis({contentSize().width, contentSize().height});
        next = std::clamp(next, lowest() - limit, highest() + limit);
    }
    setOffset(next);
    record();
}

void ScrollView::record() {
    samples_[sampleCount_ % samples_.size()] = {Director::get().time(), offset()};
    ++sampleCount_;
}

void ScrollView::letGo() {
    bool wasDragging = dragging_;
    finger_ = -1;
    dragging_ = false;
    float p = offset();
    if (p != clamped(p)) {
        moveTo(clamped(p), kBounceBackSeconds, true);
        return;
    }
    if (!wasDragging || sampleCount_ == 0)
        return;
    // A finger that rested before lifting throws nothing.
    double now = Director::get().time();
    const Sample& newest = samples_[(sampleCount_ - 1) % samples_.size()];
    if (now - newest.time > kSpeedWindow)
        return;
    size_t first = sampleCount_ > samples_.size() ? sampleCount_ - samples_.size() : 0;
    const Sample* oldest = &newest;
    for (size_t i = first; i + 1 < sampleCount_; ++i) {
        const Sample& s = samples_[i % samples_.size()];
        if (now - s.time <= kSpeedWindow + 1e-9) {
            oldest = &s;
            break;
        }
    }
    double span = newest.time - oldest->time;
    if (span <= 0)
        return;
    velocity_ =
        std::clamp(static_cast<float>((newest.offset - oldest->offset) / span), -kMaxSpeed, kMaxSpeed);
    if (std::abs(velocity_) > kStopSpeed)
        motion_ = Motion::Coasting;
    else
        velocity_ = 0;
}

void ScrollView::stop() {
    motion_ = Motion::None;
    velocity_ = 0;
}

void ScrollView::moveTo(float target, double seconds, bool attenuated) {
    stop();
    if (seconds <= 0 || target == offset()) {
        setOffset(target);
        return;
    }
    motion_ = Motion::Moving;
    from_ = offset();
    to_ = target;
    duration_ = seconds;
    elapsed_ = 0;
    attenuated_ = attenuated;
}

void ScrollView::update(float dt) {
    if (motion_ == Motion::Moving) {
        elapsed_ += dt;
        double t = std::min(1.0, elapsed_ / duration_);
        // Sums of 1/60 fall a hair short of the duration; the last frame lands exactly.
        if (duration_ - elapsed_ < 1e-6)
            t = 1;
        double eased = attenuated_ ? 1 - std::pow(1 - t, 3) : t;
        setOffset(t >= 1 ? to_ : from_ + (to_ - from_) * static_cast<float>(eased));
        if (t >= 1)
            stop();
    } else if (motion_ == Motion::Coasting) {
        float p = offset() + velocity_ * dt;
        bool past = p != clamped(p);
        if (past && !bounce_) {
            setOffset(clamped(p));
            stop();
            return;
        }
        float limit = kMaxOvershoot * axis({contentSize().width, contentSize().height});
        float held = std::clamp(p, lowest() - limit, highest() + limit);
        setOffset(held);
        velocity_ *= std::exp(-(past ? kOverFriction : kFriction) * dt);
        if (held != p || std::abs(velocity_) < kStopSpeed) {
            stop();
            if (past)
                moveTo(clamped(held), kBounceBackSeconds, true);
        }
    }
}

void ScrollView::onEnter() {
    Node::onEnter();
    listener_.attach(this);
    schedule([this](float dt) { update(dt); }, kUpdateKey);
}

void ScrollView::onExit() {
    Node::onExit();
    listener_.detach();
    finger_ = -1;
    dragging_ = false;
    stop();
}

void ScrollView::visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) {
    if (!isVisible())
        return;
    sortChildrenIfNeeded();
    Affine world = parentWorld * nodeToParentTransform();
    float cascaded = parentOpacity * static_cast<float>(opacity()) / 255.0f;
    for (const auto& child : children()) {
        if (child.get() == inner_)
            drawClipped(renderer, world, cascaded);
        else
            child->visit(renderer, world, cascaded);
    }
}

void ScrollView::drawClipped(Renderer& renderer, const Affine& world, float opacity) {
    Size view = contentSize();
    // Upright, the view's box on the screen cuts the rows off as they are drawn: no offscreen
    // target to clear and switch to every frame.
    if (world.b == 0 && world.c == 0 && world.a != 0 && world.d != 0) {
        if (!inner_->isVisible())
            return;
        renderer.pushClip(world.applyRect({0, 0, view.width, view.height}));
        drawWindow(renderer, world, opacity);
        renderer.popClip();
        return;
    }
    // Turned, the container is drawn into a target of the view's size on the screen, and the
    // target over the view: what lies outside is cut off at any rotation.
    float sx = std::hypot(world.a, world.b), sy = std::hypot(world.c, world.d);
    int w = std::min(static_cast<int>(std::ceil(view.width * sx)), kMaxClipPixels);
    int h = std::min(static_cast<int>(std::ceil(view.height * sy)), kMaxClipPixels);
    if (w < 1 || h < 1 || !inner_->isVisible())
        return;
    if (!clipFailed_ && (!clip_ || clip_->pixelWidth() < w || clip_->pixelHeight() < h)) {
        int cw = std::max(clip_ ? clip_->pixelWidth() : 0, (w + kClipStep - 1) / kClipStep * kClipStep);
        int ch = std::max(clip_ ? clip_->pixelHeight() : 0, (h + kClipStep - 1) / kClipStep * kClipStep);
        retired_ = std::move(clip_);
        clip_ = RenderTarget::create(std::min(cw, kMaxClipPixels), std::min(ch, kMaxClipPixels));
        clipFailed_ = !clip_;
    }
    // Without a target (the GL refused one, logged) the list is drawn uncut rather than not at all.
    if (clipFailed_) {
        inner_->visit(renderer, world, opacity);
        return;
    }
    float kx = static_cast<float>(w) / view.width, ky = static_cast<float>(h) / view.height;
    clip_->begin();
    clip_->clear({0, 0, 0, 0});
    drawWindow(renderer, Affine{kx, 0, 0, ky, 0, 0}, opacity);
    clip_->end();
    // What was drawn into the target is premultiplied, as the pictures were.
    Vec2 uv1{static_cast<float>(w) / static_cast<float>(clip_->pixelWidth()),
             static_cast<float>(h) / static_cast<float>(clip_->pixelHeight())};
    Quad quad = Quad::make(world, {0, 0, view.width, view.height}, {0, 0}, uv1,
                           vertexColor({255, 255, 255}, 1, true));
    renderer.submitQuad(globalZOrder(), *clip_->texture(), quad, kBlendPremultiplied);
}

// A child wholly outside the window is not drawn, so a long strip costs what shows of it. A child
// without a size of its own (a plain holder) is always drawn: its box says nothing of its children.
void ScrollView::drawWindow(Renderer& renderer, const Affine& viewWorld, float opacity) {
    inner_->sortChildrenIfNeeded();
    const Affine toInner = inner_->nodeToParentTransform();
    const Size view = contentSize();
    const Rect window = toInner.inverted().applyRect({0, 0, view.width, view.height});
    const Affine world = viewWorld * toInner;
    const float cascaded = opacity * static_cast<float>(inner_->opacity()) / 255.0f;
    for (const auto& child : inner_->children()) {
        const Size size = child->contentSize();
        const bool sized = size.width > 0 && size.height > 0;
        if (!sized || child->boundingBox().intersectsRect(window))
            child->visit(renderer, world, cascaded);
    }
}

} // namespace engine
