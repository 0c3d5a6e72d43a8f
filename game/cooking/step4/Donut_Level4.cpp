/*
 * Lays out the decorating scene and carries out its numbered delayed tasks, sounds and particle
 * bursts. The background step builds the plate, the donut with its two hidden layers, the
 * thumbnail strip and the category buttons, and start then drops the panel and adds the erasers.
 * The scene tree owns the nodes, while the members are plain pointers that the choosing, touch and
 * eating code work through. The donut has to be placed before the erasers are made, because the
 * snapshot target is measured from its box.
 */
#include "game/cooking/step4/Donut_Level4.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "game/cooking/Celebrations.h"
#include "game/cooking/StampEraser.h"

#include <cmath>
#include <cstdio>

using namespace engine;
using namespace decorating;

namespace {

constexpr Vec2 kPlatePlace{384, 455};
constexpr Vec2 kDonutPlace{370, 470};
// The panel waits above the screen and drops to its place once the step has started.
constexpr Vec2 kPanelWaiting{384, 1300};
constexpr Vec2 kPanelPlace{384, 930};
constexpr float kStripX = 27;
// The strip is narrower than the panel by its two rounded ends.
constexpr float kStripInset = 60;
constexpr int kStripZ = 10;
// Category buttons stand in a row along the bottom.
constexpr float kButtonStep = 105, kButtonFirstX = 70, kButtonY = 65;
constexpr float kBrushScale = 0.8f, kBiteScale = 2.5f;
// The erasers wait out of sight until a finger moves them.
constexpr Vec2 kBrushWaiting{100000, 100000};
constexpr Vec2 kBiteWaiting{370, 4700};
constexpr Vec2 kMarkerWaiting{-100, 10000};

// Z-orders in the scene.
constexpr int kPanelZ = 13, kButtonsZ = 13, kHandZ = 12, kRevealZ = 10, kMarkerZ = 5, kBrushZ = -50,
              kBiteZ = -1;
// Starting order only: takeLayer later gives 2 to the layer changed last and 1 to the other.
constexpr int kIcingLocalZ = 1, kPatternLocalZ = 2;

// Bite voices by the number of bites taken.
constexpr const char* kBiteVoices[] = {"yummy.mp3", "tasty.mp3", "my_favorite-02.mp3"};
constexpr const char* kSounds[] = {"popup_open.mp3", "pop_up_close.mp3", "whoo_came.mp3"};
constexpr int kStopSounds = 99;

} // namespace

std::shared_ptr<engine::Scene> Donut_Level4::createScene() {
    return makeStepScene<Donut_Level4>();
}

Donut_Level4::Donut_Level4() : SceneFrame(4) {}

void Donut_Level4::addBackground() {
    background = addChild(Sprite::create("scene4_bg.png"), 0);
    background->setPosition(screen(384, 512));
    // The background is stretched on each axis to fill the screen, whereas the plate, donut and
    // controls use scaleMin for both axes and keep their proportions.
    background->setScale(scaleX, scaleY);
    auto dust = ParticleSystem::create("backDustyParticles.plist");
    // As a child of the background, the dust is placed in the picture's own unscaled space, here
    // its middle.
    dust->setPosition(background->contentSize().width / 2, background->contentSize().height / 2);
    dust->setGlobalZOrder(1);
    background->addChild(std::move(dust));

    addDonut();
    addStrip();
    addCategoryButtons();

    handHint = addChild(Sprite::create("Indication_Hand.png"), kHandZ);
    handHint->setScale(scaleMin);
    handHint->setVisible(false);
}

// Plate and donut share z 0 and are added in the order in which GeneratingRenderTexture draws
// them.
void Donut_Level4::addDonut() {
    plate = addChild(Sprite::create("donut_plate2.png"), 0);
    plate->setPosition(uniform(kPlatePlace));
    plate->setScale(scaleMin);

    donut = addChild(Sprite::create("icing0.png"), 0);
    donut->setPosition(uniform(kDonutPlace));
    donut->setScale(scaleMin);
    // The layers are the donut's children, so they are centred in its unscaled space and inherit
    // its place and scale; giving them scaleMin as well would shrink them twice. They stay hidden
    // until a choice is drawn.
    const Vec2 centre{donut->contentSize().width / 2, donut->contentSize().height / 2};
    icingLayer = donut->addChild(Sprite::create("icing1.png"), kIcingLocalZ);
    icingLayer->setPosition(centre);
    icingLayer->setVisible(false);
    patternLayer = donut->addChild(Sprite::create("donut_pattern1.png"), kPatternLocalZ);
    patternLayer->setPosition(centre);
    patternLayer->setVisible(false);
}

// The panel and scroller must exist before buildThumbnails, which reads the panel's height and
// adds to the scroller's container. Icing is the category shown at the start, so it is built here
// and flagged, or btnAction would build it a second time. Its badges get their first check because
// rewardsSeen starts as kBadgesUnread.
void Donut_Level4::addStrip() {
    thumbnailPanel = addChild(Sprite::create("selection_grid.png"), kPanelZ, 0);
    thumbnailPanel->setPosition(screen(kPanelWaiting));
    thumbnailPanel->setScale(scaleMin);

    const Size panel = thumbnailPanel->contentSize();
    thumbnailScroller =
        thumbnailPanel->addChild(ScrollView::create(ScrollView::Direction::Horizontal), kStripZ);
    thumbnailScroller->setPosition(kStripX, 0);
    thumbnailScroller->setTouchEnabled(true);
    thumbnailScroller->setBounceEnabled(true);
    // Sizes here are the panel's unscaled ones, since the strip is its child and is scaled with
    // it.
    thumbnailScroller->setContentSize({panel.width - kStripInset, panel.height});
    thumbnailScroller->setInnerContainerSize({category(kIcing).stripWidth, panel.height});
    thumbnailsBuilt[kIcing - 1] = true;
    buildThumbnails(kIcing);
    showStrip(kIcing);
}

void Donut_Level4::addCategoryButtons() {
    for (int i = 0; i < kCategories; ++i) {
        auto button = ImageButton::create(kCatalogue[i].button);
        // The seventh button stands at x = 105 * 6 + 70 = 700 before screen() converts it.
        button->setPosition(screen(kButtonStep * static_cast<float>(i) + kButtonFirstX, kButtonY));
        button->setScale(scaleMin);
        button->addClickEventListener([this](ImageButton* sender) { btnAction(sender); });
        // The tag is the category number, which btnAction reads back to choose the strip.
        categoryButtons[i] = addChild(std::move(button), kButtonsZ, kCatalogue[i].tag);
        // The pulse runs between 0.95 and 1 times scaleMin, one second per round, without end.
        run(categoryButtons[i],
            repeatForever(sequence(scaleTo(0.5, 0.95f * scaleMin), scaleTo(0.5, scaleMin))));
    }
}

void Donut_Level4::addSprites() {
    for (int i = 0; i < kMarkers; ++i) {
        Sprite* marker = addChild(Sprite::create(kMarkerPicture), kMarkerZ);
        marker->setPosition(kMarkerWaiting);
        marker->setVisible(false);
        marker->setPosition(uniform(kMarkerPoints[i]));
        // Each marker has a scale of its own, multiplied by scaleMin to match the donut.
        marker->setScale(markerScale(i) * scaleMin);
        placementMarkers[i] = marker;
    }
}

// The erasers are in place before the frame's own start runs.
void Donut_Level4::start() {
    DelayTask(2);
    addErasers();
    SceneFrame::start();
}

void Donut_Level4::addErasers() {
    // The brush borrows the icing button's picture: the shape of that picture is the shape of the
    // rubbed hole.
    brush = addChild(Sprite::create(category(kIcing).button), kBrushZ);
    brush->setPosition(kBrushWaiting);
    brush->setScale(kBrushScale * scaleMin);
    StampEraser::prepare(*brush);

    // Only the donut changes under the snapshot: outside its box the snapshot would be the scene
    // itself, so the target holds the box alone, on whole pixels so that it lands unresampled.
    const Rect box = donut->boundingBox();
    // Rounding outwards keeps the whole donut inside. A box from 120.4 to 619.7 gives left = 120
    // and width = 620 - 120 = 500.
    const float left = std::floor(box.minX()), bottom = std::floor(box.minY());
    const int width = static_cast<int>(std::ceil(box.maxX()) - left),
              height = static_cast<int>(std::ceil(box.maxY()) - bottom);
    // If no target can be made, revealTexture stays null, which is why its users test it first.
    if (auto target = RenderTarget::create(width, height)) {
        revealTexture = addChild(std::move(target), kRevealZ);
        // The view origin is the box's lower left corner in world space, so nodes drawn at their
        // scene places land in the small target. The position below is the middle of the same box:
        // 120 + 500 / 2 = 370 in the example above.
        revealTexture->setViewOrigin(convertToWorldSpace({left, bottom}));
        revealTexture->setPosition(left + static_cast<float>(width) / 2,
                                   bottom + static_cast<float>(height) / 2);
        revealTexture->setVisible(false);
    }

    biteStamp = addChild(Sprite::create("eating.png"), kBiteZ);
    biteStamp->setPosition(uniform(kBiteWaiting));
    biteStamp->setScale(kBiteScale * scaleMin);
    StampEraser::prepare(*biteStamp);
}

// Uses the strip and every category button unchecked, so it may be called only after
// addBackground.
void Donut_Level4::TouchStatus(bool on) {
    SceneFrame::TouchStatus(on);
    thumbnailScroller->setEnabled(on);
    thumbnailScroller->setTouchEnabled(on);
    for (ImageButton* button : categoryButtons)
        button->setTouchEnabled(on);
}

void Donut_Level4::checkSchedule() {
    // The call made every frame costs little: hideUnlockedBadges returns at once while the reward
    // count is unchanged.
    SceneFrame::checkSchedule();
    hideUnlockedBadges();
}

// Task 5 reads biteCount when it fires, not when it was scheduled. The first bite plays yummy.mp3,
// the third my_favorite-02.mp3, and from the fourth on the range check keeps it silent.
void Donut_Level4::DelayTask(int n) {
    constexpr int kPanelDrops = 2, kBiteVoice = 5;
    if (n == kPanelDrops) {
        run(thumbnailPanel, bounceOut(moveTo(1, uniform(kPanelPlace))));
    } else if (n == kBiteVoice && biteCount >= 1 && biteCount <= static_cast<int>(std::size(kBiteVoices))) {
        audio().playEffect(kBiteVoices[biteCount - 1]);
    }
}

// Numbers 1 to 3 pick a sound, so 3 is whoo_came.mp3, and 99 silences all effects. Other numbers
// do nothing.
void Donut_Level4::DelaySound(int n) {
    if (n >= 1 && n <= static_cast<int>(std::size(kSounds)))
        audio().playEffect(kSounds[n - 1]);
    else if (n == kStopSounds)
        audio().stopAllEffects();
}

// PlateChange asks for burst 1 and the last needed bite for burst 2; other numbers do nothing.
void Donut_Level4::DelayParticle(int n, Node* parent, Vec2 position) {
    // Both of this step's bursts lie over the pieces (global z 1).
    constexpr int kSparkle = 1, kFirework = 2;
    if (n == kSparkle)
        cooking::celebrate(*this, cooking::kSmallSparkleOnTop, parent, position);
    else if (n == kFirework)
        cooking::celebrate(*this, cooking::kFireworkOnTop, parent, position);
}
