#pragma once

#include "engine/core/Director.h"
#include "engine/input/Listeners.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "game/cooking/DraggableTool.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "tests/support/CookingTest.h"

#include <gtest/gtest.h>

namespace step1test {

// Step 1 entered at a size with its intro gone, and a child's hand that brings each tool to the
// bowl through real touches.
class Step1Test : public testsupport::CookingTest {
protected:
    static constexpr double kReadyLimit = 12;

    void start(float width = 768, float height = 1024) {
        useSize(width, height);
        s = enterStep<Donut_Level1>();
        ASSERT_NE(s, nullptr);
        closeIntro();
    }

    static std::shared_ptr<engine::Texture> picture(const char* file) {
        return engine::TextureCache::get().addImage(file);
    }

    // The node the child takes for the current tool.
    engine::Sprite* current() const {
        switch (s->toolNumber) {
        case Donut_Level1::kSugar:
        case Donut_Level1::kSoda:
            return s->sugarTray;
        case Donut_Level1::kButter:
        case Donut_Level1::kEggs:
            return s->eggPlate;
        case Donut_Level1::kWater:
            return s->waterJug;
        case Donut_Level1::kFlour:
            return s->flourBag;
        case Donut_Level1::kSalt:
            return s->saltJar;
        case Donut_Level1::kMilk:
            return s->milkJug;
        default:
            return s->mixer;
        }
    }

    bool ready() const {
        engine::Sprite* node = current();
        return s->touchListener->isEnabled() && node->tag() == Donut_Level1::kReady &&
               node->numberOfRunningActions() == 0;
    }

    // Steps until the current tool may be picked; fails the test if it never may.
    void waitReady() {
        for (int i = 0; i < kReadyLimit / kFrame && !ready(); ++i)
            frames(1);
        ASSERT_TRUE(ready()) << "tool " << s->toolNumber << " never became ready";
    }

    // Drags the current container (or egg i) straight to the drop zone.
    void pourNow(int egg = 1) {
        engine::Sprite* node = s->toolNumber == Donut_Level1::kEggs ? s->eggs[egg] : current();
        dragNodeToNode(*node, *s->dropZone);
    }

    // Holds the mixer over the bowl until the bowl reaches `frame`, then lets go.
    void stirTo(int frame) {
        press(centreOf(*s->mixer));
        moveTo(centreOf(*s->dropZone), 5);
        for (int i = 0; i < 20 / kFrame && s->mixStep < frame; ++i)
            holdOver(*s->dropZone, kFrame * 2);
        release();
    }

    // Plays every tool before `tool` and waits until `tool` is ready.
    void playTo(int tool) {
        for (;;) {
            waitReady();
            if (s->toolNumber >= tool)
                return;
            switch (s->toolNumber) {
            case Donut_Level1::kEggs:
                pourNow(s->eggsCracked == 0 ? 1 : 2);
                break;
            case Donut_Level1::kFirstMixing:
                stirTo(Donut_Level1::kFirstMixingEnd);
                break;
            default:
                pourNow();
            }
        }
    }

    Donut_Level1* s = nullptr;
};

} // namespace step1test
