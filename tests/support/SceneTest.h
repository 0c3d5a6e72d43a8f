#pragma once

#include "engine/core/Director.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// The fixture of the engine's own tests that need no GL: a fresh director of 768 x 1024 running
// an empty scene, stepped a fixed 1/60 s a frame. Header-only, so that a build of the engine
// alone has it too.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::get().reset();
        engine::Director::get().setVisibleSize({768, 1024});
        scene = engine::Scene::create();
        engine::Director::get().runWithScene(scene);
    }
    void TearDown() override { engine::Director::get().reset(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine::Director::get().step(1.0 / 60);
    }

    std::shared_ptr<engine::Scene> scene;
};

} // namespace testsupport
