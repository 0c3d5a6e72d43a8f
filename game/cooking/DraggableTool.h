#pragma once

#include "engine/core/Math.h"

#include <functional>
#include <string>

namespace engine {
class Node;
class Sprite;
} // namespace engine

// A tool or ingredient the child drags from its place to a target. It knows where it rests and
// which picture it shows there, so that every step picks, follows, drops and sends it back the
// same way. Boxes are the engine's bounding boxes in the sprite's parent space; touch points are
// world points and are taken into that space first, so a tool inside a moved parent still hits.
class DraggableTool {
public:
    // When the resting picture comes back on the way home.
    enum class Restore { None, AtOnce, OnArrival };

    DraggableTool() = default;
    DraggableTool(engine::Sprite* sprite, engine::Vec2 home, std::string picture);

    engine::Sprite* sprite() const { return sprite_; }
    engine::Vec2 home() const { return home_; }
    void setHome(engine::Vec2 home) { home_ = home; }
    const std::string& picture() const { return picture_; }
    // The picture the tool shows at rest from now on (the tray turning into the soda box).
    void setPicture(std::string picture) { picture_ = std::move(picture); }

    // The world point lies on the tool's box.
    bool contains(engine::Vec2 world) const;
    // The tool's centre goes to the world point.
    void follow(engine::Vec2 world) const;
    // The tool's box meets a rectangle of world space.
    bool meets(const engine::Rect& world) const;
    // The tool's box meets another node's box.
    bool meets(const engine::Node& other) const;
    // The tool's box in world space.
    engine::Rect worldBox() const;

    // Moves home in `seconds` and shows the resting picture as `restore` says, then `arrived`.
    void returnHome(double seconds, Restore restore, std::function<void()> arrived = {}) const;
    // Shows the resting picture now.
    void showPicture() const;

private:
    engine::Sprite* sprite_ = nullptr;
    engine::Vec2 home_;
    std::string picture_;
};

// A node's bounding box taken into world space (the box of its four corners).
engine::Rect worldBoxOf(const engine::Node& node);
