#pragma once

#include "engine/core/Node.h"
#include "engine/input/Touch.h"

#include <memory>

namespace engine {

class ScrollView;

// Where a touch lands, for the widgets that take their own touches.

// `world` in the node's own space. False when the node is squashed to nothing (a pop-up parked
// at scale 0): inverting such a transform would turn every point on the screen into a hit.
bool worldToNode(const Node& node, Vec2 world, Vec2& local);
// The node and all its ancestors are shown.
bool visibleInTree(const Node& node);
// The point is inside the view of every scroll view that holds the node, so that what is
// scrolled out of sight takes no touches.
bool insideScrollViews(const Node& node, Vec2 world);
// A touch on the node's content box that the player can see there.
bool touchHits(const Node& node, Vec2 world);
// Every scroll view that holds the node is enabled: a disabled list lends no touches to what
// is inside it.
bool scrollViewsEnabled(const Node& node);

// A widget's press inside a scroll view: the press is handed to the nearest view that holds
// the widget, so that a press that travels drags the list. The view is held weakly: the
// widget may outlive it for the rest of a gesture.
class ScrollHandoff {
public:
    // True when the touch only stopped a moving list: the widget claims it but is not pressed.
    bool began(const Node& widget, const Touch& touch);
    // True while the list has the gesture, from the move that took it on: the widget then lets
    // go of its press and the moves are the list's.
    bool moved(const Touch& touch);
    // The list has the gesture (it stopped or took it): lifting the finger clicks nothing.
    bool listHasGesture() const { return listHas_; }
    void ended(const Touch& touch);
    // The widget leaves the scene mid-gesture: the list lets go where the finger last was, or
    // it would wait for that finger for ever.
    void release();

private:
    std::weak_ptr<Node> view_;
    Touch last_;
    bool listHas_ = false;
};

} // namespace engine
