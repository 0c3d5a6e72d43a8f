/*
 * Keeps the scene tree: parents own children, and entering, leaving, cleanup and drawing pass from
 * a node down to them. Transforms and opacity are computed on demand by walking up the parents, or
 * handed down during visit(). Actions and timers live in the director's managers, keyed by the
 * node's address, and the methods here forward to them. Child order is repaired lazily, at the
 * next visit after a change.
 */
#include "engine/core/Node.h"

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {
// Shared by all parents and never reused on re-adding: a child removed and added again gets a new
// number and draws after its siblings of equal z.
unsigned nextArrival = 0;
}

Node::Node() = default;

Node::~Node() {
    // A child held by another shared_ptr outlives its parent and must not keep a dangling pointer
    // to it.
    for (auto& child : children_)
        child->parent_ = nullptr;
    // The managers store plain target pointers, so entries left behind would refer to a dead node.
    Director::get().actionManager().removeAllForTarget(this);
    Director::get().scheduler().unscheduleAllForTarget(this);
}

// A null child, or one that already has a parent, is ignored without notice; to move a node,
// remove it from its old parent first.
void Node::addChildNode(std::shared_ptr<Node> child, int localZ, int tag) {
    if (!child || child->parent_)
        return;
    child->parent_ = this;
    child->localZ_ = localZ;
    child->arrival_ = nextArrival++;
    if (tag != kNoTag)
        child->tag_ = tag;
    Node* raw = child.get();
    children_.push_back(std::move(child));
    childrenDirty_ = true;
    // Entered only once it is in the list with its parent set, so its onEnter() can use the tree.
    // The pointer is raw because child has been moved from.
    if (running_)
        raw->onEnter();
}

void Node::detachChild(size_t index, bool cleanup) {
    // Keep the child alive until it has left the scene, even when the vector drops it.
    std::shared_ptr<Node> child = children_[index];
    // The child leaves the list before its callbacks run, but parent_ stays set until they are
    // done, so onExit() and cleanup() can still reach the parent. Without cleanup its actions stay
    // registered and wait until it runs again.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    if (child->running_)
        child->onExit();
    if (cleanup)
        child->cleanup();
    child->parent_ = nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find_if(children_.begin(), children_.end(), [child](auto& c) { return c.get() == child; });
    if (it != children_.end())
        detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_)
        parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Tests the list afresh each time, so children added by a callback during removal go too.
    while (!children_.empty())
        detachChild(children_.size() - 1, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (auto& c : children_)
        if (c->tag_ == tag)
            return c.get();
    return nullptr;
}

Scene* Node::scene() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    // Null when the topmost node is not a Scene, as in a tree not yet attached to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_)
        return;
    localZ_ = z;
    // Only marks the parent: sorting here would reorder a list that may be in the middle of a
    // walk.
    if (parent_)
        parent_->childrenDirty_ = true;
}

void Node::sortChildrenIfNeeded() {
    if (!childrenDirty_)
        return;
    // Arrival numbers are unique, so the order is total and a plain sort keeps it: no stable
    // sort's temporary buffer each time a child comes or changes its z.
    std::sort(children_.begin(), children_.end(), [](auto& a, auto& b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

Affine Node::nodeToParentTransform() const {
    // Negated because positive degrees turn clockwise, while the matrix turns counter-clockwise
    // with y up. At 90 degrees c is 0 and s is -1, so the x axis (1, 0) maps to (0, -1).
    float rad = -rotation_ * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    // The anchor is a fraction of the content size. Unrotated at scale 2, a 100 by 50 node with
    // anchor (0.5, 0.5) at (200, 100) gets anchorPts (50, 25), so tx is 100 and ty is 50.
    Vec2 anchorPts =
        ignoreAnchor_ ? Vec2{} : Vec2{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    Affine t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // The anchor lands on the position.
    t.tx = position_.x - (t.a * anchorPts.x + t.c * anchorPts.y);
    t.ty = position_.y - (t.b * anchorPts.x + t.d * anchorPts.y);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each parent multiplies from the left, so the node's own transform applies first and the
    // root's last.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->nodeToParentTransform() * t;
    return t;
}

float Node::worldOpacity() const {
    float opacity = 1;
    // Opacities multiply: 128 under a parent at 128 gives about 0.25.
    for (const Node* n = this; n; n = n->parent_)
        opacity *= static_cast<float>(n->opacity_) / 255.0f;
    return opacity;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    Affine t = nodeToWorldTransform();
    // The determinant is in effect the product of every scaleX and scaleY up the chain, so a
    // single zero in an ancestor leaves no inverse.
    float det = t.a * t.d - t.b * t.c;
    if (det == 0 || !std::isfinite(det)) {
        constexpr float far = std::numeric_limits<float>::infinity();
        return {far, far};
    }
    return t.inverted().apply(world);
}

Action* Node::runAction(std::unique_ptr<Action> action) {
    if (!action)
        return nullptr;
    // The manager owns the action; the returned pointer is valid only until the action is released
    // after it finishes or is removed.
    return Director::get().actionManager().add(this, std::move(action));
}

void Node::stopAllActions() {
    Director::get().actionManager().removeAllForTarget(this);
}
void Node::stopAction(Action* action) {
    Director::get().actionManager().remove(this, action);
}
void Node::stopActionByTag(int tag) {
    Director::get().actionManager().removeByTag(this, tag);
}
Action* Node::getActionByTag(int tag) const {
    return Director::get().actionManager().getByTag(this, tag);
}
int Node::numberOfRunningActions() const {
    return Director::get().actionManager().count(this);
}

void Node::schedule(std::function<void(float)> fn, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    Director::get().scheduler().schedule(this, std::move(fn), key, interval, repeat, delay);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    // A repeat of 0 means no run after the first.
    schedule(std::move(fn), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    Director::get().scheduler().unschedule(this, key);
}
void Node::unscheduleAllCallbacks() {
    Director::get().scheduler().unscheduleAllForTarget(this);
}
bool Node::isScheduled(const std::string& key) const {
    return Director::get().scheduler().isScheduled(this, key);
}

void Node::onEnter() {
    // Set before the children are told, so a child added from one of their callbacks is entered at
    // once by addChildNode().
    running_ = true;
    passToChildren(true);
}

void Node::onExit() {
    running_ = false;
    passToChildren(false);
}

// Index loop: a child's onEnter or onExit may add children here, or take itself or a sibling out
// of the tree, which moves the rest down; the place is then looked at again, so no sibling is
// skipped (one left running in a scene that is gone, or never started).
void Node::passToChildren(bool entering) {
    for (size_t i = 0; i < children_.size();) {
        Node* child = children_[i].get();
        // Skips a child already in the wanted state, such as one entered by addChildNode() during
        // this walk.
        if (child->running_ != entering) {
            if (entering)
                child->onEnter();
            else
                child->onExit();
        }
        if (i < children_.size() && children_[i].get() == child)
            ++i;
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (auto& c : children_)
        c->cleanup();
}

void Node::draw(Renderer&, const Affine&, float) {}

void Node::visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) {
    if (!visible_)
        return;
    // Must come before the loops: the first stops at the first z of 0 or more. Children with z -1,
    // 0 and 2 draw as -1, this node, 0, 2.
    sortChildrenIfNeeded();
    Affine world = parentWorld * nodeToParentTransform();
    float opacity = parentOpacity * static_cast<float>(opacity_) / 255.0f;
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
        children_[i]->visit(renderer, world, opacity);
    draw(renderer, world, opacity);
    for (; i < children_.size(); ++i)
        children_[i]->visit(renderer, world, opacity);
}

} // namespace engine
