#include "platform/desktop/WheelScroll.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/ScrollView.h"

namespace platform {

namespace {

// Device points a wheel notch moves a list, about what a short flick of a finger does.
constexpr float kWheelStep = 60;

engine::ScrollView* scrollViewAt(engine::Node& node, engine::Vec2 world) {
    if (!node.isVisible())
        return nullptr;
    for (const auto& child : node.children())
        if (auto* found = scrollViewAt(*child, world))
            return found;
    auto* list = dynamic_cast<engine::ScrollView*>(&node);
    if (!list)
        return nullptr;
    const engine::Size size = list->contentSize();
    const engine::Vec2 local = list->convertToNodeSpace(world);
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height ? list : nullptr;
}

} // namespace

bool scrollListUnder(engine::Scene& scene, engine::Vec2 at, float notches) {
    const engine::Size visible = engine::Director::get().visibleSize();
    // Touches count from the top-left, nodes from the bottom-left.
    if (notches == 0 || !scrollViewAt(scene, {at.x, visible.height - at.y}))
        return false;
    // Turning the wheel up shows what is above, as a finger pulling the list down does.
    const engine::Vec2 to{at.x, at.y + notches * kWheelStep};
    auto& input = engine::EventDispatcher::get();
    input.queueTouchBegan(0, at);
    input.queueTouchMoved(0, to);
    input.queueTouchEnded(0, to);
    return true;
}

} // namespace platform
