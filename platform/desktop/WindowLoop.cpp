/*
 * Runs the game in its window until the player quits, the director ends, the time is up or the
 * frame driver is done. Each round handles the waiting SDL events, measures the time since the
 * last round, steps the director by it and swaps the buffers. Mouse input is queued as touch 0, in
 * device points. Going to the background and coming back pass through a pair of methods guarded by
 * one flag, so the app hears of each change once.
 */
#include "platform/desktop/WindowLoop.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/system/Log.h"
#include "platform/desktop/FrameDriver.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/desktop/WheelScroll.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr const char* kTag = "desktop";
// Game time is a sum of fractions: sixty steps of 1/60 may end a hair under 1. Without the slack,
// such a sum would cost one frame more than asked for.
constexpr double kTimeSlack = 1e-6;
} // namespace

bool timeIsUp(const DesktopOptions& o) {
    // Without a limit in the options, time is not up at any point.
    return o.seconds && engine::Director::get().time() + kTimeSlack >= *o.seconds;
}

void WindowLoop::run() {
    auto& director = engine::Director::get();
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const double period = 1.0 / window_.refreshRate();
    Uint64 last = SDL_GetPerformanceCounter();
    fitViewport();
    while (!quit_ && !director.hasEnded() && !timeIsUp(o_) && !(driver_ && driver_->ended())) {
        SDL_Event e;
        // In the background nothing steps: sleep until the window has news.
        if (!director.isAnimating() && SDL_WaitEvent(&e))
            handle(e);
        // The wait above takes a single event, so the rest of the queue is emptied here before the
        // frame is timed.
        while (SDL_PollEvent(&e))
            handle(e);
        Uint64 now = SDL_GetPerformanceCounter();
        // After a long sleep or a stall the measured time may be many seconds. The cap keeps the
        // game from leaping ahead by all of it in one step.
        double dt = std::clamp(static_cast<double>(now - last) / static_cast<double>(frequency), 0.0,
                               engine::Director::kMaxFrameDelta);
        last = now;
        // The events just handled may have quit or sent the game to the background. `last` is
        // already up to date, so skipping the step leaves no time owed.
        if (quit_ || !director.isAnimating())
            continue;
        if (driver_) {
            // The driver may replace the measured time with its own. It is then told the time this
            // step leads to, before the step runs, so what it queues is there for this frame.
            dt = driver_->stepLength(dt);
            driver_->beforeStep(director.time() + dt);
        }
        director.step(dt);
        if (driver_)
            driver_->afterStep();
        window_.swap();
        // Vsync, where there is one, has waited already; where there is none this keeps
        // the loop at the display's rate instead of spinning.
        double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
        // At 60 Hz a frame has 16.7 ms. If 5 ms are spent, the loop sleeps 16.7 - 5 - 1 = 10.7,
        // cut to 10 ms. The spare millisecond allows for a late wake-up, and with 2 ms or less
        // left it does not sleep at all.
        if (spent + 0.002 < period)
            SDL_Delay(static_cast<Uint32>((period - spent - 0.001) * 1000));
    }
}

engine::Vec2 WindowLoop::toView(int x, int y) const {
    return window_.inPoints().toDevice({static_cast<float>(x), static_cast<float>(y)});
}

void WindowLoop::fitViewport() {
    auto* renderer = engine::Renderer::active();
    if (!renderer)
        return;
    const Letterbox box = window_.inPixels();
    const engine::Size device = window_.frameSize();
    // A 960x640 device in 1920x1200 pixels has a scale of 1.875, which gives a viewport of
    // 1800x1200 with bars of 60 pixels at the left and right.
    const int width = static_cast<int>(std::lround(device.width * box.scale));
    const int height = static_cast<int>(std::lround(device.height * box.scale));
    // GL counts from the bottom-left: the bar below is as high as the one above.
    renderer->setViewport(width, height, device, static_cast<int>(std::lround(box.left)),
                          static_cast<int>(std::lround(box.top)));
    renderer->setSurfaceSize(window_.drawableWidth(), window_.drawableHeight());
}

void WindowLoop::scrollBy(int x, int y, float wheel) {
    // A wheel turn is played as touch 0, the same one the mouse uses. While the button is down it
    // is ignored, or its release would end the player's drag.
    if (auto* scene = engine::Director::get().runningScene(); scene && !pressed_)
        scrollListUnder(*scene, toView(x, y), wheel);
}

void WindowLoop::toBackground() {
    // One departure may bring several events, such as a minimise and a loss of focus; those after
    // the first stop here.
    if (background_)
        return;
    background_ = true;
    // The finger cannot stay down while the player is elsewhere.
    if (pressed_) {
        // The touch is cancelled at its last known place before the app is told. Clearing the flag
        // also means that a button release arriving later is dropped and does not end a touch that
        // is gone.
        pressed_ = false;
        engine::EventDispatcher::get().queueTouchCancelled(0, finger_);
    }
    engine::log(kTag, "the window is out of sight: the game goes to the background");
    if (driver_)
        driver_->lifecycle(true);
    app_.enterBackground();
}

void WindowLoop::toForeground() {
    if (!background_)
        return;
    background_ = false;
    engine::log(kTag, "the window is back: the game comes to the foreground");
    if (driver_)
        driver_->lifecycle(false);
    app_.enterForeground();
}

// Played-back input stands in for the hand: what the window's own would change is dropped.
bool WindowLoop::isHandInput(const SDL_Event& e) {
    // F11 and Return pass, so fullscreen can still be toggled during playback, and so do closing
    // and size changes, since the viewport must follow the window. Focus, hiding and minimising
    // count as the hand's: looking at another window does not pause a played-back run.
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.keysym.sym != SDLK_F11 && e.key.keysym.sym != SDLK_RETURN;
    case SDL_WINDOWEVENT:
        return e.window.event != SDL_WINDOWEVENT_CLOSE && e.window.event != SDL_WINDOWEVENT_SIZE_CHANGED;
    default:
        return false;
    }
}

void WindowLoop::handle(const SDL_Event& e) {
    if (driver_ && !driver_->takesHand() && isHandInput(e))
        return;
    auto& input = engine::EventDispatcher::get();
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && !pressed_) {
            pressed_ = true;
            finger_ = toView(e.button.x, e.button.y);
            input.queueTouchBegan(0, finger_);
        }
        break;
    case SDL_MOUSEMOTION:
        // A mouse moves with no button down, but a finger that is not on the screen has no
        // position to report.
        if (pressed_) {
            finger_ = toView(e.motion.x, e.motion.y);
            input.queueTouchMoved(0, finger_);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && pressed_) {
            pressed_ = false;
            finger_ = toView(e.button.x, e.button.y);
            input.queueTouchEnded(0, finger_);
        }
        break;
    case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        // preciseY carries the fractions of a notch that touchpads send; when it is zero, the
        // whole notches are used. A flipped wheel reports the opposite sign and is turned back
        // below, so that up stays positive.
        const float notches = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
        scrollBy(x, y, e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Repeats are left out so that holding the key toggles once and does not flicker. Return
        // without Alt goes on to the test below, which has no use for it.
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0 &&
            (e.key.keysym.sym == SDLK_F11 ||
             (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
            window_.toggleFullscreen();
            break;
        }
        if (e.key.repeat == 0 && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                                  e.key.keysym.sym == SDLK_AC_BACK)) {
            if (e.type == SDL_KEYDOWN)
                input.queueKeyPressed(engine::KeyCode::Back);
            else
                input.queueKeyReleased(engine::KeyCode::Back);
        }
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            toBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            toForeground();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // SDL sends this event for changes made by the program as well as by the player, so a
            // fullscreen toggle also comes through here.
            fitViewport();
            break;
        }
        break;
    }
}

} // namespace platform
