#pragma once

#include "engine/core/Math.h"
#include "game/app/AppDelegate.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace engine {
class Renderer;
}

namespace platform {

// The game as an Android host runs it: the GLSurfaceView renderer's callbacks on the GL thread,
// and the activity's pause, resume and end on the activity's thread. Every call takes one lock,
// so the engine is only ever in one thread's hands; the GL calls go on only on the thread the
// surface was created on (another is refused with a log line), since only that thread has the
// context current.
class AndroidApp {
public:
    static AndroidApp& get();

    // Android's KeyEvent.KEYCODE_BACK.
    static constexpr int kKeycodeBack = 4;

    // GL thread. The first time (or the first after end()): the writable folder and the asset
    // root, the settings store in the folder, the app object, the renderer. Later times the GL
    // context was lost: a new renderer, and everything that holds GL names makes them again.
    void surfaceCreated(const std::string& writableFolder, const std::string& assetRoot);
    // GL thread. The visible size in pixels; the first size launches the game, which fixes the
    // orientation by it.
    void surfaceChanged(int width, int height);
    // GL thread. One director step with the time since the last frame (the host's frame clock, in
    // nanoseconds), clamped as the desktop window clamps it; the first frame, and the first after
    // a resume, step one frame interval. False once the game has ended: the host finishes.
    bool drawFrame(int64_t frameTimeNanos);

    // Touches in view pixels from the top-left, with Android's pointer ids. Queued for the next
    // frame; the host queues them onto the GL thread, but any thread may call.
    void touchBegan(int id, engine::Vec2 view);
    void touchMoved(int id, engine::Vec2 view);
    void touchEnded(int id, engine::Vec2 view);
    void touchCancelled(int id, engine::Vec2 view);
    // True when the game takes the key (the back key, once the game runs).
    bool keyEvent(int keyCode, bool pressed);

    // The activity's thread. Pause: fingers down are cancelled and the game goes to the background
    // (the loop stops, music and effects pause); resume brings it back. Either twice does nothing.
    void pause();
    void resume();
    // The app's end: the scene, the textures and the app object go (the audio engine is shut
    // down). The context is gone or going, so no GL name is deleted. A later surfaceCreated starts
    // the game afresh.
    void end();

private:
    AndroidApp() = default;
    bool onGlThread(const char* what) const;
    void start(const std::string& writableFolder, const std::string& assetRoot);

    std::recursive_mutex mutex_;
    std::unique_ptr<AppDelegate> app_;
    std::unique_ptr<engine::Renderer> renderer_;
    std::thread::id glThread_;
    engine::Size size_;
    bool launched_ = false;
    bool paused_ = false;
    std::optional<int64_t> lastFrame_;
    // Fingers down, so a pause can cancel them.
    std::map<int, engine::Vec2> down_;
};

} // namespace platform
