#pragma once

#include "engine/core/View.h"

// The application object: one per process, made by the app-init entry point (game/launch). The
// platform asks it for the surface, then tells it when launching is finished and when the app
// goes to the background and comes back.
class AppDelegate {
public:
    AppDelegate() = default;
    // Shuts the audio engine down.
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // RGBA 8888, depth 24, stencil 8, no multisampling.
    static engine::SurfaceAttributes surfaceAttributes();

    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
};
