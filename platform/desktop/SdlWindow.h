#pragma once

#include "engine/core/View.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace platform {

// The game's window: SDL2 with a GL ES 2 context made current on the calling thread. Its frame
// size is the device's, which the director takes as the visible size; on the screen the window
// is that size times the zoom, and the GL draws into the zoomed (drawable) pixels.
class SdlWindow : public engine::View {
public:
    // Null, with a log line, when there is no display or the GL refuses the attributes.
    static std::unique_ptr<SdlWindow> create(const std::string& title, int width, int height, double zoom,
                                             const engine::SurfaceAttributes& surface);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void setTitle(const std::string& title) override;

    SDL_Window* sdlWindow() const { return window_; }
    double zoom() const { return zoom_; }
    // The GL's pixels, which a high-density screen may make more than the window's.
    int drawableWidth() const;
    int drawableHeight() const;
    // Frames per second of the display the window is on; 60 when it does not say.
    int refreshRate() const;

    void swap();

private:
    SdlWindow(const std::string& title, int width, int height, double zoom);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    double zoom_ = 1;
};

} // namespace platform
