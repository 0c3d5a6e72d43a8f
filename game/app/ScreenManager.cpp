/*
 * Takes the game from one main scene to the next: unused textures go, an installed factory builds
 * the new scene, and the director shows it. setScenes has to run before the first navigation, as a
 * missing factory is only logged and the running scene then stays. Cooking steps also record where
 * the player is in the shared globals, while the title and the final screen leave those as they
 * are.
 */
#include "game/app/ScreenManager.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureCache.h"
#include "engine/system/Log.h"
#include "game/app/Globals.h"

namespace {

constexpr double kStepFade = 0.25;
constexpr double kLastScreenFade = 0.1;

ScreenManager::Scenes& scenes() {
    static ScreenManager::Scenes installed;
    return installed;
}

// Before a navigation the old scene still runs, so its pictures survive this; the director calls
// it again once the old scene is gone, and they go then.
void removeUnusedTextures() {
    engine::TextureCache::get().removeUnusedTextures();
}

// Null means there is nothing to show, and each caller checks for it before it touches the
// director. The name serves the log only.
std::shared_ptr<engine::Scene> build(ScreenManager::SceneFactory factory, const char* name) {
    if (!factory) {
        engine::log("ScreenManager", "no scene installed for %s", name);
        return nullptr;
    }
    return factory();
}

void showAtOnce(std::shared_ptr<engine::Scene> scene) {
    if (!scene)
        return;
    auto& director = engine::Director::get();
    // The first scene has nothing to replace, so it starts the director instead.
    if (director.runningScene())
        director.replaceScene(std::move(scene));
    else
        director.runWithScene(std::move(scene));
}

// The globals are set before the factory runs, so that the new screen can read its step while it
// is being built. Unlike showAtOnce, this always replaces, so a scene must already be running.
void enterStep(int step, ScreenManager::SceneFactory factory, const char* name) {
    indexScene = kScenePastTitle;
    LevelNumber = step;
    ScreenManager::freeBeforeBuild();
    if (auto scene = build(factory, name))
        engine::Director::get().replaceScene(std::move(scene), kStepFade);
}

} // namespace

void ScreenManager::setScenes(const Scenes& installed) {
    scenes() = installed;
    engine::Director::get().setSceneGoneHook(removeUnusedTextures);
}

// The screen built next fills pages of its own, so the old screen's pages go with it.
void ScreenManager::freeBeforeBuild() {
    // Both calls belong before the factory: pictures loaded earlier would not land on the new
    // screen's own page.
    removeUnusedTextures();
    engine::TextureCache::get().sealPages();
}

void ScreenManager::onSplash() {
    freeBeforeBuild();
    showAtOnce(build(scenes().splash, "Splash"));
}

// The scene arrives already built, so sealing pages here would come too late. A caller that wants
// fresh pages calls freeBeforeBuild before building it.
void ScreenManager::goToScene(std::shared_ptr<engine::Scene> scene) {
    removeUnusedTextures();
    showAtOnce(std::move(scene));
}

void ScreenManager::onDonut_Level1() {
    enterStep(1, scenes().donutLevel1, "Donut_Level1");
}
void ScreenManager::onDonut_Level2() {
    enterStep(2, scenes().donutLevel2, "Donut_Level2");
}
void ScreenManager::onDonut_Level3() {
    enterStep(3, scenes().donutLevel3, "Donut_Level3");
}
void ScreenManager::onDonut_Level4() {
    enterStep(4, scenes().donutLevel4, "Donut_Level4");
}
void ScreenManager::onLastScreen() {
    freeBeforeBuild();
    if (auto scene = build(scenes().lastScreen, "LastScreen"))
        engine::Director::get().replaceScene(std::move(scene), kLastScreenFade);
}
