#pragma once

#include "platform/desktop/FrameDriver.h"
#include "platform/desktop/InputScript.h"
#include "platform/desktop/Recording.h"

#include <functional>
#include <memory>
#include <string>

class Autoplay;

namespace engine {
class Node;
}

namespace platform {

class DesktopApp;

// A script's timed input as the loops drive it.
class ScriptDriver : public FrameDriver {
public:
    explicit ScriptDriver(ScriptPlayer& player) : player_(player) {}
    void beforeStep(double time) override { player_.advanceTo(time); }

private:
    ScriptPlayer& player_;
};

// The game playing itself; it ends the run when it stops. Headless, with no one watching, it
// draws only the frames it keeps as shots: a play-through is thousands of frames.
class AutoplayDriver : public FrameDriver {
public:
    AutoplayDriver(Autoplay& autoplay, bool drawOnlyShots)
        : autoplay_(autoplay), drawOnlyShots_(drawOnlyShots) {}
    void beforeStep(double) override;
    void afterStep() override;
    bool ended() const override;

private:
    Autoplay& autoplay_;
    bool drawOnlyShots_;
};

// A recording played back: its steps' lengths and its input at the very frames they came, while
// the hand is ignored; the run ends with its last step. With a shots folder it writes
// NN-SCREEN.png of each screen a second after it came up and end.png of the last frame;
// headless it draws only those frames.
class ReplayDriver : public FrameDriver {
public:
    struct Setup {
        Recording recording;
        // For the messages.
        std::string name;
        DesktopApp& app;
        std::string shotsDir;
        // Writes the frame just drawn to a file; false when it could not.
        std::function<bool(const std::string& path)> capture;
        bool drawOnlyShots = false;
    };
    explicit ReplayDriver(Setup setup);

    double stepLength(double measured) override;
    void beforeStep(double time) override;
    void afterStep() override;
    bool ended() const override { return nextStep_ >= setup_.recording.lines.size(); }
    bool takesHand() const override { return false; }

    // Where it ended, as the log says it.
    std::string report() const;
    // A shot could not be written.
    bool shotFailed() const { return shotFailed_; }

private:
    void apply(const RecordedLine& line);
    size_t findStep(size_t from) const;
    // The shot this frame is to give, or empty.
    std::string shotFor(double time);

    Setup setup_;
    size_t cursor_ = 0;
    size_t nextStep_ = 0;
    unsigned long frames_ = 0;
    // The screen on show and when it came; a new layer, even at a freed one's address, is new.
    std::weak_ptr<engine::Node> layer_;
    double layerSince_ = 0;
    bool layerShot_ = false;
    int screens_ = 0;
    std::string pendingShot_;
    bool shotFailed_ = false;
};

} // namespace platform
