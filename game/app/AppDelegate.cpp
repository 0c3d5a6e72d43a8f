#include "game/app/AppDelegate.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"
#include "game/app/Calm.h"
#include "game/app/Globals.h"
#include "game/app/Keys.h"
#include "game/app/ScreenManager.h"

#include <memory>

namespace {
constexpr const char* kMusic = "bg_donut_game_happyday.mp3";
}

AppDelegate::~AppDelegate() {
    engine::audio().end();
}

engine::SurfaceAttributes AppDelegate::surfaceAttributes() {
    engine::SurfaceAttributes attributes;
    attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    attributes.samples = 0;
    return attributes;
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = engine::Director::get();
    if (!director.view())
        director.setView(std::make_unique<engine::View>("My Game", director.visibleSize()));
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);

    // Fixed for the whole run: the house ads and the promotion pop-ups pick their pictures by it.
    engine::Size size = director.visibleSize();
    if (size.width / size.height > 1) {
        deviceOrientation = kOrientationLandscape;
        engine::log("main", "Landscape");
    } else {
        deviceOrientation = kOrientationPortrait;
        engine::log("main", "Portrait");
    }

    auto& settings = engine::Settings::get();
    if (!settings.getBool(keys::isFirstTime)) {
        settings.setInt(keys::getPosterTurnIndex, 1);
        settings.setBool(keys::isSound, true);
        settings.setBool(keys::isFirstTime, true);
    }

    applyCalmMode();
    isPlayGoogleAccountIndex = 1;
    ScreenManager::onSplash();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::get().stopAnimation();
    engine::audio().pauseBackgroundMusic();
    engine::audio().pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::get().startAnimation();
    auto& audio = engine::audio();
    // Paused effects stay paused: the screen that comes back plays its own. Paused music counts
    // as playing here: going to the background paused it, and it carries on where it stopped.
    if (engine::Settings::get().getBool(keys::isSound)) {
        if (audio.isBackgroundMusicPlaying() || audio.isBackgroundMusicPaused())
            audio.resumeBackgroundMusic();
        else
            audio.playBackgroundMusic(kMusic, true);
    } else {
        audio.pauseBackgroundMusic();
    }
}
