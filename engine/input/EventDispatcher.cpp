#include "engine/input/EventDispatcher.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cstdint>

namespace engine {

EventDispatcher& EventDispatcher::get() {
    static EventDispatcher dispatcher;
    return dispatcher;
}

EventDispatcher::EventDispatcher() {
    Director::get().addFrameHook([this](double) { dispatchPending(); });
}

void EventDispatcher::addListener(std::shared_ptr<Listener> listener, Node* node) {
    if (!listener || !node)
        return;
    entries_.push_back({std::move(listener), node->weak_from_this(), node});
}

// A listener removed while an event is delivered hears no more of it: its place in the order
// of the event being delivered is emptied (the walk skips empty places).
void EventDispatcher::removeListener(const Listener* listener) {
    std::erase_if(entries_, [listener](auto& e) { return e.listener.get() == listener; });
    for (auto& e : ordered_)
        if (e.listener.get() == listener)
            e.listener.reset();
}

void EventDispatcher::removeListenersForNode(const Node* node) {
    std::erase_if(entries_, [node](auto& e) { return e.raw == node; });
    for (auto& e : ordered_)
        if (e.raw == node)
            e.listener.reset();
}

void EventDispatcher::removeAllListeners() {
    entries_.clear();
    for (auto& e : ordered_)
        e.listener.reset();
    claims_.clear();
    touches_.clear();
}

void EventDispatcher::queueTouchBegan(int id, Vec2 view) {
    queue({Phase::Began, id, view, KeyCode::Other});
}
void EventDispatcher::queueTouchMoved(int id, Vec2 view) {
    queue({Phase::Moved, id, view, KeyCode::Other});
}
void EventDispatcher::queueTouchEnded(int id, Vec2 view) {
    queue({Phase::Ended, id, view, KeyCode::Other});
}
void EventDispatcher::queueTouchCancelled(int id, Vec2 view) {
    queue({Phase::Cancelled, id, view, KeyCode::Other});
}
void EventDispatcher::queueKeyPressed(KeyCode key) {
    queue({Phase::KeyDown, 0, {}, key});
}
void EventDispatcher::queueKeyReleased(KeyCode key) {
    queue({Phase::KeyUp, 0, {}, key});
}

void EventDispatcher::queue(const RawEvent& e) {
    if (observer_)
        observer_(e);
    queue_.push_back(e);
}

void EventDispatcher::dispatchPending() {
    // A listener may queue input (a test or script) while we deliver: that waits a frame.
    delivering_.swap(queue_);
    for (auto& e : delivering_)
        dispatch(e);
    delivering_.clear();
    // The order holds listeners only while events are delivered: between frames (and at exit,
    // when nodes outliving this dispatcher remove their listeners) there is nothing in it.
    ordered_.clear();
}

bool EventDispatcher::live(const Entry& e) const {
    if (!e.listener->isEnabled())
        return false;
    auto node = e.node.lock();
    return node && node->isRunning() && !Director::get().inTransition();
}

void EventDispatcher::refreshOrder() {
    // Entries of nodes that are gone are dropped here, the one place that walks them all.
    std::erase_if(entries_, [](auto& e) { return e.node.expired(); });
    ordered_.clear();
    Scene* scene = Director::get().runningScene();
    if (!scene)
        return;
    // Every event walks the whole scene: only the listeners' nodes are looked up, in storage
    // kept from the last event, so a finger dragging across the screen allocates nothing.
    constexpr size_t kUnreached = SIZE_MAX;
    ranks_.clear();
    for (const Entry& e : entries_)
        ranks_.push_back({e.raw, kUnreached});
    std::sort(ranks_.begin(), ranks_.end());
    ranks_.erase(std::unique(ranks_.begin(), ranks_.end()), ranks_.end());
    auto rankOf = [this](const Node* n) {
        auto it = std::lower_bound(ranks_.begin(), ranks_.end(), std::pair<const Node*, size_t>{n, 0});
        return it != ranks_.end() && it->first == n ? it : ranks_.end();
    };
    size_t counter = 0;
    auto walk = [&](auto& self, Node* n) -> void {
        n->sortChildrenIfNeeded();
        const auto& kids = n->children();
        size_t i = 0;
        for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i)
            self(self, kids[i].get());
        if (auto it = rankOf(n); it != ranks_.end())
            it->second = counter;
        ++counter;
        for (; i < kids.size(); ++i)
            self(self, kids[i].get());
    };
    walk(walk, scene);
    for (size_t i = 0; i < entries_.size(); ++i) {
        size_t rank = rankOf(entries_[i].raw)->second;
        if (rank == kUnreached)
            continue;
        ordered_.push_back(entries_[i]);
        ordered_.back().rank = rank;
        ordered_.back().arrival = i;
    }
    // Listeners of one node keep the order they came in: with that the order is total, and a
    // plain sort (no stable sort's buffer) does.
    std::sort(ordered_.begin(), ordered_.end(), [](const Entry& a, const Entry& b) {
        float za = a.raw->globalZOrder(), zb = b.raw->globalZOrder();
        if (za != zb)
            return za > zb;
        if (a.rank != b.rank)
            return a.rank > b.rank;
        return a.arrival < b.arrival;
    });
}

void EventDispatcher::dispatch(const RawEvent& e) {
    if (e.phase == Phase::KeyDown || e.phase == Phase::KeyUp) {
        dispatchKey(e.phase, e.key);
        return;
    }
    if (e.phase == Phase::Began) {
        // The finger is still down: its release was lost. That gesture is cancelled where it
        // stood, or its claimer would wait for the finger for ever.
        if (auto old = touches_.find(e.id); old != touches_.end()) {
            dispatchTouch(Phase::Cancelled, old->second);
            claims_.erase(e.id);
        }
    }
    Size visible = Director::get().visibleSize();
    Vec2 world{e.view.x, visible.height - e.view.y};
    Touch& t = touches_[e.id];
    t.id = e.id;
    t.viewLocation = e.view;
    if (e.phase == Phase::Began) {
        t.startLocation = t.previousLocation = t.location = world;
    } else {
        t.previousLocation = t.location;
        t.location = world;
    }
    dispatchTouch(e.phase, t);
    if (e.phase == Phase::Ended || e.phase == Phase::Cancelled) {
        claims_.erase(e.id);
        touches_.erase(e.id);
    }
}

void EventDispatcher::dispatchTouch(Phase phase, Touch& touch) {
    refreshOrder();
    auto claim = claims_.find(touch.id);
    if (phase == Phase::Began) {
        claims_.erase(touch.id);
        for (auto& e : ordered_) {
            auto* one = dynamic_cast<TouchOneByOneListener*>(e.listener.get());
            if (!one || !live(e) || !one->onTouchBegan)
                continue;
            // Held here: the handler may remove its own listener, which empties its place.
            auto claimer = std::static_pointer_cast<TouchOneByOneListener>(e.listener);
            if (one->onTouchBegan(touch)) {
                claims_[touch.id] = std::move(claimer);
                return;
            }
        }
    } else if (claim != claims_.end()) {
        // The claimer keeps the gesture even if it was disabled meanwhile, so it can let go.
        auto listener = claim->second;
        if (phase == Phase::Moved && listener->onTouchMoved)
            listener->onTouchMoved(touch);
        else if (phase == Phase::Ended && listener->onTouchEnded)
            listener->onTouchEnded(touch);
        else if (phase == Phase::Cancelled && listener->onTouchCancelled)
            listener->onTouchCancelled(touch);
        return;
    }
    batch_.assign(1, &touch);
    for (auto& e : ordered_) {
        auto* all = dynamic_cast<TouchAllAtOnceListener*>(e.listener.get());
        if (!all || !live(e))
            continue;
        const auto& handler = phase == Phase::Began   ? all->onTouchesBegan
                              : phase == Phase::Moved ? all->onTouchesMoved
                              : phase == Phase::Ended ? all->onTouchesEnded
                                                      : all->onTouchesCancelled;
        if (handler) {
            auto run = handler;
            run(batch_);
        }
    }
}

void EventDispatcher::dispatchKey(Phase phase, KeyCode key) {
    refreshOrder();
    for (auto& e : ordered_) {
        auto* keys = dynamic_cast<KeyListener*>(e.listener.get());
        if (!keys || !live(e))
            continue;
        const auto& handler = phase == Phase::KeyDown ? keys->onKeyPressed : keys->onKeyReleased;
        if (handler) {
            auto run = handler;
            run(key);
        }
    }
}

} // namespace engine
