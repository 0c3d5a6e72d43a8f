// The donut pool: all 150 donuts are built with the scene, each with its progress frame, bar and
// bubbling oil, so that nothing is made while the child plays.

#include "engine/actions/Actions.h"
#include "engine/nodes/NodeActions.h"
#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/cooking/step3/FryingTables.h"

#include <vector>

using namespace engine;
using namespace frying;

// The pool's pictures, looked up once for all 150 donuts rather than once a node (or, for the
// oil's bubbling, once an action).
struct Donut_Level3::PoolPictures {
    std::shared_ptr<Texture> donut, frame, bar;
    std::vector<std::shared_ptr<Texture>> oil;
};

void Donut_Level3::addDonutPool() {
    auto& cache = TextureCache::get();
    PoolPictures pictures{
        cache.addImage(kRawPicture), cache.addImage("progress_1.png"), cache.addImage("progress_2.png"), {}};
    for (const char* oil : kOilPictures)
        pictures.oil.push_back(cache.addImage(oil));
    for (int i = 0; i < kPoolSize; ++i)
        addDonut(i, pictures);
    for (int k = 0; k < kLeftPlaces; ++k) {
        donuts[k]->setPosition(leftPlaces[k]);
        donuts[k]->setVisible(true);
    }
}

void Donut_Level3::addDonut(int i, const PoolPictures& pictures) {
    // A donut taken later from the pool lies over the earlier ones.
    Sprite* donut = addChild(Sprite::createWithTexture(pictures.donut), i + 1);
    donut->setPosition(screen(kPoolPlace));
    donut->setScale(kDonutScale * scaleMin);
    donut->setVisible(false);
    donut->setGlobalZOrder(kDonutBand);
    donuts[i] = donut;
    setStage(i, DonutStage::kRaw);

    Sprite* frame = donut->addChild(Sprite::createWithTexture(pictures.frame));
    frame->setPosition(kFrameOnDonut);
    frame->setVisible(false);
    frame->setGlobalZOrder(kProgressFrameBand);
    progressFrames[i] = frame;
    setMark(i, FryMark::kUnfried);

    // Fills from the left: the engine's default midpoint (0, 1) and change rate (1, 0).
    ProgressBar* bar = frame->addChild(ProgressBar::create(pictures.bar));
    bar->setMidpoint({0, 1});
    bar->setBarChangeRate({1, 0});
    bar->setPosition(kBarOnFrame);
    bar->setPercentage(0);
    bar->setGlobalZOrder(kBarBand);
    progressBars[i] = bar;

    Sprite* oil = donut->addChild(Sprite::createWithTexture(pictures.oil.front()));
    oil->setPosition(kOilOnDonut);
    oil->setVisible(false);
    oil->setTag(0);
    oil->setGlobalZOrder(kOilBand);
    // Every oil starts bubbling with the scene, so all of them show the same picture at once.
    run(oil, repeatForever(animatePictures(pictures.oil, kOilFrame)));
    oils[i] = oil;
}

void Donut_Level3::addPlatedDonuts() {
    for (int k = 0; k < kRightPlaces; ++k) {
        // In the donuts' band under every donut: they batch with the golden ones in the fryer.
        Sprite* plated = addChild(Sprite::create(kPlatedPicture), 0);
        plated->setPosition(rightPlaces[k]);
        plated->setScale(kDonutScale * scaleMin);
        plated->setVisible(false);
        plated->setTag(0);
        plated->setGlobalZOrder(kDonutBand);
        platedDonuts[k] = plated;
    }
}
