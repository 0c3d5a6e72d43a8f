#pragma once

#include "engine/core/Node.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Sprite;

// A menu entry drawn with one of three pictures: normal, selected while a finger rests on it,
// disabled when switched off. A picture not given shows the normal one. Its content size is the
// normal picture's and it is anchored at its centre; it takes touches only as a child of a Menu.
class MenuItemImage : public Node {
public:
    using Callback = std::function<void(MenuItemImage*)>;

    static std::shared_ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                                 Callback cb);
    static std::shared_ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                                 const std::string& disabled, Callback cb);
    MenuItemImage();
    ~MenuItemImage() override;

    void setCallback(Callback cb) { callback_ = std::move(cb); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isSelected() const { return selected_; }

    // A new normal picture also gives the item its size.
    void setNormalImage(const std::string& file);
    void setSelectedImage(const std::string& file);
    void setDisabledImage(const std::string& file);

    // The menu's side: the finger came onto the item, left it, or lifted on it.
    void selected();
    void unselected();
    // Fires the callback if the item is enabled.
    void activate();

    // The pictures are drawn at the item's own global z.
    void visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) override;

private:
    Sprite* setPicture(Sprite*& slot, const std::string& file);
    void showPicture();

    Sprite* normal_ = nullptr;
    Sprite* selectedPicture_ = nullptr;
    Sprite* disabled_ = nullptr;
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

} // namespace engine
