#pragma once

#include "engine/core/Node.h"
#include "engine/ui/WidgetListener.h"

#include <array>
#include <memory>

namespace engine {

class RenderTarget;
struct Touch;

// A window onto a larger inner container that the player drags along one axis. Its content
// size is the view; the container's children are seen only inside it and take touches only
// there. A drag goes on coasting after the finger lifts and, with bounce on, may pull past an
// end and springs back. Anchored at its bottom-left corner.
class ScrollView : public Node {
public:
    enum class Direction { Vertical, Horizontal };

    static std::shared_ptr<ScrollView> create(Direction direction = Direction::Vertical);
    explicit ScrollView(Direction direction);
    ~ScrollView() override;

    Direction direction() const { return direction_; }

    // The view. The container keeps at least the view's size.
    void setContentSize(Size size) override;
    Size innerContainerSize() const { return inner_->contentSize(); }
    // A vertical list keeps what is at the top of the view in place; a horizontal one keeps
    // its left edge.
    void setInnerContainerSize(Size size);
    // Where the scrolled children go.
    Node* innerContainer() const { return inner_; }

    bool isBounceEnabled() const { return bounce_; }
    void setBounceEnabled(bool on) { bounce_ = on; }
    // Off: the view takes no touches and does not scroll, while buttons inside still work.
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool on);
    // Off: neither the view nor anything inside it takes touches.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);

    // Moves the container to an end in `seconds`, slowing down towards it when `attenuated`.
    void scrollToTop(double seconds, bool attenuated);
    void scrollToLeft(double seconds, bool attenuated);
    void jumpToTop();
    void jumpToLeft();
    // Dragged, coasting, springing back or moving to an end.
    bool isScrolling() const { return dragging_ || motion_ != Motion::None; }

    // The world point falls inside the view (and inside the views that hold this one).
    bool viewContains(Vec2 world) const;

    // A widget inside that took a touch hands it on here, so that a press that travels turns
    // into a drag of the list. childTouchMoved answers true once the list has taken the
    // gesture: the widget then lets go of its press. childTouchBegan answers true when the
    // list was moving: that touch only stops it, and the widget does not take it as a press.
    bool childTouchBegan(const Touch& touch);
    bool childTouchMoved(const Touch& touch);
    void childTouchEnded(const Touch& touch);

    // How far (in points) a press travels before it becomes a drag.
    static constexpr float kDragThreshold = 10;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) override;

private:
    enum class Motion { None, Coasting, Moving };
    struct Sample {
        double time;
        float offset;
    };

    float offset() const;
    void setOffset(float value);
    // Offsets along the axis: lowest shows the top (vertical) or the right end (horizontal).
    float lowest() const;
    float highest() const { return 0; }
    float clamped(float value) const;
    float topOffset() const { return direction_ == Direction::Vertical ? lowest() : highest(); }
    float axis(Vec2 v) const { return direction_ == Direction::Vertical ? v.y : v.x; }

    bool claimTouch(const Touch& touch);
    void grab(const Touch& touch);
    void drag(const Touch& touch);
    void letGo();
    void stop();
    void moveTo(float target, double seconds, bool attenuated);
    void update(float dt);
    void record();
    void drawClipped(Renderer& renderer, const Affine& world, float opacity);
    void drawWindow(Renderer& renderer, const Affine& viewWorld, float opacity);

    Direction direction_;
    Node* inner_ = nullptr;
    bool bounce_ = false;
    bool touchEnabled_ = true;
    bool enabled_ = true;

    // The finger that holds the list, if any; a child's press becomes a drag past the threshold.
    int finger_ = -1;
    bool dragging_ = false;
    Vec2 pressedAt_;
    std::array<Sample, 8> samples_{};
    size_t sampleCount_ = 0;

    Motion motion_ = Motion::None;
    float velocity_ = 0;
    float from_ = 0, to_ = 0;
    double duration_ = 0, elapsed_ = 0;
    bool attenuated_ = false;

    WidgetListener listener_;
    std::shared_ptr<RenderTarget> clip_;
    // The target before the last resize, alive until the frame that may still draw it is done.
    std::shared_ptr<RenderTarget> retired_;
    bool clipFailed_ = false;
};

} // namespace engine
