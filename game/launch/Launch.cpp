/*
 * Wires the game together at start: appInit stores each screen's scene factory in ScreenManager
 * and installs the grown-ups' gate before it makes the AppDelegate, so both are in place by the
 * time the application object exists.
 */
#include "game/launch/Launch.h"

#include "engine/system/Log.h"
#include "game/app/ScreenManager.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "game/gate/GrownUpsGate.h"
#include "game/screens/LastScreen.h"
#include "game/screens/Splash.h"

void installScenes() {
    // Only the addresses of the factories are stored here, so no scene is built yet.
    ScreenManager::Scenes scenes;
    scenes.splash = &Splash::createScene;
    scenes.donutLevel1 = &Donut_Level1::createScene;
    scenes.donutLevel2 = &Donut_Level2::createScene;
    scenes.donutLevel3 = &Donut_Level3::createScene;
    scenes.donutLevel4 = &Donut_Level4::createScene;
    scenes.lastScreen = &LastScreen::createScene;
    ScreenManager::setScenes(scenes);
}

std::unique_ptr<AppDelegate> appInit() {
    engine::log("main", "appInit: creating the application");
    installScenes();
    installGrownUpsGate();
    return std::make_unique<AppDelegate>();
}
