/*
 * Opens a GL ES 2 window through SDL and relates the device's fixed frame size to whatever size
 * the window has on the screen. Creation runs in a strict order: video subsystem, GL attributes,
 * window, context. Each handle goes into the object as soon as it exists, so dropping a half-built
 * object undoes just what was done. Later calls ask SDL for the present sizes each time, so a
 * resize or fullscreen leaves no stored size to update here.
 */
#include "platform/desktop/SdlWindow.h"

#include "engine/render/Image.h"
#include "engine/system/Log.h"
#include "platform/desktop/Options.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr const char* kTag = "window";
constexpr int kDefaultRefreshRate = 60;
// Room left around the window for its title bar and frame, which SDL cannot tell beforehand.
constexpr int kFrameAllowanceX = 16, kFrameAllowanceY = 64;

// The largest zoom whose window fits the usable area of the main display.
double fittingZoom(int width, int height) {
    SDL_Rect usable;
    // With no usable area to measure, one device point is shown as one window point.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return 1;
    // The smaller ratio wins, so that both sides fit. A 960x640 device on a usable area of
    // 1920x1040 gives 1904/960 = 1.98 and 976/640 = 1.525, so the zoom is 1.525. The clamp comes
    // after this: where the ratio is below kMinZoom, the window is larger than the usable area.
    const double zoom = std::min(static_cast<double>(usable.w - kFrameAllowanceX) / width,
                                 static_cast<double>(usable.h - kFrameAllowanceY) / height);
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}
} // namespace

SdlWindow::SdlWindow(const std::string& title, int width, int height)
    : View(title, {static_cast<float>(width), static_cast<float>(height)}) {}

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title, int width, int height,
                                             std::optional<double> requestedZoom,
                                             const engine::SurfaceAttributes& surface, std::string& error) {
    // Nothing is built yet when this fails, so no destructor runs and no SDL_QuitSubSystem is
    // owed. SDL counts the starts of a subsystem, and each successful one needs its own quit.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // From here the destructor gives the subsystem back, whatever fails.
    std::unique_ptr<SdlWindow> w(new SdlWindow(title, width, height));
    // SDL falls back to these where the display is unreachable: a window nobody can see.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
        error = "the video driver \"" + driver + "\" shows nothing (is DISPLAY right?)";
        return nullptr;
    }
    const double zoom = requestedZoom ? *requestedZoom : fittingZoom(width, height);

    // SDL reads these when it creates the window and the context, so they must be set before both;
    // set later, they would not change a window that exists.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, surface.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, surface.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, surface.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, surface.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, surface.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, surface.stencil);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, surface.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, surface.samples);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // A zoom of 1.525 makes 960x640 into 1464x976. The floor of 1 keeps a tiny zoom from rounding
    // a side down to nothing.
    int shownWidth = std::max(1, static_cast<int>(std::lround(width * zoom)));
    int shownHeight = std::max(1, static_cast<int>(std::lround(height * zoom)));
    w->window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, shownWidth,
                         shownHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!w->window_) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no GL ES 2 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // Vsync where the driver has it; the main loop paces itself to the display rate either way.
    if (SDL_GL_SetSwapInterval(1) != 0)
        engine::log(kTag, "no vsync: %s", SDL_GetError());
    engine::log(kTag, "%dx%d device in a %dx%d window (%d Hz)", width, height, shownWidth, shownHeight,
                w->refreshRate());
    return w;
}

SdlWindow::~SdlWindow() {
    // The context goes before the window it was made for, and both before the subsystem. Either
    // may be null when create gave up half way.
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::setIcon(const std::string& picture) {
    engine::Image icon = engine::Image::fromFile(picture);
    if (icon.empty())
        return;
    // The surface borrows the pixels instead of copying them, so `icon` has to outlive it. The
    // pitch is four bytes a pixel with no padding, and RGBA32 means the bytes lie in the order
    // red, green, blue, alpha whatever the machine's byte order.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.pixels().data(), icon.width(), icon.height(), 32, icon.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void SdlWindow::toggleFullscreen() {
    // The desktop flag shares a bit with SDL's plain fullscreen flag, so either kind counts as
    // full and the next toggle goes back to a window.
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Mouse events come in points, so this is the box for turning them into device positions. On a
// display with two pixels to a point, a 960x640 window has a scale of 1 here and of 2 in inPixels;
// mixing them up puts touches in the wrong place.
Letterbox SdlWindow::inPoints() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Letterbox::fit(frameSize(), {static_cast<float>(w), static_cast<float>(h)});
}

Letterbox SdlWindow::inPixels() const {
    return Letterbox::fit(frameSize(),
                          {static_cast<float>(drawableWidth()), static_cast<float>(drawableHeight())});
}

void SdlWindow::setTitle(const std::string& title) {
    // The base class is told as well, so that its title and the one on the screen stay the same.
    View::setTitle(title);
    SDL_SetWindowTitle(window_, title.c_str());
}

int SdlWindow::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int SdlWindow::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

int SdlWindow::refreshRate() const {
    SDL_DisplayMode mode;
    // SDL reports a rate of 0 when it does not know it. That must not get out, since the main loop
    // divides 1 by the result to get the length of a frame.
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return kDefaultRefreshRate;
}

void SdlWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

} // namespace platform
