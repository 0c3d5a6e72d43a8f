#pragma once

#include "engine/core/View.h"
#include "platform/desktop/Letterbox.h"

#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace platform {

// The game's window: SDL2 with a GL ES 2 context made current on the calling thread. Its frame
// size is the device's, which the director takes as the visible size; on the screen the window
// starts as that size times the zoom (without one, the largest that fits the screen's usable
// area), may be resized or made fullscreen, and shows the device letterboxed in its pixels.
class SdlWindow : public engine::View {
public:
    // Null, with the reason in `error`, when there is no display (a video driver that shows
    // nothing counts as none) or the GL refuses the attributes.
    static std::unique_ptr<SdlWindow> create(const std::string& title, int width, int height,
                                             std::optional<double> zoom,
                                             const engine::SurfaceAttributes& surface, std::string& error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void setTitle(const std::string& title) override;

    SDL_Window* sdlWindow() const { return window_; }
    // The window's picture, from the pack, as its icon.
    void setIcon(const std::string& picture);
    void toggleFullscreen();
    // Where the device's screen lies in the window's points, and in the GL's pixels.
    Letterbox inPoints() const;
    Letterbox inPixels() const;
    // The GL's pixels, which a high-density screen may make more than the window's.
    int drawableWidth() const;
    int drawableHeight() const;
    // Frames per second of the display the window is on; 60 when it does not say.
    int refreshRate() const;

    void swap();

private:
    SdlWindow(const std::string& title, int width, int height);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

} // namespace platform
