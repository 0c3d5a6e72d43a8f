#pragma once

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "game/gate/GrownUpsGate.h"

namespace testsupport {

// A fixture that meets the grown-ups' gate as a grown-up would: it finds the gate over the
// running scene, holds its button and taps the digit of the number written in words.
template <class Fixture>
class GateDriving : public Fixture {
protected:
    // The gate over the running scene; null when none is open.
    static GrownUpsGate* gate() {
        const engine::Scene* scene = engine::Director::get().runningScene();
        if (!scene)
            return nullptr;
        for (const auto& child : scene->children())
            if (auto* g = dynamic_cast<GrownUpsGate*>(child.get()))
                return g;
        return nullptr;
    }

    static engine::Vec2 centre(const engine::Node& button) {
        const engine::Rect box = button.boundingBox();
        return {box.midX(), box.midY()};
    }

    void hold(const engine::Node& button, double seconds) {
        this->press(centre(button));
        this->runFor(seconds);
        this->release();
        this->frames(1);
    }

    // Holds long enough, then taps the right digit.
    void answer(GrownUpsGate& g) {
        hold(*g.holdButton, GrownUpsGate::kHoldSeconds + 0.1);
        int right = 0;
        while (g.digits[right] != g.answer)
            ++right;
        this->tap(centre(*g.digitButtons[right]));
        this->frames(1);
    }
};

} // namespace testsupport
