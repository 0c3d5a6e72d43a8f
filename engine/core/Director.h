#pragma once

#include "engine/core/ActionManager.h"
#include "engine/core/Math.h"
#include "engine/core/Scheduler.h"
#include "engine/core/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Scene;

// Draws a whole scene; the renderer implements it.
class SceneDrawer {
public:
    virtual ~SceneDrawer() = default;
    virtual void drawScene(Scene& scene) = 0;
    // True when the next frame must be drawn even with drawing off (a screen capture waits on it).
    virtual bool wantsFrame() const { return false; }
};

// Owns the running scene and the main loop's one step. The platform (window, test, phone)
// sets the visible size and calls step(dt) once per frame.
class Director {
public:
    // The longest step a platform gives from its clock: a stall (a debugger, a slow disk, an app
    // coming back) must not throw the game a second-long step.
    static constexpr double kMaxFrameDelta = 1.0 / 20;

    static Director& get();
    ~Director();

    // The surface the game is shown on. Setting a view makes its frame size the visible size.
    View* view() const { return view_.get(); }
    void setView(std::unique_ptr<View> view) {
        view_ = std::move(view);
        if (view_)
            visibleSize_ = view_->frameSize();
    }

    Size visibleSize() const { return visibleSize_; }
    Vec2 visibleOrigin() const { return visibleOrigin_; }
    void setVisibleSize(Size s) { visibleSize_ = s; }
    void setVisibleOrigin(Vec2 o) { visibleOrigin_ = o; }

    double animationInterval() const { return interval_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    bool displayStats() const { return displayStats_; }
    void setDisplayStats(bool on) { displayStats_ = on; }

    // Scenes. A replacement takes effect at the start of the next step, so a scene may
    // replace itself from any of its callbacks.
    void runWithScene(std::shared_ptr<Scene> scene);
    void replaceScene(std::shared_ptr<Scene> scene);
    // Fades the old scene out and the new one in over `duration` seconds through `color`.
    void replaceScene(std::shared_ptr<Scene> scene, double duration, Color3B color = {0, 0, 0});
    Scene* runningScene() const { return running_.get(); }
    // True while a transition is between two scenes; input waits meanwhile.
    bool inTransition() const;

    // pause() stops scheduler and actions (the scene is still drawn); stopAnimation() tells the
    // main loop to stop stepping, as when the app goes to the background.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Asks the main loop to finish.
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }

    // One frame: the pending scene change, queued main-thread work, frame hooks (input),
    // scheduler, actions, then drawing.
    void step(double dt);
    // Game time: the sum of every step's dt.
    double time() const { return time_; }
    unsigned long frames() const { return frames_; }

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }

    // Hooks that run every step before the scheduler; input delivery is one.
    int addFrameHook(std::function<void(double dt)> hook);
    void removeFrameHook(int id);

    // Runs each time a scene the director ran is gone (replaced at once, or faded out), once the
    // director holds it no more: what only it kept alive may be freed then. One hook; it stays
    // through reset().
    void setSceneGoneHook(std::function<void()> hook) { sceneGone_ = std::move(hook); }

    void setSceneDrawer(SceneDrawer* drawer) { drawer_ = drawer; }
    void setDrawingEnabled(bool on) { drawing_ = on; }
    bool drawingEnabled() const { return drawing_; }

    // Ends the running scene and clears every timer and action: a fresh start for tests and
    // for shutdown. Hooks and the drawer stay.
    void reset();

private:
    Director() = default;
    void setNextScene();
    // Both leave the scene that goes held by nothing of theirs when they return.
    void endOldScene();
    void endFade();

    Size visibleSize_{768, 1024};
    Vec2 visibleOrigin_;
    double interval_ = 1.0 / 60;
    bool displayStats_ = false;
    bool paused_ = false;
    bool animating_ = true;
    bool ended_ = false;
    bool drawing_ = true;
    double time_ = 0;
    unsigned long frames_ = 0;
    std::shared_ptr<Scene> running_;
    std::shared_ptr<Scene> next_;
    Scheduler scheduler_;
    ActionManager actions_;
    struct Hook {
        int id;
        std::function<void(double)> fn;
    };
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    std::function<void()> sceneGone_;
    SceneDrawer* drawer_ = nullptr;
    std::unique_ptr<View> view_;
};

} // namespace engine
