/*
 * Decides whether a touch reaches a widget, and shares a press between that widget and the scroll
 * view around it. The free functions walk up the parent chain, testing visibility, the node's own
 * box and the enclosing views. ScrollHandoff then carries one gesture: began picks the view, moved
 * reports when the list takes over, and ended or release closes it.
 */
#include "engine/ui/HitTest.h"

#include "engine/ui/ScrollView.h"

#include <cmath>

namespace engine {

bool worldToNode(const Node& node, Vec2 world, Vec2& local) {
    Affine t = node.nodeToWorldTransform();
    float det = t.a * t.d - t.b * t.c;
    // The determinant is the area scale: a uniform scale of 0.001 gives about 1e-6 and passes,
    // while 0 gives 0 and fails. NaN compares false with everything, so it needs the isfinite
    // test.
    if (!std::isfinite(det) || std::abs(det) < 1e-12f)
        return false;
    local = t.inverted().apply(world);
    return true;
}

bool visibleInTree(const Node& node) {
    for (const Node* n = &node; n; n = n->parent())
        if (!n->isVisible())
            return false;
    return true;
}

bool insideScrollViews(const Node& node, Vec2 world) {
    for (const Node* n = node.parent(); n; n = n->parent())
        if (auto* view = dynamic_cast<const ScrollView*>(n); view && !view->viewContains(world))
            return false;
    return true;
}

bool touchHits(const Node& node, Vec2 world) {
    Vec2 local;
    if (!visibleInTree(node) || !worldToNode(node, world, local))
        return false;
    Size s = node.contentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local) && insideScrollViews(node, world);
}

bool scrollViewsEnabled(const Node& node) {
    for (const Node* n = node.parent(); n; n = n->parent())
        if (auto* view = dynamic_cast<const ScrollView*>(n); view && !view->isEnabled())
            return false;
    return true;
}

bool ScrollHandoff::began(const Node& widget, const Touch& touch) {
    view_.reset();
    last_ = touch;
    listHas_ = false;
    for (Node* n = widget.parent(); n; n = n->parent())
        if (auto* view = dynamic_cast<ScrollView*>(n)) {
            view_ = view->weak_from_this();
            // False may still mean that the view now tracks this finger, ready to turn a later
            // move into a drag.
            listHas_ = view->childTouchBegan(touch);
            break;
        }
    return listHas_;
}

bool ScrollHandoff::moved(const Touch& touch) {
    last_ = touch;
    auto view = std::static_pointer_cast<ScrollView>(view_.lock());
    if (view && view->childTouchMoved(touch))
        listHas_ = true;
    return listHas_;
}

void ScrollHandoff::ended(const Touch& touch) {
    auto view = std::static_pointer_cast<ScrollView>(view_.lock());
    view_.reset();
    listHas_ = false;
    if (view)
        view->childTouchEnded(touch);
}

void ScrollHandoff::release() {
    Touch still = last_;
    // A view that is dragging applies the step from previousLocation to location once more when
    // the touch ends. Making them equal turns that into a zero step, so the last move is not
    // repeated.
    still.previousLocation = still.location;
    ended(still);
}

} // namespace engine
