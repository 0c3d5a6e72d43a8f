#pragma once

#include "game/autoplay/Play.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Node;
class Scene;
} // namespace engine

// The game playing itself: each frame it looks at the running screen, gives it to that screen's
// player and plays the player's next move. It ends with status 0 when the last screen's player
// finishes the run ("autoplay: finished in <screen>: <what>") or when it reaches a screen that
// has no player yet (saying which), and with 1 when a player waits longer than it allows
// ("autoplay: stuck in <screen> at <moment>").
class Autoplay {
public:
    struct Setup {
        // Where NAME.png shots go; empty: no shots.
        std::string shotsDir;
        // Writes the frame just drawn to a file; false when it could not.
        std::function<bool(const std::string& path)> capture;
    };

    explicit Autoplay(Setup setup);

    // Before each step of the engine.
    void beforeStep();
    // After the step has drawn its frame: writes the shot the player asked for.
    void afterStep();

    // The frame about to be stepped is one the player wants a shot of.
    bool wantsShot() const { return play_ && play_->wantsShot() && !setup_.shotsDir.empty(); }

    bool finished() const { return finished_; }
    int exitStatus() const { return status_; }
    // The last line it said: where it stopped or got stuck.
    const std::string& report() const { return report_; }

private:
    // The layer of the running screen; null between screens (a fade).
    static engine::Node* runningLayer();
    void finish(int status, std::string line);

    Setup setup_;
    // The screen being played; a new layer, even at a freed one's address, is a new screen.
    std::weak_ptr<engine::Node> layer_;
    std::string screen_;
    std::unique_ptr<Play> play_;
    double doneAt_ = -1;
    double betweenSince_ = -1;
    bool finished_ = false;
    int status_ = 0;
    std::string report_;
};
