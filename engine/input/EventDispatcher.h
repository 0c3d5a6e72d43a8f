#pragma once

#include "engine/input/Listeners.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace engine {

class Node;

// Delivers input to listeners bound to nodes, top-most node first (global z, then the scene
// graph's drawing order, reversed). The platform queues raw events from any point of its loop;
// they are delivered at the start of the director's next step. Listeners of nodes that are not
// in the running scene get nothing.
class EventDispatcher {
public:
    enum class Phase { Began, Moved, Ended, Cancelled, KeyDown, KeyUp };
    // One raw event as the platform hands it in: a touch (id, view point) or a key.
    struct RawEvent {
        Phase phase;
        int id;
        Vec2 view;
        KeyCode key;
    };

    static EventDispatcher& get();

    void addListener(std::shared_ptr<Listener> listener, Node* node);
    void removeListener(const Listener* listener);
    void removeListenersForNode(const Node* node);
    void removeAllListeners();

    // Raw input, in view coordinates (from the top-left corner).
    void queueTouchBegan(int id, Vec2 view);
    void queueTouchMoved(int id, Vec2 view);
    void queueTouchEnded(int id, Vec2 view);
    void queueTouchCancelled(int id, Vec2 view);
    void queueKeyPressed(KeyCode key);
    void queueKeyReleased(KeyCode key);
    void queue(const RawEvent& e);
    // Hears every raw event as it is queued, before any listener sees it: a recording of the
    // input keeps what the engine received, from whichever source. One observer; empty removes it.
    void setInputObserver(std::function<void(const RawEvent&)> observer) { observer_ = std::move(observer); }

    // Delivers what is queued; the director's frame hook calls this.
    void dispatchPending();

private:
    EventDispatcher();
    struct Entry {
        std::shared_ptr<Listener> listener;
        std::weak_ptr<Node> node;
        const Node* raw;
        // Set by refreshOrder: where the node comes in drawing order, and where the entry came.
        size_t rank = 0;
        size_t arrival = 0;
    };

    void dispatch(const RawEvent& e);
    void dispatchTouch(Phase phase, Touch& touch);
    void dispatchKey(Phase phase, KeyCode key);
    void refreshOrder();
    bool live(const Entry& e) const;

    std::vector<Entry> entries_;
    std::vector<Entry> ordered_;
    // Nodes with listeners, by address, and their drawing rank; kept for its capacity.
    std::vector<std::pair<const Node*, size_t>> ranks_;
    std::vector<RawEvent> queue_;
    std::vector<RawEvent> delivering_;
    std::map<int, Touch> touches_;
    std::map<int, std::shared_ptr<TouchOneByOneListener>> claims_;
    std::vector<Touch*> batch_;
    std::function<void(const RawEvent&)> observer_;
};

} // namespace engine
