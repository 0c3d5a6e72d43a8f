/*
 * Fills one layer with nodes that run endless actions, and lets touches and the back key act on
 * them. create() constructs the layer and then calls build(), which lays it out, schedules orbit()
 * and ends in addTouch(). The touch handlers and orbit() share stars_, where a star's orbiting
 * flag decides which of them may move it. Positions are fractions of the visible area, while
 * sizes, distances and speeds are multiplied by scaleMin_, so the layout follows the window.
 */
#include "platform/desktop/DemoScene.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NodeActions.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ParticleSystemConfig.h"
#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Sprite.h"
#include "engine/system/Log.h"
#include "game/app/DesignSpace.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace platform {

using namespace engine;

namespace {

constexpr const char* kTag = "demo";
constexpr const char* kFont = "Arial_Rounded_MT_Bold.ttf";
constexpr size_t kStars = 8;
// Radians a second.
constexpr double kOrbitSpeed = 0.7;
// In design units; multiplied by scaleMin_ where it is used.
constexpr float kGrabDistance = 70;

std::string hintText(int taps) {
    return "Taps: " + std::to_string(taps) + "   Drag a star, Back to quit";
}

} // namespace

std::shared_ptr<Scene> DemoScene::createScene() {
    auto scene = Scene::create();
    scene->addChild(create());
    return scene;
}

std::shared_ptr<DemoScene> DemoScene::create() {
    auto layer = std::make_shared<DemoScene>();
    layer->build();
    return layer;
}

void DemoScene::build() {
    Director& director = Director::get();
    Size size = director.visibleSize();
    Vec2 origin = director.visibleOrigin();
    scaleMin_ = DesignSpace::of(size).scaleMin;
    const float s = scaleMin_;
    // Maps fractions of the visible area to a position: with a size of 1000 by 2000 and the origin
    // at 0, at(0.5, 0.9) is (500, 1800).
    auto at = [&](float fx, float fy) {
        return Vec2(origin.x + size.width * fx, origin.y + size.height * fy);
    };

    addChild(LayerColor::create({255, 222, 236}, 255, size), -1)->setPosition(origin);

    Label* title = addChild(Label::create("Donut Kitchen", kFont, 72 * s));
    title->setTextColor({194, 24, 91});
    title->setPosition(at(0.5f, 0.9f));
    hint_ = addChild(Label::create(hintText(0), kFont, 28 * s));
    hint_->setTextColor({107, 58, 31});
    hint_->setPosition(at(0.5f, 0.83f));

    // The donut turns for ever and pulses with a bounce; each pulse ends in sparkles.
    centre_ = at(0.5f, 0.5f);
    // The centre and the radius must be set before the loop over the stars, because orbitPosition
    // reads both.
    radius_ = 230 * s;
    donut_ = addChild(Sprite::create("demo_donut.png"), 1);
    donut_->setPosition(centre_);
    donut_->setScale(1.6f * s);
    // A full turn every 4 seconds. It runs beside the pulse below without conflict, as one changes
    // the rotation and the other the scale.
    run(donut_, repeatForever(rotateBy(4, 360)));
    // One round takes 0.5 + 0.8 + 1.2 = 2.5 seconds and ends at the scale it began with, so
    // repeating it shows no jump.
    run(donut_, repeatForever(sequence(scaleTo(0.5, 1.9f * s), bounceOut(scaleTo(0.8, 1.6f * s)),
                                       call([this] { burst(centre_); }), wait(1.2))));

    // One picture for all the stars: they go out in one draw call.
    for (size_t i = 0; i < kStars; ++i) {
        Sprite* star = addChild(Sprite::create("demo_star.png"), 2);
        star->setScale(s);
        star->setPosition(orbitPosition(i, 0));
        run(star, repeatForever(rotateBy(1.5, -360)));
        // A star's index here is also its place on the circle, which orbitPosition computes from
        // it, so the order must stay as it is.
        stars_.push_back({star, true});
    }
    schedule([this](float dt) { orbit(dt); }, "orbit");

    Sprite* back = addChild(Sprite::create("loading_bar_back.png"), 1);
    back->setPosition(at(0.5f, 0.14f));
    back->setScale(s);
    // Without a bar the demo goes on and simply shows the empty back.
    if (auto bar = ProgressBar::create("demo_bar.png")) {
        ProgressBar* shown = addChild(std::move(bar), 2);
        shown->setPosition(back->position());
        shown->setScale(s);
        run(shown, repeatForever(sequence(progressFromTo(3, 0, 100), wait(0.5))));
    }

    addTouch();
}

void DemoScene::addTouch() {
    auto touch = TouchAllAtOnceListener::create();
    // Picks the nearest star to the first touch. The grab distance is the starting best, so a star
    // must be closer than that to count, and stars flying back are passed over. With no star near,
    // the touch is a tap: it raises the count and sets off a burst.
    touch->onTouchesBegan = [this](const std::vector<Touch*>& touches) {
        Vec2 p = touches[0]->location;
        float best = kGrabDistance * scaleMin_;
        dragged_ = -1;
        for (size_t i = 0; i < stars_.size(); ++i) {
            Vec2 d = stars_[i].sprite->position() - p;
            float distance = std::hypot(d.x, d.y);
            if (stars_[i].orbiting && distance < best) {
                best = distance;
                dragged_ = static_cast<int>(i);
            }
        }
        if (dragged_ >= 0) {
            // From here orbit() leaves the star alone; otherwise it would pull it from the finger
            // on the next tick.
            stars_[static_cast<size_t>(dragged_)].orbiting = false;
            log(kTag, "star %d picked up at (%.0f, %.0f)", dragged_, p.x, p.y);
            return;
        }
        ++taps_;
        hint_->setString(hintText(taps_));
        log(kTag, "tap %d at (%.0f, %.0f)", taps_, p.x, p.y);
        burst(p);
    };
    touch->onTouchesMoved = [this](const std::vector<Touch*>& touches) {
        if (dragged_ >= 0)
            stars_[static_cast<size_t>(dragged_)].sprite->setPosition(touches[0]->location);
    };
    // Serves both the end and the cancelling of a touch, since a star left in the hand by a
    // cancelled touch would not return to its orbit. The index is copied first, because dragged_
    // is cleared before the jump begins.
    auto letGo = [this](const std::vector<Touch*>& touches) {
        if (dragged_ < 0)
            return;
        size_t i = static_cast<size_t>(dragged_);
        dragged_ = -1;
        Vec2 p = touches[0]->location;
        log(kTag, "star %zu dropped at (%.0f, %.0f)", i, p.x, p.y);
        // It jumps back to where its orbit will be when it lands, then circles on.
        constexpr double kBack = 0.6;
        // The target is where the star's place will be 0.6 seconds on, which is 0.6 * 0.7 = 0.42
        // radians further round. orbiting turns true only on landing, so orbit() does not disturb
        // the jump and takes over without a visible step.
        run(stars_[i].sprite, sequence(jumpTo(kBack, orbitPosition(i, orbitTime_ + kBack), 60 * scaleMin_, 1),
                                       call([this, i] { stars_[i].orbiting = true; })));
    };
    touch->onTouchesEnded = letGo;
    touch->onTouchesCancelled = letGo;
    EventDispatcher::get().addListener(touch, this);

    auto keys = KeyListener::create();
    keys->onKeyReleased = [](KeyCode key) {
        if (key != KeyCode::Back)
            return;
        log(kTag, "back key: the demo ends");
        Director::get().end();
    };
    EventDispatcher::get().addListener(keys, this);
}

// The eight stars stand 45 degrees apart: star 2 at time 0 has the angle pi / 2 and sits one
// radius from the centre along y. A round takes 2 * pi / 0.7, about 9 seconds.
Vec2 DemoScene::orbitPosition(size_t star, double time) const {
    double angle = time * kOrbitSpeed + static_cast<double>(star) * 2 * std::numbers::pi / kStars;
    return centre_ +
           Vec2(static_cast<float>(std::cos(angle) * radius_), static_cast<float>(std::sin(angle) * radius_));
}

// The time advances even while a star is held, so the others keep circling and the held one still
// has its own place to return to.
void DemoScene::orbit(float dt) {
    orbitTime_ += dt;
    for (size_t i = 0; i < stars_.size(); ++i)
        if (stars_[i].orbiting)
            stars_[i].sprite->setPosition(orbitPosition(i, orbitTime_));
}

// 240 sparkles a second for 0.25 seconds make 60, just the maximum, so the cap does not cut the
// burst short. Lengths, speeds and gravity scale with the window; times and counts do not.
void DemoScene::burst(Vec2 at) {
    const float s = scaleMin_;
    ParticleConfig c;
    c.duration = 0.25f;
    c.maxParticles = 60;
    c.lifespan = {0.8f, 0.3f};
    c.emissionRate = 240;
    c.angle = {90, 180};
    c.speed = {260 * s, 90 * s};
    c.gravity = {0, -320 * s};
    c.startSize = {30 * s, 10 * s};
    c.finishSize = {6 * s, 2 * s};
    c.startColor = {{1, 0.9f, 0.45f, 1}, {0, 0.1f, 0.3f, 0}};
    c.finishColor = {{1, 0.45f, 0.75f, 0}, {0, 0, 0, 0}};
    c.textureFile = "particle_star.png";
    // A finite burst leaves its parent once its last sparkle is gone.
    ParticleSystem* sparkles = addChild(ParticleSystem::create(c), 3);
    sparkles->setPosition(at);
}

} // namespace platform
