#pragma once

#include "engine/core/Math.h"

#include <string>

namespace engine {

// What the app asks of the drawing surface before it is created.
struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24, stencil = 8;
    int samples = 0;
};

// The surface the game is shown on: a window, a phone's screen or a test's framebuffer.
// Its frame size becomes the director's visible size.
class View {
public:
    View(std::string title, Size frameSize) : title_(std::move(title)), frameSize_(frameSize) {}
    virtual ~View() = default;

    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title) { title_ = title; }
    Size frameSize() const { return frameSize_; }
    virtual void setFrameSize(Size s) { frameSize_ = s; }

private:
    std::string title_;
    Size frameSize_;
};

} // namespace engine
