#pragma once

// The fill floor: what the GL costs for the pixels of a frame alone, measured on the machine and
// at the size of the run, with a minimal program of our own (no scene, no batching), each frame
// ending with a wait for the GL as the scenes' frames do. bench/fill prints its rates; bench/scenes
// follows every frame of a scene with a frame of the same pixels drawn this way and holds the one
// against the other.

namespace fill_floor {

struct Floor {
    // A frame that only clears the screen, in ms.
    double clearMs = 0;
    // Full-screen quads of a picture: blended over each other, and opaque drawn unblended.
    double blendedMpxPerSecond = 0;
    double opaqueMpxPerSecond = 0;
    // Load average over the last minute as the measuring ended.
    double load = 0;
};

// What one frame filled: the screen's clears, pixels drawn blended and opaque, and the pixels of
// render targets cleared.
struct FramePixels {
    long screenClears = 1;
    double blended = 0, opaque = 0, cleared = 0;
};

// The floor's program, pictures and quad, made once (the GL context current) and measured as
// often as asked, so that a measurement between a scene's frames costs no uploads.
class Meter {
public:
    Meter(int width, int height);
    ~Meter();
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    // Measures into the bound framebuffer (width x height): a few unmeasured frames of each kind,
    // then `rounds` alternating rounds of them, medians. Leaves the GL state as the renderer
    // expects at a frame's start (its program is set again at each list).
    Floor measure(int rounds);
    // One frame of the same pixels as `pixels`, drawn by the floor's program: the screen's clears,
    // the further clears, the opaque pixels unblended, then the blended ones, each as full-screen
    // quads and the rest of them as one cut by a scissor to whole rows; ms until the GL is done.
    double replicaMs(const FramePixels& pixels);

private:
    // The floor's program and quad bound, and back to the renderer's expectations.
    void bind();
    void unbind();
    // Draws `pixels` in screens: whole ones, then the rest as rows from the bottom.
    void fill(double pixels, void (*draw)());

    int width_, height_;
    unsigned program_ = 0, buffer_ = 0, blended_ = 0, opaque_ = 0;
};

// One measurement with a meter of its own, as bench/fill makes it.
Floor measure(int width, int height, int rounds);

// The machine's load average over the last minute.
double loadAverage();

} // namespace fill_floor
