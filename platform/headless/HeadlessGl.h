#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// A GL ES 2 context with no window: Mesa's surfaceless EGL platform (llvmpipe when there is no
// GPU), made current without a surface, with an offscreen framebuffer standing in for the screen.
// The context's config is what a phone's surface is asked for: RGBA 8888, depth 24, stencil 8,
// no multisampling. The screen framebuffer is colour alone: nothing draws with depth or stencil,
// and a software rasteriser would pay for them every frame. Keep one per process: GL names made in one
// context mean nothing in another.
class HeadlessGl {
public:
    // Null, with a log line, when no display or context can be had.
    static std::unique_ptr<HeadlessGl> create(int width, int height);
    ~HeadlessGl();
    HeadlessGl(const HeadlessGl&) = delete;
    HeadlessGl& operator=(const HeadlessGl&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    void makeCurrent();
    // Binds the screen framebuffer and sets the viewport to all of it.
    void bindScreen();
    // Gives the screen a new size (its content is lost); false when the GL refuses it.
    bool resize(int width, int height);
    unsigned screenFramebuffer() const { return fbo_; }
    // Ends a frame as a window's swap would: the frame goes to the GL, and the one before it must
    // be drawn before the next begins. Without it nothing ever waits for a software rasteriser,
    // whose queued frames then pile up in memory and are worked off in long stalls.
    void present();

    // The screen's RGBA bytes, rows from the top, as a picture is stored.
    std::vector<uint8_t> readPixels();

private:
    HeadlessGl() = default;
    bool makeScreen(int width, int height);
    void freeScreen();
    void waitForFrame();

    void* display_ = nullptr;
    void* context_ = nullptr;
    // The fence after the frame still being drawn; without fences each frame waits for itself.
    void* frameFence_ = nullptr;
    unsigned fbo_ = 0;
    unsigned colour_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace platform
