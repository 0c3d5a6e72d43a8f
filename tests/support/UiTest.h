#pragma once

#include "tests/support/EngineTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Listeners.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A running scene whose own all-at-once listener counts the touches that reach it, as a screen's
// own touch handler would, and one-colour pictures of any size written to the test's folder.
class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto made = engine::Scene::create();
        scene = made.get();
        engine::Director::get().runWithScene(made);
        auto all = engine::TouchAllAtOnceListener::create();
        all->onTouchesBegan = [this](auto&) { ++sceneBegan; };
        all->onTouchesMoved = [this](auto&) { ++sceneMoved; };
        all->onTouchesEnded = [this](auto&) { ++sceneEnded; };
        engine::EventDispatcher::get().addListener(all, scene);
    }

    // "name.png" of w x h pixels in one colour; the path to create nodes from.
    std::string picture(const std::string& name, int w, int h, engine::Color3B c = {255, 0, 0}) {
        std::vector<uint8_t> px;
        for (int i = 0; i < w * h; ++i)
            px.insert(px.end(), {c.r, c.g, c.b, 255});
        std::string path = writablePath() + name + ".png";
        EXPECT_TRUE(engine::Image(w, h, std::move(px)).save(path, engine::ImageFormat::Png));
        return path;
    }

    // The size of the one picture a widget shows (its visible Sprite child).
    static engine::Size shownPicture(const engine::Node& widget) {
        engine::Size shown{-1, -1};
        for (auto& c : widget.children())
            if (dynamic_cast<engine::Sprite*>(c.get()) && c->isVisible()) {
                EXPECT_EQ(shown.width, -1) << "more than one picture shown";
                shown = c->contentSize();
            }
        return shown;
    }

    engine::Scene* scene = nullptr;
    int sceneBegan = 0, sceneMoved = 0, sceneEnded = 0;
};

} // namespace testsupport
