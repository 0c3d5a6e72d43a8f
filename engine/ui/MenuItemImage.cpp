/*
 * Shows one of up to three child sprites according to the enabled and selected flags, and runs the
 * callback when activated. Each change of picture or flag ends in showPicture, which works out the
 * visible sprite anew, so the setters can be called in any order. The sprite pointers do not own:
 * the child list keeps the sprites alive.
 */
#include "engine/ui/MenuItemImage.h"

#include "engine/nodes/Sprite.h"

namespace engine {

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                                     Callback cb) {
    return create(normal, selected, "", std::move(cb));
}

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                                     const std::string& disabled, Callback cb) {
    auto item = std::make_shared<MenuItemImage>();
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->setCallback(std::move(cb));
    return item;
}

MenuItemImage::MenuItemImage() {
    setAnchorPoint({0.5f, 0.5f});
}

MenuItemImage::~MenuItemImage() = default;

void MenuItemImage::setEnabled(bool on) {
    enabled_ = on;
    // Dropped here so that an item switched on again shows at rest, not still pressed.
    if (!on)
        selected_ = false;
    showPicture();
}

void MenuItemImage::setNormalImage(const std::string& file) {
    Sprite* s = setPicture(normal_, file);
    // Without a normal picture the item has zero size, even if it has the other pictures.
    setContentSize(s ? s->contentSize() : Size{});
}

void MenuItemImage::setSelectedImage(const std::string& file) {
    setPicture(selectedPicture_, file);
}

void MenuItemImage::setDisabledImage(const std::string& file) {
    setPicture(disabled_, file);
}

Sprite* MenuItemImage::setPicture(Sprite*& slot, const std::string& file) {
    if (slot)
        removeChild(slot);
    // Cleared at once, as the removed sprite may already be gone; with an empty file name the slot
    // stays null and showPicture falls back.
    slot = nullptr;
    if (!file.empty()) {
        slot = addChild(Sprite::create(file));
        // Anchored at its corner, the picture starts at the item's origin. One larger than the
        // normal picture therefore sticks out on the far sides instead of being centred.
        slot->setAnchorPoint({0, 0});
    }
    showPicture();
    return slot;
}

void MenuItemImage::showPicture() {
    Sprite* shown = normal_;
    // Disabled outranks selected: an item with only normal and selected pictures shows the normal
    // one when disabled.
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && selected_ && selectedPicture_)
        shown = selectedPicture_;
    for (Sprite* s : {normal_, selectedPicture_, disabled_})
        if (s)
            s->setVisible(s == shown);
}

void MenuItemImage::selected() {
    if (!enabled_)
        return;
    selected_ = true;
    showPicture();
}

void MenuItemImage::unselected() {
    selected_ = false;
    showPicture();
}

void MenuItemImage::activate() {
    // Checked here too, so a direct call on a disabled item does nothing.
    if (!enabled_ || !callback_)
        return;
    // A copy: the callback may replace itself or drop the item.
    Callback cb = callback_;
    cb(this);
}

void MenuItemImage::visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) {
    // Node's global z is not passed down, and the pictures are this widget's look, not children
    // of the game's: a button lifted above other pieces shows above them.
    for (Sprite* s : {normal_, selectedPicture_, disabled_})
        if (s)
            s->setGlobalZOrder(globalZOrder());
    // Comes after the loop because this call draws the children, which must already carry this
    // frame's z.
    Node::visit(renderer, parentWorld, parentOpacity);
}

} // namespace engine
