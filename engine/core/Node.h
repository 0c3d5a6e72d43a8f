#pragma once

#include "engine/core/Math.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Action;
class Renderer;
class Scene;

inline constexpr int kNoTag = -1;

// A node of the scene graph. Parents own their children (shared_ptr); game code keeps plain
// pointers to members that live in the tree. Removing a node, itself included, is safe from any
// callback during a frame: the tree defers the release of a removed child to the end of the
// current walk.
class Node : public std::enable_shared_from_this<Node> {
public:
    static std::shared_ptr<Node> create() { return std::make_shared<Node>(); }
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Tree. addChild returns the child as its own type for members: `tray_ = addChild(Sprite::create(...))`.
    template <class T>
    T* addChild(std::shared_ptr<T> child, int localZ = 0, int tag = kNoTag) {
        T* raw = child.get();
        addChildNode(std::move(child), localZ, tag);
        return raw;
    }
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* getChildByTag(int tag) const;
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    Node* parent() const { return parent_; }
    // The scene this node is in, or null.
    Scene* scene() const;
    // True while the node is part of the running scene.
    bool isRunning() const { return running_; }

    // Properties.
    Vec2 position() const { return position_; }
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 anchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // The uniform scale; scaleX when the two differ.
    float scale() const { return scaleX_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // Degrees; positive turns clockwise.
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // 0 to 255; a node's drawn opacity is its own times its parent's.
    int opacity() const { return opacity_; }
    // Its opacity as drawn, its own times its parents', 0 to 1.
    float worldOpacity() const;
    void setOpacity(int o) { opacity_ = std::clamp(o, 0, 255); }
    Color3B color() const { return color_; }
    void setColor(Color3B c) { color_ = c; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    int localZOrder() const { return localZ_; }
    void setLocalZOrder(int z);
    float globalZOrder() const { return globalZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    // Scenes and layers place their origin at their position, whatever their anchor.
    bool ignoresAnchorForPosition() const { return ignoreAnchor_; }
    void setIgnoreAnchorForPosition(bool on) { ignoreAnchor_ = on; }

    // Space conversions.
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    // A node collapsed to a line or a point (a scale of 0) holds no world point: every point lands
    // at infinity, outside any box, rather than where an identity would put it.
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    // The axis-aligned box of the transformed content, in the parent's space.
    Rect boundingBox() const {
        return nodeToParentTransform().applyRect({0, 0, contentSize_.width, contentSize_.height});
    }

    // Actions.
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int numberOfRunningActions() const;

    // Scheduling. Callbacks run only while the node is running and stop with it.
    static constexpr unsigned kForever = std::numeric_limits<unsigned>::max();
    // Every `interval` seconds (0: every frame), `repeat` more times after the first, starting after `delay`.
    void schedule(std::function<void(float)> fn, const std::string& key, float interval = 0,
                  unsigned repeat = kForever, float delay = 0);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // Lifecycle: called when the node joins or leaves the running scene.
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and callbacks; called on removal with cleanup.
    virtual void cleanup();

    // Drawing. `opacity` is the cascaded opacity 0..1.
    virtual void draw(Renderer& renderer, const Affine& world, float opacity);
    virtual void visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity);

    // The children in drawing order of local z, then arrival (kept sorted).
    void sortChildrenIfNeeded();

private:
    void addChildNode(std::shared_ptr<Node> child, int localZ, int tag);
    void detachChild(size_t index, bool cleanup);
    void passToChildren(bool entering);

    Node* parent_ = nullptr;
    std::vector<std::shared_ptr<Node>> children_;
    Vec2 position_;
    Vec2 anchor_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    bool running_ = false;
    bool ignoreAnchor_ = false;
    bool childrenDirty_ = false;
    int opacity_ = 255;
    Color3B color_;
    int tag_ = kNoTag;
    std::string name_;
    int localZ_ = 0;
    unsigned arrival_ = 0;
    float globalZ_ = 0;
    Size contentSize_;
};

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

} // namespace engine
