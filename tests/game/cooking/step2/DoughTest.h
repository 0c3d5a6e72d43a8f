#pragma once

#include "tests/support/CookingTest.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "game/cooking/step2/Donut_Level2.h"

#include <gtest/gtest.h>

#include <cmath>

// The fixture of the dough step's tests: the step entered and played up to the moment a test
// needs, and a finger that rolls and cuts as a child does.
namespace doughtest {

using engine::Vec2;

// The flour (2.2 s) and the dough's arrival (4.5 s) play with touch off.
inline constexpr double kOpeningSeconds = 6.8;
inline constexpr int kRateFrames = 6;

// Moves end within float rounding of their point.
inline ::testing::AssertionResult near(Vec2 actual, Vec2 expected) {
    if (std::abs(actual.x - expected.x) < 0.01f && std::abs(actual.y - expected.y) < 0.01f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", " << expected.y << ")";
}

// The hand hint shown and bobbing up and down by 10 points about its place.
inline ::testing::AssertionResult bobsAt(const engine::Node* hand, Vec2 place) {
    const Vec2 p = hand->position();
    if (hand->isVisible() && std::abs(p.x - place.x) < 0.01f && std::abs(p.y - place.y) <= 10.01f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "hand at (" << p.x << ", " << p.y << "), shown " << hand->isVisible();
}

class DoughTest : public testsupport::CookingTest {
protected:
    // Step 2 with its intro closed, up to the moment the task named wants the child.
    Donut_Level2* enterDough() {
        auto* step = enterStep<Donut_Level2>();
        closeIntro();
        return step;
    }
    Donut_Level2* enterRolling() {
        Donut_Level2* step = enterDough();
        runFor(kOpeningSeconds);
        return step;
    }
    Donut_Level2* enterCutting() {
        Donut_Level2* step = enterRolling();
        rollSteps(step, Donut_Level2::kRollSteps);
        // The roller leaves (1.2 s), the cutter comes (1 s).
        runFor(2.4);
        return step;
    }

    Vec2 screen(Vec2 design) const { return step()->design.screen(design); }
    Donut_Level2* step() const { return dynamic_cast<Donut_Level2*>(runningStep()); }
    // Where a node's anchor lies on the screen.
    static Vec2 placeOf(const engine::Node* node) {
        return node->parent()->convertToWorldSpace(node->position());
    }

    // The finger, holding the roller, moves over the dough a move every frame until `steps` more
    // steps have counted; it stays down.
    void rollOn(Donut_Level2* s, int steps) {
        const int target = s->rollCount + steps;
        const Vec2 a = s->doughArea->position() + Vec2(-40 * s->scaleX, 0);
        const Vec2 b = s->doughArea->position() + Vec2(40 * s->scaleX, 0);
        for (int frame = 0; s->rollCount < target && frame < 600; ++frame) {
            moveTo(frame % 2 ? a : b, 1);
        }
    }
    // One stroke of `steps` steps, from taking the roller to letting go.
    void rollSteps(Donut_Level2* s, int steps) {
        press(s->roller->position());
        rollOn(s, steps);
        release();
    }
    // The mold straight to shape i in one move, as a quick finger gets there.
    void cutAt(Donut_Level2* s, int i) {
        press(s->cutter->position());
        moveTo(s->cutAreas[i]->position(), 1);
        release();
    }

    bool shows(engine::Sprite* sprite, const char* picture) {
        return sprite->texture() == engine::TextureCache::get().addImage(picture);
    }
};

} // namespace doughtest
