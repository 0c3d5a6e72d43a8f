#include "platform/desktop/Runner.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "game/app/AppDelegate.h"
#include "game/app/Config.h"
#include "game/app/Host.h"
#include "game/app/HostCalls.h"
#include "game/autoplay/Autoplay.h"
#include "game/launch/Launch.h"
#include "platform/desktop/DemoScene.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/Drivers.h"
#include "platform/desktop/FolderLock.h"
#include "platform/desktop/FrameDriver.h"
#include "platform/desktop/InputScript.h"
#include "platform/desktop/Options.h"
#include "platform/desktop/Recorder.h"
#include "platform/desktop/ReplaySetup.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/desktop/StartChecks.h"
#include "platform/desktop/WindowLoop.h"
#include "platform/headless/HeadlessGl.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace platform {

namespace {

constexpr const char* kTag = "desktop";
constexpr const char* kTitle = "Donut Kitchen";
// The window's title says so while its mouse is ignored.
constexpr const char* kReplayTitle = "Donut Kitchen - replaying (the mouse is ignored)";
constexpr const char* kIcon = "donut-kitchen-icon.png";
constexpr double kHeadlessStep = 1.0 / 60;
// The title screen asks for the connection as it is built; it gets the first check's answer
// unless that takes longer than this.
constexpr std::chrono::milliseconds kFirstCheckWait{1000};

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

class GameApp : public DesktopApp {
public:
    GameApp() : app_(appInit()) {}
    void launch() override {
        app_->applicationDidFinishLaunching();
        // What the host activity does once the game is up: the ad set-up goes through loadApp.
        HostCalls::initGameViaNative();
    }
    void enterBackground() override { app_->applicationDidEnterBackground(); }
    void enterForeground() override { app_->applicationWillEnterForeground(); }

private:
    std::unique_ptr<AppDelegate> app_;
};

class DemoApp : public DesktopApp {
public:
    void launch() override { engine::Director::get().runWithScene(DemoScene::createScene()); }
    void enterBackground() override {
        engine::Director::get().stopAnimation();
        engine::audio().pauseAllEffects();
    }
    void enterForeground() override {
        engine::Director::get().startAnimation();
        engine::audio().resumeAllEffects();
    }
};

// Script input goes where the mouse's goes: one finger, id 0.
class DispatcherSink : public InputSink {
public:
    void touchBegan(engine::Vec2 view) override { engine::EventDispatcher::get().queueTouchBegan(0, view); }
    void touchMoved(engine::Vec2 view) override { engine::EventDispatcher::get().queueTouchMoved(0, view); }
    void touchEnded(engine::Vec2 view) override { engine::EventDispatcher::get().queueTouchEnded(0, view); }
    void backKey() override {
        engine::EventDispatcher::get().queueKeyPressed(engine::KeyCode::Back);
        engine::EventDispatcher::get().queueKeyReleased(engine::KeyCode::Back);
    }
};

bool saveScreenshot(engine::Renderer& renderer, const std::string& path) {
    engine::Image shot = renderer.readScreen();
    if (shot.empty() || !shot.save(path, engine::ImageFormat::Png)) {
        engine::log(kTag, "could not write the screenshot %s", path.c_str());
        return false;
    }
    engine::log(kTag, "screenshot written to %s (%dx%d)", path.c_str(), shot.width(), shot.height());
    return true;
}

// Draws the scene as it stands, without a step: a screenshot of the last frame when the window's
// own frame is already gone to the screen.
void redraw(engine::Renderer& renderer) {
    if (engine::Scene* scene = engine::Director::get().runningScene())
        renderer.drawScene(*scene);
}

void runHeadless(const DesktopOptions& o, HeadlessGl& gl, FrameDriver* driver) {
    auto& director = engine::Director::get();
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    while (!stopRequested && !director.hasEnded() && !timeIsUp(o) && !(driver && driver->ended())) {
        const double dt = driver ? driver->stepLength(kHeadlessStep) : kHeadlessStep;
        if (driver)
            driver->beforeStep(director.time() + dt);
        gl.bindScreen();
        director.step(dt);
        gl.present();
        if (driver)
            driver->afterStep();
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

// Whatever plays besides the hand, made for the run: a script or the autoplay, the recorder
// around it, or a replay in their place.
struct Drivers {
    Drivers(const DesktopOptions& o, RunInput& input, engine::Renderer& renderer, DesktopApp& app) {
        auto capture = [&renderer](const std::string& path) { return saveScreenshot(renderer, path); };
        if (!o.shotsDir.empty() && (o.autoplay || input.recording))
            std::filesystem::create_directories(o.shotsDir);
        if (o.autoplay) {
            autoplay.emplace(Autoplay::Setup{o.shotsDir, capture});
            driver = std::make_unique<AutoplayDriver>(*autoplay, o.headless);
        } else if (input.script) {
            player.emplace(std::move(input.script->events), engine::Director::get().visibleSize(), sink);
            driver = std::make_unique<ScriptDriver>(*player);
        }
        if (input.recorder)
            recording.emplace(*input.recorder, driver.get());
        if (input.recording)
            replay.emplace(ReplayDriver::Setup{std::move(*input.recording), o.replayFile, app, o.shotsDir,
                                               capture, o.headless});
    }
    FrameDriver* active() { return replay ? &*replay : recording ? &*recording : driver.get(); }

    DispatcherSink sink;
    std::optional<ScriptPlayer> player;
    std::optional<Autoplay> autoplay;
    std::unique_ptr<FrameDriver> driver;
    std::optional<RecordingDriver> recording;
    std::optional<ReplayDriver> replay;
};

// The offscreen GL or the window, as the director's view; false (said why) when neither opens.
bool openSurface(const DesktopOptions& o, std::unique_ptr<HeadlessGl>& gl, SdlWindow*& window) {
    auto& director = engine::Director::get();
    if (o.headless) {
        gl = HeadlessGl::create(o.width, o.height);
        if (!gl) {
            std::fprintf(stderr, "%s: no offscreen GL (EGL surfaceless)\n", kProgramName);
            return false;
        }
        gl->makeCurrent();
        gl->bindScreen();
        director.setView(std::make_unique<engine::View>(kTitle, engine::Size(o.width, o.height)));
        return true;
    }
    std::string error;
    const char* title = o.replayFile.empty() ? kTitle : kReplayTitle;
    auto made = SdlWindow::create(title, o.width, o.height, o.zoom, AppDelegate::surfaceAttributes(), error);
    if (!made) {
        std::fprintf(stderr, "%s: %s; play with --headless, or where there is a display\n", kProgramName,
                     error.c_str());
        return false;
    }
    made->setIcon(kIcon);
    window = made.get();
    director.setView(std::move(made));
    return true;
}

// Opens the surface (window or offscreen GL), runs the app on it and closes it again.
int play(const DesktopOptions& o, RunInput& input, DesktopHost& host) {
    // A headless run is for machines with no one listening; the dummy driver still runs the mixer.
    if (o.headless)
        setenv("SDL_AUDIODRIVER", "dummy", 0);

    int status = 0;
    auto& director = engine::Director::get();
    std::unique_ptr<HeadlessGl> gl;
    SdlWindow* window = nullptr;
    if (!openSurface(o, gl, window))
        return 1;

    {
        engine::Renderer renderer;
        if (window) {
            renderer.setViewport(window->drawableWidth(), window->drawableHeight(),
                                 engine::Size(o.width, o.height));
            renderer.setSurfaceSize(window->drawableWidth(), window->drawableHeight());
        } else {
            renderer.setViewport(o.width, o.height);
        }
        director.setSceneDrawer(&renderer);
        engine::setAudioEngine(std::make_unique<engine::SdlMixerAudio>());
        // The dispatcher hooks itself into the director's step when first asked for.
        engine::EventDispatcher::get();

        // The window and GL took their time: the first check has mostly finished by now.
        if (!o.offline && !o.demo && !host.waitForConnectivity(kFirstCheckWait))
            engine::log(kTag, "no answer yet from %s: offline until there is one", promoServiceHost.c_str());

        std::unique_ptr<DesktopApp> app;
        if (o.demo)
            app = std::make_unique<DemoApp>();
        else
            app = std::make_unique<GameApp>();
        Drivers drivers(o, input, renderer, *app);
        app->launch();

        if (window) {
            WindowLoop(o, *window, *app, drivers.active()).run();
            if (!o.screenshot.empty())
                redraw(renderer);
        } else {
            runHeadless(o, *gl, drivers.active());
            // Autoplay and replays drew only their shots: the last frame is drawn now for --screenshot.
            if (director.frames() == 0 || drivers.autoplay || drivers.replay)
                redraw(renderer);
        }
        status = endRecordAndReplay(o, input, drivers.replay ? &*drivers.replay : nullptr);
        if (!o.screenshot.empty() && !saveScreenshot(renderer, o.screenshot))
            status = 1;
        if (drivers.autoplay && drivers.autoplay->exitStatus() != 0)
            status = drivers.autoplay->exitStatus();
        engine::log(kTag, "stopped after %.2f s of game time, %lu frames", director.time(),
                    director.frames());

        // Everything that holds GL names goes while the context is still there.
        director.reset();
        engine::EventDispatcher::get().removeAllListeners();
        engine::TextureCache::get().removeAllTextures();
        director.setSceneDrawer(nullptr);
        app.reset();
        engine::setAudioEngine(nullptr);
    }
    director.setView(nullptr);
    return status;
}

} // namespace

int runDesktop(const DesktopOptions& options) {
    DesktopOptions o = options;
    RunInput input;
    if (int status = readInput(o, input); status != 0)
        return status;

    if (!o.logFile.empty() && !engine::setLogFile(o.logFile)) {
        std::fprintf(stderr, "%s: cannot write the log file %s: %s\n", kProgramName, o.logFile.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // Without --seed a recorded run picks one now, so its replay can use the same.
    if (!o.seed && !o.recordFile.empty())
        o.seed = freshSeed();
    if (o.seed)
        engine::seedRandom(*o.seed);

    auto& files = engine::Files::get();
    const std::string dataFolder =
        o.dataDir.empty() ? engine::Files::defaultWritableFolder(kProgramName) : o.dataDir;
    if (std::string problem = dataFolderProblem(dataFolder); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", kProgramName, problem.c_str());
        return 1;
    }
    files.setWritablePath(dataFolder);
    std::string lockError;
    const std::optional<FolderLock> folderLock = FolderLock::acquire(files.writablePath(), lockError);
    if (!folderLock) {
        std::fprintf(stderr, "%s: %s\n", kProgramName, lockError.c_str());
        return 1;
    }
    std::string pack = findAssetPack(o.assetsDir);
    if (std::string problem = packProblem(pack); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", kProgramName, problem.c_str());
        return 1;
    }
    files.addSearchPath(pack);
    engine::Settings::get().open(engine::Settings::defaultFile());
    engine::log(kTag, "assets %s, writable folder %s", pack.c_str(), files.writablePath().c_str());
    if (!startRecordAndReplay(o, input))
        return 1;

    if (!o.promoHost.empty()) {
        promoServiceHost = o.promoHost;
        // The web-service paths are appended with their own '/'.
        while (promoServiceHost.size() > 1 && promoServiceHost.back() == '/')
            promoServiceHost.pop_back();
    }
    isDebug = o.debug;
    calmModeForRun = o.calm;
    parentalGateForRun = o.parentalGate;

    // Made before the window, so its first connectivity check runs while the window opens.
    DesktopHostSetup hostSetup;
    hostSetup.serviceHost = promoServiceHost;
    // The built-in service host is the phone's: the desktop contacts no outside host unless told.
    hostSetup.offline = o.offline || o.promoHost.empty();
    auto desktopHost = std::make_unique<DesktopHost>(hostSetup);
    DesktopHost& host = *desktopHost;
    setHost(std::move(desktopHost));

    int status = play(o, input, host);
    input.recorder.reset();

    // Stops the connectivity thread.
    setHost(nullptr);
    engine::Settings::get().close();
    engine::setLogFile("");
    SDL_Quit();
    return status;
}

} // namespace platform
