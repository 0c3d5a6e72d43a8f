/*
 * Moves a sprite between world touch points and a home in its parent's space. Hit tests and
 * following take the world point into the parent's space, while overlap tests take the boxes out
 * to world space instead. The tool keeps no drag state of its own, so the caller must remember
 * what is being dragged.
 */
#include "game/cooking/DraggableTool.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"

using namespace engine;

Rect worldBoxOf(const Node& node) {
    const Node* parent = node.parent();
    return parent ? parent->nodeToWorldTransform().applyRect(node.boundingBox()) : node.boundingBox();
}

DraggableTool::DraggableTool(Sprite* sprite, Vec2 home, std::string picture)
    : sprite_(sprite), home_(home), picture_(std::move(picture)) {}

bool DraggableTool::contains(Vec2 world) const {
    const Node* parent = sprite_->parent();
    const Vec2 local = parent ? parent->convertToNodeSpace(world) : world;
    return sprite_->boundingBox().containsPoint(local);
}

void DraggableTool::follow(Vec2 world) const {
    const Node* parent = sprite_->parent();
    sprite_->setPosition(parent ? parent->convertToNodeSpace(world) : world);
}

Rect DraggableTool::worldBox() const {
    return worldBoxOf(*sprite_);
}

bool DraggableTool::meets(const Rect& world) const {
    return worldBox().intersectsRect(world);
}

bool DraggableTool::meets(const Node& other) const {
    return meets(worldBoxOf(other));
}

// An empty picture leaves the texture as it is, as for the butter's plate.
void DraggableTool::showPicture() const {
    if (!picture_.empty())
        sprite_->setTexture(picture_);
}

void DraggableTool::returnHome(double seconds, Restore restore, std::function<void()> arrived) const {
    if (restore == Restore::AtOnce)
        showPicture();
    // The callback holds a copy of the tool, so a setPicture during the way home does not change
    // what is shown on arrival.
    run(sprite_, sequence(moveTo(seconds, home_), call([tool = *this, restore, arrived = std::move(arrived)] {
                              if (restore == Restore::OnArrival)
                                  tool.showPicture();
                              if (arrived)
                                  arrived();
                          })));
}
