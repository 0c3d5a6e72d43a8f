/*
 * Feeds Android's surface, touch, key and activity callbacks into the engine's director and event
 * dispatcher. The first surfaceCreated builds the app, the first valid surfaceChanged launches it,
 * and from then on drawFrame steps the director and touches are queued. The flags, the frame clock
 * and the map of fingers down are shared by these calls under one mutex. Calling end puts that
 * state back to its beginning, so the next surfaceCreated goes through the whole start again.
 */
#include "platform/android/AndroidApp.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"
#include "game/launch/Launch.h"

#include <algorithm>

namespace platform {
namespace {

constexpr const char* kTag = "android";
constexpr double kNanosPerSecond = 1e9;

// The empty test comes first because back() is undefined on an empty string. An empty folder
// becomes "/".
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

AndroidApp& AndroidApp::get() {
    static AndroidApp app;
    return app;
}

// Compares the caller with the thread surfaceCreated noted. After end the noted id is the default
// one, which matches no running thread.
bool AndroidApp::onGlThread(const char* what) const {
    if (std::this_thread::get_id() == glThread_)
        return true;
    engine::log(kTag, "%s ignored: not on the GL thread the surface was created on", what);
    return false;
}

// Runs with the lock held by surfaceCreated. The writable path is set before the settings open, as
// their file lies in that folder. app_ is assigned last, and from then on surfaceCreated takes the
// lost-context branch.
void AndroidApp::start(const std::string& writableFolder, const std::string& assetRoot) {
    auto& files = engine::Files::get();
    files.setWritablePath(withSlash(writableFolder));
    files.clearSearchPaths();
    files.addSearchPath(assetRoot);
    engine::Settings::get().open(engine::Settings::defaultFile());
    engine::log(kTag, "assets %s, writable folder %s", assetRoot.c_str(), files.writablePath().c_str());
    // The dispatcher hooks itself into the director's step when first asked for.
    engine::EventDispatcher::get();
    app_ = appInit();
}

void AndroidApp::surfaceCreated(const std::string& writableFolder, const std::string& assetRoot) {
    std::lock_guard lock(mutex_);
    // Noted on every call, since a new surface may come with a new GL thread.
    glThread_ = std::this_thread::get_id();
    auto& director = engine::Director::get();
    if (app_) {
        engine::log(kTag, "the GL context was lost: textures, render targets and glyph pages are made again");
        engine::glContextLost();
        // The old renderer belongs to the lost context, so it goes only after glContextLost has
        // been announced.
        renderer_.reset();
    } else {
        start(writableFolder, assetRoot);
    }
    renderer_ = std::make_unique<engine::Renderer>();
    // On a first start the size is still zero and the viewport waits for surfaceChanged. After a
    // lost context the last size is used again.
    if (size_.width > 0)
        renderer_->setViewport(static_cast<int>(size_.width), static_cast<int>(size_.height));
    // The director gets a plain pointer while renderer_ keeps ownership, so it must be handed over
    // anew whenever the renderer is replaced.
    director.setSceneDrawer(renderer_.get());
}

void AndroidApp::surfaceChanged(int width, int height) {
    std::lock_guard lock(mutex_);
    if (!app_ || !onGlThread("surface changed"))
        return;
    // The last good size stays in force, and a game not yet launched goes on waiting for a usable
    // one.
    if (width <= 0 || height <= 0) {
        engine::log(kTag, "surface size %d x %d ignored", width, height);
        return;
    }
    size_ = {static_cast<float>(width), static_cast<float>(height)};
    auto& director = engine::Director::get();
    if (engine::View* view = director.view())
        view->setFrameSize(size_);
    director.setVisibleSize(size_);
    renderer_->setViewport(width, height);
    if (!launched_) {
        // Set before the call: the mutex is recursive, so a nested surfaceChanged on this thread
        // would otherwise launch the game a second time.
        launched_ = true;
        app_->applicationDidFinishLaunching();
    }
}

bool AndroidApp::drawFrame(int64_t frameTimeNanos) {
    std::lock_guard lock(mutex_);
    auto& director = engine::Director::get();
    // A frame that cannot be drawn yet still reports the game as going on, so the host does not
    // finish early.
    if (!launched_ || !onGlThread("draw frame"))
        return !director.hasEnded();
    double dt = director.animationInterval();
    // Two frames 16,000,000 ns apart give 0.016 s. A clock that steps back gives 0, and a long
    // stall is cut to kMaxFrameDelta.
    if (lastFrame_)
        dt = std::clamp(static_cast<double>(frameTimeNanos - *lastFrame_) / kNanosPerSecond, 0.0,
                        engine::Director::kMaxFrameDelta);
    lastFrame_ = frameTimeNanos;
    if (director.hasEnded())
        return false;
    if (director.isAnimating())
        director.step(dt);
    else if (engine::Scene* scene = director.runningScene())
        // The surface still wants a picture: the scene as it stands, time standing still.
        renderer_->drawScene(*scene);
    // Asked again because the step above may itself have ended the game.
    return !director.hasEnded();
}

void AndroidApp::touchBegan(int id, engine::Vec2 view) {
    std::lock_guard lock(mutex_);
    if (!launched_)
        return;
    down_[id] = view;
    engine::EventDispatcher::get().queueTouchBegan(id, view);
}

void AndroidApp::touchMoved(int id, engine::Vec2 view) {
    std::lock_guard lock(mutex_);
    // A finger that is not in the map, such as one cancelled by a pause, has its moves dropped.
    auto finger = down_.find(id);
    if (finger == down_.end())
        return;
    // Kept current because pause cancels the finger at this position.
    finger->second = view;
    engine::EventDispatcher::get().queueTouchMoved(id, view);
}

void AndroidApp::touchEnded(int id, engine::Vec2 view) {
    std::lock_guard lock(mutex_);
    // erase returns how many entries it removed, so a finger that pause has already cancelled gets
    // no second ending.
    if (down_.erase(id))
        engine::EventDispatcher::get().queueTouchEnded(id, view);
}

void AndroidApp::touchCancelled(int id, engine::Vec2 view) {
    std::lock_guard lock(mutex_);
    if (down_.erase(id))
        engine::EventDispatcher::get().queueTouchCancelled(id, view);
}

bool AndroidApp::keyEvent(int keyCode, bool pressed) {
    std::lock_guard lock(mutex_);
    // False leaves the key to the host: other keys at any time, and the back key until the game is
    // launched.
    if (keyCode != kKeycodeBack || !launched_)
        return false;
    auto& input = engine::EventDispatcher::get();
    if (pressed)
        input.queueKeyPressed(engine::KeyCode::Back);
    else
        input.queueKeyReleased(engine::KeyCode::Back);
    return true;
}

void AndroidApp::pause() {
    std::lock_guard lock(mutex_);
    if (!launched_ || paused_)
        return;
    paused_ = true;
    // The finger cannot stay down while the player is elsewhere.
    for (const auto& [id, view] : down_)
        engine::EventDispatcher::get().queueTouchCancelled(id, view);
    down_.clear();
    engine::log(kTag, "paused: the game goes to the background");
    app_->applicationDidEnterBackground();
}

void AndroidApp::resume() {
    std::lock_guard lock(mutex_);
    if (!paused_)
        return;
    paused_ = false;
    // The time spent away is no frame time.
    lastFrame_.reset();
    engine::log(kTag, "resumed: the game comes to the foreground");
    app_->applicationWillEnterForeground();
}

void AndroidApp::end() {
    std::lock_guard lock(mutex_);
    if (!app_)
        return;
    engine::log(kTag, "the app ends");
    // Announced before anything is torn down, so that the objects destroyed below delete no GL
    // names.
    engine::glContextLost();
    auto& director = engine::Director::get();
    director.reset();
    engine::EventDispatcher::get().removeAllListeners();
    engine::TextureCache::get().removeAllTextures();
    // The director's plain pointer is cleared before the renderer it points to is destroyed.
    director.setSceneDrawer(nullptr);
    renderer_.reset();
    app_.reset();
    engine::Settings::get().close();
    launched_ = paused_ = false;
    lastFrame_.reset();
    down_.clear();
    size_ = {};
    glThread_ = {};
}

} // namespace platform
