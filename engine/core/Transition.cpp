/*
 * Fades through a colour: advance() moves the clock and sets the cover's opacity, while visit()
 * draws the scene picked by shown(), then the cover over it. The old scene exits at the midpoint
 * but is held until cleanup().
 */
#include "engine/core/Transition.h"

#include <algorithm>

namespace engine {

// The minimum duration keeps half above zero for the divisions in advance().
FadeTransition::FadeTransition(std::shared_ptr<Scene> from, std::shared_ptr<Scene> to, double duration,
                               Color3B color)
    : from_(std::move(from)), to_(std::move(to)), duration_(std::max(duration, 1e-6)) {
    cover_ = addChild(LayerColor::create(color, 0), 1 << 30);
}

void FadeTransition::onEnter() {
    Scene::onEnter();
    to_->onEnter();
}

void FadeTransition::onExit() {
    Scene::onExit();
    // advance() may already have exited it at the midpoint.
    if (from_ && from_->isRunning())
        from_->onExit();
}

void FadeTransition::cleanup() {
    Scene::cleanup();
    if (from_)
        from_->cleanup();
    from_.reset();
}

void FadeTransition::advance(double dt) {
    elapsed_ = std::min(duration_, elapsed_ + dt);
    double half = duration_ / 2;
    // With a duration of 1, elapsed 0.25 and 0.75 both give 0.5, opacity 128; 0.5 gives the peak,
    // 255.
    double t = elapsed_ < half ? elapsed_ / half : (duration_ - elapsed_) / half;
    cover_->setOpacity(static_cast<int>(t * 255 + 0.5));
    if (elapsed_ >= half && from_ && from_->isRunning())
        from_->onExit();
}

void FadeTransition::visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) {
    if (Scene* scene = shown())
        scene->visit(renderer, parentWorld, parentOpacity);
    Scene::visit(renderer, parentWorld, parentOpacity);
}

Scene* FadeTransition::shown() const {
    return (elapsed_ < duration_ / 2 && from_) ? from_.get() : to_.get();
}

} // namespace engine
