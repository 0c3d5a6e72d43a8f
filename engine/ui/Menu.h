#pragma once

#include "engine/core/Node.h"
#include "engine/ui/HitTest.h"
#include "engine/ui/WidgetListener.h"

#include <memory>

namespace engine {

class MenuItemImage;

// Holds MenuItemImage children and takes the touches that land on them. A press on an
// enabled, shown item selects it, the finger sliding onto another item selects that one, and
// lifting on a selected item fires its callback. A touch it takes goes to no other listener;
// touches that hit no enabled item pass on. Placed at (0, 0), covering the visible size.
class Menu : public Node {
public:
    static std::shared_ptr<Menu> create();
    Menu();
    ~Menu() override;

    bool isEnabled() const { return enabled_; }
    // Off: the menu takes no touches; an item held at that moment is let go without firing.
    void setEnabled(bool on);

    void onEnter() override;
    void onExit() override;

private:
    // The top-most enabled item under the point.
    MenuItemImage* itemAt(Vec2 world);
    void select(MenuItemImage* item);
    void letGo();

    bool onBegan(Touch& touch);
    void onMoved(Touch& touch);
    void onEnded(Touch& touch, bool fire);

    bool enabled_ = true;
    int finger_ = -1;
    // The item under the finger; weak, as a callback elsewhere may remove it meanwhile.
    std::weak_ptr<Node> selected_;
    ScrollHandoff scroll_;
    WidgetListener listener_;
};

} // namespace engine
