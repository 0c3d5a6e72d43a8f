#pragma once

namespace platform {

// What plays the game besides a hand on the mouse, frame by frame: an input script or the
// game playing itself. The loops call it around each step of the engine.
class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    // Before the step that brings game time to `time`.
    virtual void beforeStep(double time) = 0;
    // After the step has drawn its frame.
    virtual void afterStep() {}
    // The driver has ended the run.
    virtual bool ended() const { return false; }
};

} // namespace platform
