#pragma once

// Step 3 builds the most nodes of any screen (150 donuts, each with its progress frame, bar and
// oil) and fries up to six donuts at once; this is its busiest moment in bench/scenes.

namespace frying_bench {

// Step 3 past its intro with six donuts dropped into the fryer 0.25 s apart, each with its bar
// and oil, none ready yet: the busiest frames of the step. False when it did not get there.
bool openSixFrying();

} // namespace frying_bench
