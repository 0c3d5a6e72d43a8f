#pragma once

#include "engine/input/Touch.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

enum class KeyCode { Back, Menu, Enter, Space, Left, Right, Up, Down, Other };

class Listener {
public:
    virtual ~Listener() = default;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

private:
    bool enabled_ = true;
};

// Gets every touch of an event at once; a scene's own touch handling.
class TouchAllAtOnceListener : public Listener {
public:
    using Handler = std::function<void(const std::vector<Touch*>& touches)>;
    static std::shared_ptr<TouchAllAtOnceListener> create() {
        return std::make_shared<TouchAllAtOnceListener>();
    }

    Handler onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;
};

// Claims single touches: a menu, button or scroll view. A claimed touch goes only to its
// claimer for the rest of the gesture, so the scene's listeners never see it.
class TouchOneByOneListener : public Listener {
public:
    static std::shared_ptr<TouchOneByOneListener> create() {
        return std::make_shared<TouchOneByOneListener>();
    }

    std::function<bool(Touch&)> onTouchBegan;
    std::function<void(Touch&)> onTouchMoved, onTouchEnded, onTouchCancelled;
};

class KeyListener : public Listener {
public:
    static std::shared_ptr<KeyListener> create() { return std::make_shared<KeyListener>(); }

    std::function<void(KeyCode)> onKeyPressed, onKeyReleased;
};

} // namespace engine
