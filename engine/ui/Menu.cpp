/*
 * Turns one finger's touches into selecting and firing child items. onBegan claims the finger,
 * onMoved keeps the selection on the item beneath it, and onEnded clears the press before firing.
 * The enclosing scroll view sees each step through scroll_ first, and once it has the gesture
 * nothing stays selected, so nothing can fire.
 */
#include "engine/ui/Menu.h"

#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/ui/MenuItemImage.h"

namespace engine {

std::shared_ptr<Menu> Menu::create() {
    return std::make_shared<Menu>();
}

Menu::Menu() {
    setIgnoreAnchorForPosition(true);
    setContentSize(Director::get().visibleSize());
    auto& h = listener_.handlers();
    h.onTouchBegan = [this](Touch& t) { return onBegan(t); };
    h.onTouchMoved = [this](Touch& t) { onMoved(t); };
    h.onTouchEnded = [this](Touch& t) { onEnded(t, true); };
    h.onTouchCancelled = [this](Touch& t) { onEnded(t, false); };
}

Menu::~Menu() = default;

void Menu::setEnabled(bool on) {
    enabled_ = on;
    // The finger stays claimed until it lifts, so a menu switched on again in mid-gesture selects
    // at the next move.
    if (!on)
        select(nullptr);
}

void Menu::onEnter() {
    Node::onEnter();
    listener_.attach(this);
}

void Menu::onExit() {
    Node::onExit();
    listener_.detach();
    scroll_.release();
    // Frees finger_ as well: left set, it would make onBegan refuse every touch after the menu is
    // entered again.
    letGo();
}

MenuItemImage* Menu::itemAt(Vec2 world) {
    sortChildrenIfNeeded();
    const auto& kids = children();
    // Walks the sorted children backwards, so that of two overlapping items the one later in the
    // order wins.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(it->get());
        if (item && item->isEnabled() && touchHits(*item, world))
            return item;
    }
    return nullptr;
}

void Menu::select(MenuItemImage* item) {
    auto old = std::static_pointer_cast<MenuItemImage>(selected_.lock());
    // Moves within one item end here, without switching its pictures again.
    if (old.get() == item)
        return;
    if (old)
        old->unselected();
    selected_.reset();
    if (item) {
        item->selected();
        selected_ = item->weak_from_this();
    }
}

void Menu::letGo() {
    select(nullptr);
    finger_ = -1;
}

bool Menu::onBegan(Touch& touch) {
    if (!enabled_ || finger_ >= 0 || !isRunning() || !scrollViewsEnabled(*this))
        return false;
    MenuItemImage* item = itemAt(touch.location);
    if (!item)
        return false;
    // Claimed only after an item was hit, so a miss leaves the menu free for the next touch.
    finger_ = touch.id;
    // A finger that stops a moving list selects nothing.
    if (!scroll_.began(*this, touch))
        select(item);
    return true;
}

void Menu::onMoved(Touch& touch) {
    if (touch.id != finger_)
        return;
    // Once the list has the gesture, the moves are its own and the press is over.
    if (scroll_.moved(touch)) {
        select(nullptr);
        return;
    }
    select(enabled_ ? itemAt(touch.location) : nullptr);
}

void Menu::onEnded(Touch& touch, bool fire) {
    if (touch.id != finger_)
        return;
    scroll_.ended(touch);
    // Taken before letGo, which empties selected_. It is null when the list had the gesture or the
    // finger slid off every item, and then nothing fires.
    auto item = std::static_pointer_cast<MenuItemImage>(selected_.lock());
    // The callback may remove this menu or its item: both stay alive until it returns.
    auto self = weak_from_this().lock();
    letGo();
    // The lift point is tested afresh, since the finger or the items may have moved since the last
    // move event.
    if (fire && item && enabled_ && isRunning() && itemAt(touch.location) == item.get())
        item->activate();
}

} // namespace engine
