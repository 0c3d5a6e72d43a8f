#pragma once

#include "engine/input/Listeners.h"

#include <memory>

namespace engine {

class Node;

// The one-by-one touch listener of a widget. It is registered while the widget is in the
// running scene; when the widget is destroyed its handlers are emptied, so that a touch the
// dispatcher still holds for it calls nothing.
class WidgetListener {
public:
    WidgetListener() : listener_(TouchOneByOneListener::create()) {}
    ~WidgetListener();
    WidgetListener(const WidgetListener&) = delete;
    WidgetListener& operator=(const WidgetListener&) = delete;

    TouchOneByOneListener& handlers() { return *listener_; }
    // From the owner's onEnter and onExit.
    void attach(Node* owner);
    void detach();

private:
    std::shared_ptr<TouchOneByOneListener> listener_;
    bool attached_ = false;
};

} // namespace engine
