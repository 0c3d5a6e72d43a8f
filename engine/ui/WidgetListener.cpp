/*
 * Registers a widget's touch listener with the dispatcher and removes it again, with attached_
 * turning a repeated attach or detach into a no-op.
 */
#include "engine/ui/WidgetListener.h"

#include "engine/input/EventDispatcher.h"

namespace engine {

WidgetListener::~WidgetListener() {
    detach();
    listener_->onTouchBegan = nullptr;
    listener_->onTouchMoved = nullptr;
    listener_->onTouchEnded = nullptr;
    listener_->onTouchCancelled = nullptr;
}

void WidgetListener::attach(Node* owner) {
    if (attached_)
        return;
    EventDispatcher::get().addListener(listener_, owner);
    attached_ = true;
}

void WidgetListener::detach() {
    if (!attached_)
        return;
    // Only the registration ends here: listener_ keeps the object and its handlers, so a later
    // attach can register it again.
    EventDispatcher::get().removeListener(listener_.get());
    attached_ = false;
}

} // namespace engine
