// The title screen's loading overlay: the rays, the loading character and their sounds, held for
// kLoadingTicks ticks of 0.01 s before the title animation starts.
#include "game/screens/Splash.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Skeleton.h"
#include "engine/nodes/Sprite.h"

using namespace engine;

void Splash::Generatebird() {
    loadingLayer = addChild(Layer::create(), kLoadingZOrder);

    auto* loadingBackground = loadingLayer->addChild(Sprite::create("loading_bg.png"));
    loadingBackground->setPosition(screen(384, 512));
    loadingBackground->setScale(scaleX, scaleY);

    auto* rays = loadingLayer->addChild(Sprite::create("loading_rays.png"));
    rays->setPosition(screen(384, 645));
    rays->setScale(scaleMin);
    run(rays, repeatForever(rotateBy(5, 360)));

    auto* character =
        loadingLayer->addChild(Skeleton::create("food_loading_screen.json", "food_loading_screen.atlas"));
    character->setPosition(screen(378, 200));
    character->setScale(scaleMin);
    character->setAnimation(0, "loading_ani", false);

    playLoadingCues();

    // The bar is never seen: it only counts the overlay's time.
    auto* barBack = loadingLayer->addChild(Sprite::create("loading_bar_back.png"));
    barBack->setPosition(screen(384, 235));
    barBack->setScale(0);
    loadingBar = barBack->addChild(ProgressBar::create("loadnig_line_inside.png"));
    loadingBar->setPosition(243, 23);
    loadingBar->setMidpoint({0, 1});
    loadingBar->setBarChangeRate({1, 0});

    schedule([this](float dt) { updateLines(dt); }, "updateLines", 0.01f);
}

void Splash::playLoadingCues() {
    auto effect = [](const char* file) { return call([file] { audio().playEffect(file); }); };
    // Nine taps 0.41 s apart, the cake 0.40 s after them, six whooshes 1.42 s later and 0.5 s
    // apart, the jump 0.5 s after the last.
    run(this,
        sequence(effect("main panel tap.mp3"), repeat(sequence(wait(0.41), effect("main panel tap.mp3")), 8),
                 wait(0.40), effect("cake_tap.mp3"), wait(1.42), effect("item go woosh.mp3"),
                 repeat(sequence(wait(0.5), effect("item go woosh.mp3")), 5), wait(0.5),
                 effect("Char_jump.mp3")));
}

void Splash::updateLines(float) {
    ++loadingCounter;
    if (loadingBar)
        loadingBar->setPercentage(0.1f * static_cast<float>(loadingCounter));
    if (loadingCounter < kLoadingTicks)
        return;
    unschedule("updateLines");
    loadingLayer->removeFromParent();
    loadingLayer = nullptr;
    loadingBar = nullptr;
    startTitleAnimation();
}
