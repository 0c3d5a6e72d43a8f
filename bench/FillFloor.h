#pragma once

// The fill floor: what the GL costs for the pixels of a frame alone, measured on the machine and
// at the size of the run, with a minimal program of our own (no scene, no batching), each frame
// ending with a wait for the GL as the scenes' frames do. bench/fill prints it; bench/scenes
// measures it at start and holds every scene's frame against it.

namespace fill_floor {

struct Floor {
    int width = 0, height = 0;
    // A frame that only clears the screen, in ms.
    double clearMs = 0;
    // Full-screen quads of a picture: blended over each other, and opaque drawn unblended.
    double blendedMpxPerSecond = 0;
    double opaqueMpxPerSecond = 0;
    // Load average over the last minute as the measuring ended.
    double load = 0;
};

// Measures with the GL context current and the screen's framebuffer (width x height) bound;
// `rounds` alternating rounds of each kind of frame, medians. Leaves the GL state as the
// renderer expects at a frame's start (its program is set again at each list).
Floor measure(int width, int height, int rounds);

// The machine's load average over the last minute.
double loadAverage();

// The least a frame can cost that fills these pixels: the screen's clear, the pixels at their
// rates, and every further clear at the clear's rate per pixel.
double floorMs(const Floor& floor, double blendedPixels, double opaquePixels, double extraClearedPixels);

} // namespace fill_floor
