#pragma once

// The moments of the game bench/scenes measures, each with how play reaches it from the title
// screen just launched, and the finger's input during its frames where it has one.

#include <span>

namespace scene_moments {

constexpr double kStep = 1.0 / 60;
// The title screen just launched has settled this long after; play goes on from there.
constexpr double kTitleSettled = 1;
// A cooking step's story intro has come and gone this long after the step opens.
constexpr double kIntroGone = 9;
// The rubbing's finger goes this far round the donut's ring a move, a move a frame.
constexpr float kRubDegreesPerMove = 3;

// The game stepped at kStep for `seconds`, as many whole steps as come nearest.
void runFor(double seconds);

// Cooking step `n` from the title screen, as its play button leads there; the story intro has
// come and gone after `seconds`. False when no step is running then.
bool openStep(int n, double seconds);

// The photograph the final photo screen frames, of the screen's size, in the writable folder.
bool saveScreenPhoto();

struct SceneCase {
    const char* name;
    // From the title screen just launched to the moment measured; false when it did not get there.
    bool (*reach)();
    // Input before each measured frame (and with -1 once before them); null: none.
    void (*input)(int frame) = nullptr;
};

// In the order the table prints them.
std::span<const SceneCase> sceneCases();

} // namespace scene_moments
