#pragma once

#include <memory>

namespace engine {
class Scene;
}

// The one way between the main scenes: the title screen, the four cooking steps and the final
// photo screen. Main thread only. The screens sit above this module and navigate through it, so
// it cannot name them: the top of the game (game/launch) hands it their scene factories once at
// start.
class ScreenManager {
public:
    using SceneFactory = std::shared_ptr<engine::Scene> (*)();
    struct Scenes {
        SceneFactory splash = nullptr;
        SceneFactory donutLevel1 = nullptr;
        SceneFactory donutLevel2 = nullptr;
        SceneFactory donutLevel3 = nullptr;
        SceneFactory donutLevel4 = nullptr;
        SceneFactory lastScreen = nullptr;
    };
    // Also has the director free the textures no node holds each time a scene is gone.
    static void setScenes(const Scenes& scenes);

    // What every navigation does before it builds the next screen: the textures no node uses go,
    // and the pictures asked for from now on start a page of their own.
    static void freeBeforeBuild();
    // The title screen, at once; at start it becomes the first running scene.
    static void onSplash();
    // Frees the textures nothing uses, then shows `scene` at once (or first, when none runs).
    static void goToScene(std::shared_ptr<engine::Scene> scene);
    // Cooking step N: indexScene = 1 and LevelNumber = N before the step is built, then a
    // 0.25 s black fade.
    static void onDonut_Level1();
    static void onDonut_Level2();
    static void onDonut_Level3();
    static void onDonut_Level4();
    // The final photo screen, from step 4's camera button: a 0.1 s black fade.
    static void onLastScreen();
};
