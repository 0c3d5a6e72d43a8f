/*
 * Runs the game frame by frame and changes scenes only between frames. replaceScene() parks the
 * new scene in next_, and step() swaps it in before anything else runs. A fade is itself the
 * running scene for its duration; when it finishes, step() puts its incoming scene in its place.
 */
#include "engine/core/Director.h"

#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"

#include <algorithm>

namespace engine {

Director& Director::get() {
    static Director director;
    return director;
}

Director::~Director() {
    // Scenes go first, while the scheduler and action manager they call into still exist.
    reset();
}

void Director::runWithScene(std::shared_ptr<Scene> scene) {
    if (running_) {
        replaceScene(std::move(scene));
        return;
    }
    running_ = std::move(scene);
    running_->onEnter();
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    // A second request before the next step overwrites the first, which is then never entered.
    next_ = std::move(scene);
}

void Director::replaceScene(std::shared_ptr<Scene> scene, double duration, Color3B color) {
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    // During a fade from A to B, a request for C fades from B, the scene being brought in, not
    // from the fade itself.
    std::shared_ptr<Scene> from = running_;
    if (auto* fading = dynamic_cast<FadeTransition*>(running_.get()))
        from = fading->incoming();
    next_ = std::make_shared<FadeTransition>(from, std::move(scene), duration, color);
}

bool Director::inTransition() const {
    return dynamic_cast<FadeTransition*>(running_.get()) != nullptr;
}

void Director::setNextScene() {
    endOldScene();
    // A plain replacement can name the very scene a fade was bringing in. If that scene is already
    // running, it must not be entered twice.
    if (!running_->isRunning())
        running_->onEnter();
    if (sceneGone_)
        sceneGone_();
}

void Director::endOldScene() {
    std::shared_ptr<Scene> old = std::move(running_);
    running_ = std::move(next_);
    bool toFade = dynamic_cast<FadeTransition*>(running_.get()) != nullptr;
    if (old) {
        // A fade takes over the old scene (or the scene an earlier fade was bringing in) and
        // ends it itself half-way through.
        auto* oldFade = dynamic_cast<FadeTransition*>(old.get());
        // A plain replacement cuts a fade short: if C arrives while A fades to B, B is ended here
        // too. When B itself is the replacement, it is kept.
        if (oldFade && !toFade && oldFade->incoming() != running_) {
            oldFade->incoming()->onExit();
            oldFade->incoming()->cleanup();
        }
        // Skipped only when a plain scene gives way to a fade, which still needs it. When one fade
        // follows another, the old fade ends here and its incoming scene lives on in the new one.
        if (oldFade || !toFade) {
            old->onExit();
            old->cleanup();
        }
    }
}

void Director::step(double dt) {
    if (next_)
        setNextScene();
    time_ += dt;
    ++frames_;
    drainMainThreadQueue();
    for (size_t i = 0; i < hooks_.size(); ++i)
        hooks_[i].fn(dt);
    // A pause also freezes a fade, while scene changes, queued work and hooks go on.
    if (!paused_) {
        scheduler_.update(dt);
        actions_.update(dt);
        if (auto* fade = dynamic_cast<FadeTransition*>(running_.get())) {
            fade->advance(dt);
            // With a replacement waiting, the fade stays in place for endOldScene() to end in the
            // next step.
            if (fade->finished() && !next_) {
                endFade();
                if (sceneGone_)
                    sceneGone_();
            }
        }
    }
    if (drawer_ && running_ && (drawing_ || drawer_->wantsFrame()))
        drawer_->drawScene(*running_);
}

void Director::endFade() {
    // Keeps the fade alive after running_ moves on, so that it can still be exited and cleaned up.
    std::shared_ptr<Scene> keep = running_;
    running_ = static_cast<FadeTransition*>(keep.get())->incoming();
    keep->onExit();
    keep->cleanup();
}

int Director::addFrameHook(std::function<void(double)> hook) {
    hooks_.push_back({nextHookId_, std::move(hook)});
    return nextHookId_++;
}

void Director::removeFrameHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](auto& h) { return h.id == id; }),
                 hooks_.end());
}

void Director::reset() {
    next_.reset();
    if (running_) {
        std::shared_ptr<Scene> old = std::move(running_);
        old->onExit();
        old->cleanup();
    }
    scheduler_.unscheduleAll();
    actions_.removeAll();
    // Comes after the scene's exit, so work queued by its onExit() or cleanup() is dropped as
    // well.
    discardMainThreadQueue();
    paused_ = false;
    animating_ = true;
    ended_ = false;
    time_ = 0;
    frames_ = 0;
}

} // namespace engine
