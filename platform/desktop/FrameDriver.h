#pragma once

namespace platform {

// What plays the game besides a hand on the mouse, frame by frame: an input script, the game
// playing itself, a recording played back, or a recorder around any of them. The loops call it
// around each step of the engine.
class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    // The length of the next step: what the loop measured, unless the driver plays recorded time.
    virtual double stepLength(double measured) { return measured; }
    // Before the step that brings game time to `time`.
    virtual void beforeStep(double time) = 0;
    // After the step has drawn its frame.
    virtual void afterStep() {}
    // The driver has ended the run.
    virtual bool ended() const { return false; }
    // False while the driver plays recorded input: the window's mouse and keys are ignored, and
    // so is its going out of sight, which the recording has where it happened.
    virtual bool takesHand() const { return true; }
    // The window sent the game to the background (true) or brought it back.
    virtual void lifecycle(bool) {}
};

} // namespace platform
