#pragma once

#include "engine/actions/Interval.h"
#include "engine/core/Math.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

using ActionPtr = std::unique_ptr<Action>;

// Movement, in the parent's space.
ActionPtr moveTo(double duration, Vec2 position);
ActionPtr moveBy(double duration, Vec2 delta);
// `jumps` arcs of `height` on the way.
ActionPtr jumpTo(double duration, Vec2 position, float height, int jumps);
ActionPtr jumpBy(double duration, Vec2 delta, float height, int jumps);
// Degrees, clockwise. rotateTo turns the short way round.
ActionPtr rotateTo(double duration, float degrees);
ActionPtr rotateBy(double duration, float degrees);
ActionPtr scaleTo(double duration, float scale);
ActionPtr scaleTo(double duration, float scaleX, float scaleY);
ActionPtr scaleBy(double duration, float factor);
ActionPtr scaleBy(double duration, float factorX, float factorY);
// Opacity 0..255.
ActionPtr fadeTo(double duration, int opacity);
ActionPtr fadeIn(double duration);
ActionPtr fadeOut(double duration);

ActionPtr show();
ActionPtr hide();
ActionPtr wait(double duration);
ActionPtr call(std::function<void()> fn);
// Removes the target from its parent, with cleanup.
ActionPtr removeSelf();

// One after the other; time left over by one goes to the next.
ActionPtr sequence(std::vector<ActionPtr> actions);
// All at once; done when the longest is.
ActionPtr together(std::vector<ActionPtr> actions);
ActionPtr repeat(ActionPtr action, unsigned times);
ActionPtr repeatForever(ActionPtr action);
// The inner action's fraction passed through a bounce at the end.
ActionPtr bounceOut(ActionPtr action);

template <class... A>
ActionPtr sequence(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> list;
    list.push_back(std::move(first));
    (list.push_back(std::forward<A>(rest)), ...);
    return sequence(std::move(list));
}

template <class... A>
ActionPtr together(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> list;
    list.push_back(std::move(first));
    (list.push_back(std::forward<A>(rest)), ...);
    return together(std::move(list));
}

// Runs an action on a node; reads as `run(tray, sequence(...))` in scene code.
inline Action* run(Node* node, ActionPtr action);

// The easing curve, exposed for tests and for actions of other modules.
float bounceOutCurve(float t);

} // namespace engine

#include "engine/core/Node.h"

inline engine::Action* engine::run(Node* node, ActionPtr action) {
    return node->runAction(std::move(action));
}
