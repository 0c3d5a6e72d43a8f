#pragma once

#include "engine/core/Action.h"

#include <memory>
#include <vector>

namespace engine {

// Runs the actions of every node. Actions of a node that is not running wait.
// Iteration meets mutation here: an action's callback may start, stop or remove actions and
// nodes. Stopped entries are only marked during update() and released after the walk; entries
// added during the walk first step in the next frame.
class ActionManager {
public:
    Action* add(Node* target, std::unique_ptr<Action> action);
    void remove(const Node* target, Action* action);
    void removeByTag(const Node* target, int tag);
    void removeAllForTarget(const Node* target);
    void removeAll();
    Action* getByTag(const Node* target, int tag) const;
    int count(const Node* target) const;

    void update(double dt);

private:
    struct Entry {
        Node* target;
        std::weak_ptr<Node> keepAlive;
        std::unique_ptr<Action> action;
        bool dead = false;
    };
    void compact();

    std::vector<Entry> entries_;
    // Kept for its capacity: compact() moves the dead actions here before releasing them.
    std::vector<std::unique_ptr<Action>> graveyard_;
    bool updating_ = false;
    bool hasDead_ = false;
};

} // namespace engine
