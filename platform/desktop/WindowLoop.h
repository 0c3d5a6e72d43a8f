#pragma once

#include "engine/core/Math.h"
#include "platform/desktop/Options.h"

union SDL_Event;

namespace platform {

class FrameDriver;
class SdlWindow;

// What the program shows. The window tells it when the player leaves and comes back.
class DesktopApp {
public:
    virtual ~DesktopApp() = default;
    virtual void launch() = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
};

// Game time has reached --seconds.
bool timeIsUp(const DesktopOptions& o);

// The window's main loop: the mouse is a finger, Escape and Backspace the back key, the wheel
// scrolls a list, F11 or Alt+Enter toggles fullscreen, and a hidden or unfocused window sends
// the game to the background.
class WindowLoop {
public:
    WindowLoop(const DesktopOptions& o, SdlWindow& window, DesktopApp& app, FrameDriver* driver)
        : o_(o), window_(window), app_(app), driver_(driver) {}

    void run();

private:
    engine::Vec2 toView(int x, int y) const;
    // The renderer draws the device letterboxed into the window's pixels as they are now.
    void fitViewport();
    // A wheel turn over a scrolling list moves it as a finger's drag would.
    void scrollBy(int x, int y, float wheel);
    void toBackground();
    void toForeground();
    static bool isHandInput(const SDL_Event& e);
    void handle(const SDL_Event& e);

    const DesktopOptions& o_;
    SdlWindow& window_;
    DesktopApp& app_;
    FrameDriver* driver_;
    bool quit_ = false;
    bool background_ = false;
    bool pressed_ = false;
    engine::Vec2 finger_;
};

} // namespace platform
