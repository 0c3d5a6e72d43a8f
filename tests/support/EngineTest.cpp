/*
 * Gives each test a known starting state in the engine's shared singletons and drives them by
 * hand. SetUp points the director, files, settings, audio and handlers at this fixture, and
 * TearDown undoes that before the fixture goes. Time moves only through frames(): an input helper
 * queues its event and then steps a frame, so its effect can be checked on return. Drawing stays
 * off until enableDrawing(), which sizes the shared GL screen to the director's visible size.
 */
#include "EngineTest.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/PictureLoader.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"
#include "engine/system/Platform.h"
#include "engine/system/Random.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/headless/HeadlessGl.h"

namespace testsupport {

using namespace engine;

namespace {

// One GL context and renderer for the whole test program: GL names mean nothing across
// contexts, and render targets need a context even in tests that do not draw the scene.
struct Gl {
    std::unique_ptr<platform::HeadlessGl> gl;
    // Declared after the context so that it is destroyed first, while the context still exists.
    std::unique_ptr<Renderer> renderer;
};

// Made on the first call and kept until the program ends. Without a context both pointers stay
// null, and enableDrawing() reports it.
Gl& gl() {
    static Gl g = [] {
        Gl made;
        made.gl = platform::HeadlessGl::create(64, 64);
        if (made.gl)
            made.renderer = std::make_unique<Renderer>();
        return made;
    }();
    return g;
}

} // namespace

void EngineTest::SetUp() {
    Director& d = Director::get();
    d.reset();
    d.setVisibleSize({768, 1024});
    d.setDrawingEnabled(false);
    d.setSceneDrawer(gl().renderer.get());
    EventDispatcher::get().removeAllListeners();

    dir_.emplace("dk-test");
    Files::get().setWritablePath(dir_->path());
    Files::get().clearSearchPaths();
    if (const char* assets = std::getenv("DK_ASSETS"))
        Files::get().addSearchPath(assets);
    Settings::get().open(*dir_ / "settings.db");

    // The clock reads the director's time, so sounds are stamped in stepped game time, not real
    // time.
    auto audio = std::make_unique<RecordingAudio>([] { return Director::get().time(); });
    // Taken before the move, which leaves the unique_ptr empty.
    audio_ = audio.get();
    setAudioEngine(std::move(audio));

    setLogToStderr(std::getenv("DK_TEST_LOG") != nullptr);
    // The sink and the two handlers below capture this fixture, so TearDown has to take them off
    // before it is destroyed.
    sink_ = addLogSink(
        [this](const std::string& tag, const std::string& line) { logLines_.push_back(tag + ": " + line); });
    setOpenUrlHandler([this](const std::string& url) {
        urls_.push_back(url);
        return true;
    });
    setMessageBoxHandler([this](const std::string& message, const std::string& title) {
        boxes_.push_back({message, title});
    });
    seedRandom(1);
}

void EngineTest::TearDown() {
    Director::get().reset();
    Director::get().setDrawingEnabled(false);
    TextureCache::get().removeUnusedTextures();
    EventDispatcher::get().removeAllListeners();
    Settings::get().close();
    removeLogSink(sink_);
    setOpenUrlHandler({});
    setMessageBoxHandler({});
    setAudioEngine(nullptr);
    // The engine it pointed to was given up on the line above.
    audio_ = nullptr;
    // Last, since the settings database closed above lies in this folder.
    dir_.reset();
}

void EngineTest::enableDrawing() {
    Gl& g = gl();
    ASSERT_TRUE(g.gl && g.renderer) << "no headless GL context";
    Size size = Director::get().visibleSize();
    int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    // The context starts at 64x64, so the first drawing test at 768x1024 resizes it; later ones of
    // the same size skip this.
    if (g.gl->width() != w || g.gl->height() != h) {
        ASSERT_TRUE(g.gl->resize(w, h));
    }
    g.gl->bindScreen();
    g.renderer->setViewport(w, h);
    Director::get().setDrawingEnabled(true);
}

void EngineTest::drawOneFrame() {
    enableDrawing();
    frames(1);
    // A group drawn whole spreads its pictures' uploads over frames: drawn again at the same
    // moment until it shows, the picture is of the screen as it stands.
    constexpr int kMostRedraws = 64;
    Renderer& renderer = *gl().renderer;
    PictureLoader::get().finishAll();
    // Draws without stepping, so game time stands still; the bound ends the loop even if something
    // is always left out.
    for (int i = 0; i < kMostRedraws && renderer.wholeLeftOut() > 0 && Director::get().runningScene(); ++i)
        renderer.drawScene(*Director::get().runningScene());
    Director::get().setDrawingEnabled(false);
}

bool EngineTest::shootScreen(const std::string& folder, const std::string& name) {
    drawOneFrame();
    const Size size = Director::get().visibleSize();
    return saveScreenshot(folder + "/" + name + "_" + std::to_string(static_cast<int>(size.width)) + "x" +
                          std::to_string(static_cast<int>(size.height)) + ".png");
}

Image EngineTest::screen() {
    // An empty image when there is no renderer.
    return gl().renderer ? gl().renderer->readScreen() : Image{};
}

bool EngineTest::saveScreenshot(const std::string& path) {
    return screen().save(path, ImageFormat::Png);
}

void EngineTest::useSize(float width, float height) {
    Director::get().setVisibleSize({width, height});
}

void EngineTest::frames(int n) {
    for (int i = 0; i < n; ++i)
        Director::get().step(kFrame);
}

void EngineTest::runFor(double seconds) {
    // Rounds to the nearest frame: 2 s is 120 frames, and 0.01 s, 0.6 of a frame, still steps one.
    frames(static_cast<int>(std::lround(seconds / kFrame)));
}

Vec2 EngineTest::toView(Vec2 world) const {
    // Touches are measured from the top: at a height of 1024, a world y of 300 becomes 724.
    return {world.x, Director::get().visibleSize().height - world.y};
}

void EngineTest::press(Vec2 p) {
    finger_ = p;
    EventDispatcher::get().queueTouchBegan(0, toView(p));
    frames(1);
}

void EngineTest::moveTo(Vec2 p, int steps) {
    // The start is kept apart because finger_ changes in the loop. From x 100 to 200 in 5 steps
    // the finger passes 120, 140, 160, 180 and ends on 200; with 0 steps it stays put and no frame
    // runs.
    Vec2 from = finger_;
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        finger_ = from + (p - from) * t;
        EventDispatcher::get().queueTouchMoved(0, toView(finger_));
        frames(1);
    }
}

void EngineTest::release() {
    // Lifts at the last place press() or moveTo() left the finger.
    EventDispatcher::get().queueTouchEnded(0, toView(finger_));
    frames(1);
}

void EngineTest::tap(Vec2 p) {
    press(p);
    release();
}

void EngineTest::backKey() {
    EventDispatcher::get().queueKeyReleased(KeyCode::Back);
    frames(1);
}

bool EngineTest::logged(const std::string& text) const {
    // Searches "tag: line" as one string, so the text may include the tag.
    for (auto& l : logLines_)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace testsupport
