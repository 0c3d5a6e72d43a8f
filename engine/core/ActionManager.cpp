/*
 * Steps the actions of running nodes once per frame while callbacks may change the list. Removals
 * only mark entries dead and stop their actions; compact() releases them, at once outside update()
 * or at its end. Entries hold their node weakly, so an action does not keep its node alive.
 */
#include "engine/core/ActionManager.h"

#include "engine/core/Graveyard.h"
#include "engine/core/Node.h"

#include <algorithm>

namespace engine {

Action* ActionManager::add(Node* target, std::unique_ptr<Action> action) {
    Action* raw = action.get();
    action->start(target);
    // The target must already be owned by a shared_ptr. In a node's constructor weak_from_this()
    // is empty, and the next update() would drop the entry.
    entries_.push_back({target, target->weak_from_this(), std::move(action)});
    return raw;
}

void ActionManager::remove(const Node* target, Action* action) {
    for (auto& e : entries_)
        if (!e.dead && e.target == target && e.action.get() == action) {
            e.dead = true;
            e.action->stop();
            hasDead_ = true;
        }
    if (!updating_)
        compact();
}

void ActionManager::removeByTag(const Node* target, int tag) {
    for (auto& e : entries_)
        if (!e.dead && e.target == target && e.action->tag() == tag) {
            e.dead = true;
            e.action->stop();
            hasDead_ = true;
            // Takes one entry only, the earliest added: of two actions with the same tag, the
            // second runs on.
            break;
        }
    if (!updating_)
        compact();
}

void ActionManager::removeAllForTarget(const Node* target) {
    for (auto& e : entries_)
        if (!e.dead && e.target == target) {
            e.dead = true;
            e.action->stop();
            hasDead_ = true;
        }
    if (!updating_)
        compact();
}

void ActionManager::removeAll() {
    for (auto& e : entries_) {
        e.dead = true;
        e.action->stop();
    }
    hasDead_ = !entries_.empty();
    if (!updating_)
        compact();
}

Action* ActionManager::getByTag(const Node* target, int tag) const {
    for (auto& e : entries_)
        if (!e.dead && e.target == target && e.action->tag() == tag)
            return e.action.get();
    return nullptr;
}

int ActionManager::count(const Node* target) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [target](auto& e) { return !e.dead && e.target == target; }));
}

void ActionManager::update(double dt) {
    updating_ = true;
    // Entries added by a callback land at n or beyond and wait for the next frame. Nothing is
    // erased while updating_ is set, so the indexes below n stay valid.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        // The vector may grow during the step; index, never hold a reference across it.
        if (entries_[i].dead)
            continue;
        // Holds the node through the step, even if the callback takes it out of its tree.
        std::shared_ptr<Node> hold = entries_[i].keepAlive.lock();
        if (!hold) {
            entries_[i].dead = hasDead_ = true;
            continue;
        }
        if (!hold->isRunning())
            continue;
        Action* action = entries_[i].action.get();
        action->step(dt);
        if (action->isDone() && !entries_[i].dead)
            entries_[i].dead = hasDead_ = true;
    }
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    if (!hasDead_)
        return;
    // Cleared first, because releasing an action can destroy a node, whose destructor comes back
    // here through removeAllForTarget().
    hasDead_ = false;
    buryDead(entries_, graveyard_, &Entry::action);
}

} // namespace engine
