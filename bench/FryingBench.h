#pragma once

// Step 3 builds the most nodes of any screen (150 donuts, each with its progress frame, bar and
// oil) and fries up to six donuts at once; these are its two figures in bench/scenes.

namespace frying_bench {

// Step 3 made as step 2's step-finished pop-up leaves (RingIndex 21): the main thread's CPU time
// of the frame that builds it, against decoding the pictures that build read from disk; and the
// wall time of its first frame drawn, until the GL is done.
struct BuildCost {
    bool reached = false;
    double buildMs = 0;
    double decodeMs = 0;
    double firstFrameMs = 0;
    int pictures = 0;
};

// Step 3 past its intro with six donuts dropped into the fryer 0.25 s apart, each with its bar
// and oil, none ready yet: the busiest frames of the step. False when it did not get there.
bool openSixFrying();

// Step 2 is running, past its intro, and drawing is on. Leaves step 3 running.
BuildCost timeStep3Build();

} // namespace frying_bench
