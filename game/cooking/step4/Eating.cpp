/*
 * Takes the step from decorating to eating, with the next button's tag as the mode. startEating
 * blocks input, moves the controls away and drops a sign whose last action requests a screen
 * capture. afterCaptured gives input back, copies the picture into photoTexture, hides the live
 * donut and saves the photograph. Each bite on the plate then erases a stamp-shaped hole, and the
 * fifth brings the next button back as a camera that leads to the last screen.
 */
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/system/Log.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/ScrollView.h"
#include "game/app/ScreenManager.h"
#include "game/cooking/Celebrations.h"
#include "game/cooking/StampEraser.h"
#include "game/cooking/step4/Donut_Level4.h"

using namespace engine;

namespace {

constexpr const char* kTag = "Donut_Level4";
constexpr const char* kClick = "button.mp3";
constexpr const char* kCapture = "Screenshot1.png";
// The photograph the final screen shows.
constexpr const char* kPhotograph = "RenderedImage.jpg";

constexpr int kTakePhoto = 1;
// The panel leaves up and to the left at once; the buttons drop under the screen.
constexpr float kPanelAwayX = -300, kButtonsAwayY = -300;
constexpr float kMenuLift = 500;
constexpr double kLeaves = 0.5, kPanelSlides = 1;
// The sign falls from above the screen onto the plate and bounces.
constexpr float kSignStartY = 1200;
constexpr float kSignRest = 200, kSignHigh = 180, kSignLow = 220;
constexpr double kSignFalls = 1.5, kSignBounces = 0.75;
constexpr int kSignZ = 12, kSignGlobalZ = 2;
constexpr int kPhotoZ = 10;
constexpr int kBiteParticleZ = 14;
constexpr int kBitesToFinish = 5;
constexpr double kBiteVoiceDelay = 0.3, kCameraShows = 0.5, kPraiseAfter = 1;

} // namespace

void Donut_Level4::onNextLevel(MenuItemImage*) {
    audio().stopAllEffects();
    audio().playEffect(kClick);
    // The first press finds kDecorating and startEating changes the tag, so the next press takes
    // the other branch and leaves the step.
    if (nextButton->tag() == kDecorating) {
        startEating();
    } else if (nextButton->tag() == kEating) {
        audio().playEffect("camera.mp3");
        ScreenManager::onLastScreen();
    }
}

void Donut_Level4::startEating() {
    nextButton->setTag(kEating);
    // Whatever was not yet rubbed free is uncovered here, so the photograph shows the chosen
    // layers whole.
    if (revealTexture)
        revealTexture->setVisible(false);
    audio().stopAllEffects();
    audio().playEffect(kClick);
    // Input stays off until afterCaptured turns it on again.
    TouchStatus(false);

    run(thumbnailPanel, moveTo(kPanelSlides, {kPanelAwayX * scaleX, thumbnailPanel->position().y}));
    replayButton->setEnabled(false);
    replayButton->setVisible(false);
    // Besides blocking presses, the disabled state is what bite later tests to bring the button
    // back only once.
    nextButton->setEnabled(false);
    nextButton->setVisible(false);
    nextButton->setNormalImage("BT_Camera.png");
    nextButton->setSelectedImage("BT_Camera.png");

    const Vec2 p = plate->position();
    tapToEatSign = addChild(Sprite::create("tap_to_eat.png"), kSignZ);
    tapToEatSign->setPosition(p.x, kSignStartY * scaleY);
    tapToEatSign->setScale(scaleMin);
    tapToEatSign->setGlobalZOrder(kSignGlobalZ);
    // With the plate at y 455 and scaleMin 1, the sign falls to 255, then moves to 275, 235 and
    // back to 255. That takes 1.5 + 3 * 0.75 = 3.75 seconds, while the controls need at most one
    // second to leave, so they are gone before Next_Wait takes the picture.
    run(tapToEatSign, sequence(moveTo(kSignFalls, {p.x, p.y - kSignRest * scaleMin}),
                               moveTo(kSignBounces, {p.x, p.y - kSignHigh * scaleMin}),
                               moveTo(kSignBounces, {p.x, p.y - kSignLow * scaleMin}),
                               moveTo(kSignBounces, {p.x, p.y - kSignRest * scaleMin}),
                               call([this] { Next_Wait(kTakePhoto); }), hide()));

    // A relative move, which afterCaptured undoes with the same distance negated; the two must
    // stay equal or the menu ends up displaced.
    run(menu, moveBy(kLeaves, {0, kMenuLift * scaleY}));
    run(thumbnailPanel, moveTo(kLeaves, screen(384, 1300)));
    for (ImageButton* button : categoryButtons)
        run(button, sequence(call([this] { DelaySound(3); }),
                             moveTo(kLeaves, {button->position().x, kButtonsAwayY * scaleY})));
}

// Only kind 1 is handled here; the others go to the frame.
void Donut_Level4::Next_Wait(int kind) {
    if (kind != kTakePhoto) {
        SceneFrame::Next_Wait(kind);
        return;
    }
    // Hidden before the capture is requested, or the sign would be part of the photograph.
    tapToEatSign->setVisible(false);
    Renderer* renderer = Renderer::active();
    if (!renderer) {
        // Without a renderer the failure path still runs, because it is what restores the input
        // and the menu.
        afterCaptured(false, "");
        return;
    }
    // The capture answers at the next step; a step replaced by then is gone and hears nothing.
    std::weak_ptr<Node> self = weak_from_this();
    renderer->captureScreen(kCapture, [this, self](bool ok, const std::string& path) {
        if (self.lock())
            afterCaptured(ok, path);
    });
}

void Donut_Level4::afterCaptured(bool succeeded, const std::string& file) {
    // Done before any check, so a failed capture also leaves the child with working input and the
    // menu back in place.
    TouchStatus(true);
    run(menu, moveBy(kLeaves, {0, -kMenuLift * scaleY}));
    // Not through the texture cache: the next play-through captures to the same name.
    Image captured = succeeded ? Image::fromFile(file) : Image();
    // The target is made only when there is a picture to put in it, and an existing one is used
    // again.
    if (!captured.empty() && !photoTexture) {
        const int width = static_cast<int>(visibleSize.width), height = static_cast<int>(visibleSize.height);
        if (auto target = RenderTarget::create(width, height)) {
            photoTexture = addChild(std::move(target), kPhotoZ);
            photoTexture->setPosition(visibleSize.width / 2, visibleSize.height / 2);
        }
    }
    // This test has to come before the sprite is created, since the image is moved into the
    // texture there and captured holds nothing useful afterwards.
    if (captured.empty() || !photoTexture) {
        // The child eats the live donut instead of a photograph: nothing of it is lost.
        log(kTag, "Screen capture failed");
        return;
    }
    Sprite* photo =
        addChild(Sprite::createWithTexture(std::make_shared<Texture>(std::move(captured))), kPhotoZ);
    photo->setPosition(screen(384, 512));

    // The capture is copied into a render target because bites need a surface that can be erased.
    // The sprite is only the source of that copy: it must be visible while it is drawn, and is
    // hidden afterwards so that it does not show through the holes.
    photoTexture->setVisible(true);
    photoTexture->clear({0, 0, 0, 1});
    photoTexture->begin();
    photoTexture->visit(*photo);
    photoTexture->end();
    photo->setVisible(false);

    // The live donut and its pieces have to go, or they would show in the bitten holes; the plate
    // and background stay and appear there instead.
    donut->setVisible(false);
    for (Sprite* piece : creamPieces)
        piece->setOpacity(0);
    for (Sprite* piece : toppingPieces)
        piece->setOpacity(0);
    // Saved before input can cause a bite, so the file holds the uneaten donut. A failed save is
    // only logged and eating goes on.
    if (!photoTexture->saveToFile(kPhotograph, RenderTarget::Format::Jpeg))
        log(kTag, "the photograph was not saved");
}

// Expects touchWorld to hold the current touch. A touch outside the plate's box does not count as
// a bite.
void Donut_Level4::bite() {
    if (!plate->boundingBox().containsPoint(touchWorld))
        return;
    // The number in the name differs for each bite, so quick bites get separate timers. It is
    // taken before the increment, while DelayTask sees the count after it.
    scheduleOnce([this](float) { DelayTask(5); }, static_cast<float>(kBiteVoiceDelay),
                 "biteVoice" + std::to_string(biteCount));
    tapToEatSign->setVisible(false);
    ++biteCount;
    log(kTag, "Count=%d", biteCount);
    audio().playEffect("eat_sound_effect.mp3");

    auto crumbs = ParticleSystem::create("biting.plist");
    crumbs->setPosition(touchWorld);
    addChild(std::move(crumbs), kBiteParticleZ);

    // The stamp has to be moved first, because the hole is erased where it stands.
    biteStamp->setPosition(touchWorld);
    drawTextureRendering2();

    // The fifth bite enables the button at once, which stops a sixth from starting the sequence
    // again. The button appears half a second later with a firework, and the praise follows one
    // second after that.
    if (biteCount >= kBitesToFinish && !nextButton->isEnabled()) {
        nextButton->setEnabled(true);
        run(nextButton, sequence(wait(kCameraShows), show(), call([this] {
                                     DelayParticle(2, nextButton, cooking::centreOf(nextButton));
                                 }),
                                 wait(kPraiseAfter), call([this] { onFeedBackSound(); })));
    }
}

// When no photograph could be made there is nothing to erase, yet bite still counts, so the step
// can be finished all the same.
void Donut_Level4::drawTextureRendering2() {
    if (photoTexture && photoTexture->isVisible())
        StampEraser::erase(*photoTexture, *biteStamp);
}
