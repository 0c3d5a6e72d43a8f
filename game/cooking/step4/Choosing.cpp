/*
 * Turns taps on category buttons and thumbnails into choices and applies them to the donut.
 * btnAction builds a category's thumbnails on first use, then showStrip hides the others and lays
 * that row out. A thumbnail's click handler first asks mayTake, which opens the video offer for a
 * locked choice without a key, and then stores the choice number. Icing and pattern go on through
 * takeLayer and renderLayer, which cover the new picture with a snapshot of the old look for
 * rubbing away. The badges of unlocked choices are hidden separately, from the per-frame check.
 */
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ScrollView.h"
#include "game/app/Globals.h"
#include "game/app/Keys.h"
#include "game/cooking/Celebrations.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "game/popups/RingAlertExtra.h"

#include <cstdio>
#include <string>

using namespace engine;
using namespace decorating;

namespace {

constexpr const char* kTag = "Donut_Level4";
constexpr const char* kClick = "button.mp3";
constexpr const char* kBadgePicture = "video_btn.png";
constexpr float kThumbnailWidth = 120, kThumbnailStep = 120, kThumbnailFirstX = 50, kThumbnailY = 76;
constexpr float kBadgeY = 30;
constexpr int kThumbnailZ = 10, kBadgeZ = 10;
constexpr double kStripReturn = 0.25;
// The hand sways under the donut for a while after a new icing or pattern, to say "rub here".
constexpr Vec2 kHandFromDonut{-20, 170};
constexpr double kHandShown = 3;

// Each category's thumbnail click, in catalogue order.
constexpr void (Donut_Level4::*kHandlers[kCategories])(ImageButton*) = {
    &Donut_Level4::IcingChange, &Donut_Level4::PatternChange, &Donut_Level4::CreamChange,
    &Donut_Level4::CandyChange, &Donut_Level4::FruitsChange,  &Donut_Level4::SprinkleChange,
    &Donut_Level4::PlateChange};

// Fills the pattern's %d, so ("icing%d.png", 3) gives "icing3.png". A result longer than 63
// characters would be cut off, not overflow the buffer.
std::string numbered(const char* pattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

} // namespace

// Runs once per category, since it fills fixed slots; callers set thumbnailsBuilt alongside. For
// fruit (5) and j = 2 the tag is 503, the picture donut_fruit_thumb3.png and the slot 60 + 2 = 62.
// Tag 503 is odd and so locked: its unlock number is 131 + (3 - 1) / 2 = 132, and its badge goes
// to index 31.
void Donut_Level4::buildThumbnails(int categoryTag) {
    const CategoryRow& row = category(categoryTag);
    const float height = thumbnailPanel->contentSize().height;
    for (int j = 0; j < row.count; ++j) {
        const int tag = thumbnailTag(categoryTag, j);
        auto thumbnail = ImageButton::create(numbered(row.thumbnail, j + 1));
        thumbnail->setContentSize({kThumbnailWidth, height});
        // A member pointer copied into the lambda lets one listener body serve all seven
        // categories. The table order must therefore follow the category tags.
        auto handler = kHandlers[categoryTag - 1];
        thumbnail->addClickEventListener([this, handler](ImageButton* sender) { (this->*handler)(sender); });
        // Ownership moves into the scroller's container; the thumbnails array keeps only a plain
        // pointer to the node.
        ImageButton* made =
            thumbnailScroller->innerContainer()->addChild(std::move(thumbnail), kThumbnailZ, tag);
        thumbnails[row.firstSlot + j] = made;
        if (!isLocked(tag))
            continue;
        auto badge = ImageButton::create(kBadgePicture);
        badge->setTouchEnabled(false);
        badge->setPosition(row.badgeX, kBadgeY);
        // Unlock numbers 101 to 143 map to indices 0 to 42, which fills videoBadges exactly.
        videoBadges[unlockNumber(tag) - kFirstUnlockNumber] = made->addChild(std::move(badge), kBadgeZ);
    }
}

// The category must have been built already: the first loop skips the empty slots of unbuilt
// categories, but the second one uses its row's pointers unchecked.
void Donut_Level4::showStrip(int categoryTag) {
    for (ImageButton* thumbnail : thumbnails) {
        if (!thumbnail)
            continue;
        thumbnail->setVisible(false);
        thumbnail->setEnabled(false);
    }
    const CategoryRow& row = category(categoryTag);
    thumbnailScroller->setInnerContainerSize({row.stripWidth, thumbnailPanel->contentSize().height});
    for (int j = 0; j < row.count; ++j) {
        ImageButton* thumbnail = thumbnails[row.firstSlot + j];
        // The step equals the thumbnail width, so neighbours touch. The twentieth icing stands at
        // 120 * 19 + 50 = 2330, inside the 2460 wide strip.
        thumbnail->setPosition(kThumbnailStep * static_cast<float>(j) + kThumbnailFirstX, kThumbnailY);
        thumbnail->setVisible(true);
        thumbnail->setEnabled(true);
    }
}

void Donut_Level4::btnAction(ImageButton* sender) {
    audio().playEffect(kClick);
    currentCategory = sender->tag();
    // Choice numbers start at 1, so -1 matches none and the next icing tap counts as a change,
    // even for the same icing. Clearing choiceApplied makes the next icing or pattern tap redraw
    // its layer whatever was applied before.
    choiceApplied = false;
    appliedIcing = -1;
    // Leaving a half-rubbed layer drops its snapshot, so the layer then shows whole.
    if (revealTexture)
        revealTexture->setVisible(false);
    if (!thumbnailsBuilt[currentCategory - 1]) {
        thumbnailsBuilt[currentCategory - 1] = true;
        buildThumbnails(currentCategory);
        // Makes the next hideUnlockedBadges run past its early return; otherwise new badges of
        // choices unlocked earlier would stay until another reward came.
        rewardsSeen = kBadgesUnread;
    }
    showStrip(currentCategory);
    thumbnailScroller->scrollToLeft(kStripReturn, false);
}

// Even tags pass at once. An odd tag passes only when its key is set: 203 looks up number 111 + (3
// - 1) / 2 = 112. A refusal leaves the caller's stored choice as it was.
bool Donut_Level4::mayTake(int tag) {
    audio().playEffect(kClick);
    if (!isLocked(tag))
        return true;
    videoItemIndex = unlockNumber(tag);
    if (Settings::get().getBool(keys::V4VC_PlayVideo(videoItemIndex)))
        return true;
    log(kTag, "Tag=%d", tag);
    // The wanted number is stored before the offer opens, and input goes off so that the strip and
    // category buttons do not react behind it.
    requestVideoItemIndex = videoItemIndex;
    TouchStatus(false);
    RingAlertExtra::open(this, RingAlertExtra::kVideoOffer);
    return false;
}

void Donut_Level4::hideUnlockedBadges() {
    // The keys change only through a reward: read them when one has come, or a strip is new.
    if (rewardsGranted == rewardsSeen)
        return;
    rewardsSeen = rewardsGranted;
    auto& settings = Settings::get();
    for (const CategoryRow& row : kCatalogue) {
        if (!thumbnailsBuilt[row.tag - 1])
            continue;
        // Rounded up because the first thumbnail is a locked one: 6 sprinkles give 3 badges, 20
        // icings give 10. These badges exist whenever the category's built flag is set, so the
        // pointer needs no check.
        const int locked = (row.count + 1) / 2;
        for (int k = 0; k < locked; ++k) {
            ImageButton* badge = videoBadges[row.firstUnlock + k - kFirstUnlockNumber];
            if (badge->isVisible() && settings.getBool(keys::V4VC_PlayVideo(row.firstUnlock + k)))
                badge->setVisible(false);
        }
    }
}

void Donut_Level4::renderLayer(Sprite* layer, const char* picture, int number) {
    layer->setTexture(numbered(picture, number));
    choiceApplied = true;
    if (!revealTexture)
        return;
    // The layer is hidden while the snapshot is drawn, so the snapshot shows the donut without it.
    // Shown again, it lies underneath and appears where the snapshot is erased.
    layer->setVisible(false);
    GeneratingRenderTexture();
    layer->setVisible(true);
}

void Donut_Level4::GeneratingRenderTexture() {
    revealTexture->setVisible(true);
    // Clearing first removes the holes of the previous rubbing. The three nodes are then drawn
    // from back to front, and the donut brings its visible children along.
    revealTexture->clear({0, 0, 0, 1});
    revealTexture->begin();
    revealTexture->visit(*background);
    revealTexture->visit(*plate);
    revealTexture->visit(*donut);
    revealTexture->end();
}

void Donut_Level4::IcingChange(ImageButton* sender) {
    if (mayTake(sender->tag()))
        takeLayer(icingIndex, appliedIcing, choiceNumber(sender->tag()), icingLayer, patternLayer,
                  kIcingPicture);
}

void Donut_Level4::PatternChange(ImageButton* sender) {
    if (mayTake(sender->tag()))
        takeLayer(patternIndex, appliedPattern, choiceNumber(sender->tag()), patternLayer, icingLayer,
                  kPatternPicture);
}

// index and applied are references to the icing's or the pattern's own members. If pattern 5 is
// tapped for the first time, applied goes from 80 to 5, revealCount rises and the layer is drawn.
// A second tap on 5 finds choiceApplied still true and skips the drawing, so what was already
// rubbed free stays free.
void Donut_Level4::takeLayer(int& index, int& applied, int number, Sprite* layer, Sprite* other,
                             const char* picture) {
    index = number;
    const Vec2 at = donut->position();
    // The offset is scaled like the donut: with scaleMin 1 and the donut at (370, 470) the target
    // is (350, 640).
    ArrowMove(handHint, {at.x + kHandFromDonut.x * scaleMin, at.y + kHandFromDonut.y * scaleMin}, 0, 1);
    run(handHint, sequence(wait(kHandShown), hide()));
    if (applied != index) {
        choiceApplied = false;
        applied = index;
        ++revealCount;
    }
    if (!choiceApplied)
        renderLayer(layer, picture, index);
    // The layer changed last lies on top.
    other->setLocalZOrder(1);
    layer->setLocalZOrder(2);
}

void Donut_Level4::CreamChange(ImageButton* sender) {
    const int tag = sender->tag();
    if (!mayTake(tag))
        return;
    // Each tap adds another piece instead of replacing the last one, and two can land on the same
    // point. The piece is a child of the donut, so its position is in the donut's space;
    // creamPieces keeps it reachable for afterCaptured to fade.
    creamIndex = choiceNumber(tag);
    Sprite* piece = donut->addChild(Sprite::create(numbered(kCreamPicture, creamIndex)));
    piece->setPosition(kCreamPoints[random32() % kCreamPoints.size()]);
    piece->setGlobalZOrder(1);
    creamPieces.push_back(piece);
}

// Candy, fruit and sprinkle taps only store the number; the donut itself does not change here.
void Donut_Level4::CandyChange(ImageButton* sender) {
    if (mayTake(sender->tag()))
        candyIndex = choiceNumber(sender->tag());
}

void Donut_Level4::FruitsChange(ImageButton* sender) {
    if (mayTake(sender->tag()))
        fruitIndex = choiceNumber(sender->tag());
}

void Donut_Level4::SprinkleChange(ImageButton* sender) {
    if (mayTake(sender->tag()))
        sprinkleIndex = choiceNumber(sender->tag());
}

void Donut_Level4::PlateChange(ImageButton* sender) {
    const int tag = sender->tag();
    if (!mayTake(tag))
        return;
    plateIndex = choiceNumber(tag);
    plate->setVisible(true);
    DelayParticle(1, plate, cooking::centreOf(plate));
    plate->setTexture(numbered(kPlatePicture, plateIndex));
}
