#include "engine/input/Listeners.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/ScrollView.h"
#include "game/autoplay/Play.h"
#include "game/autoplay/Players.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "game/popups/RingAlertExtra.h"

#include <cmath>
#include <numbers>

using namespace engine;
using namespace decorating;

namespace {

// The intro walks off after 7.5 s and the strip has dropped in by then.
constexpr double kIntroLimit = 12;
constexpr double kSettleLimit = 3;
// The stand-in video plays for 3 s before the reward comes.
constexpr double kRewardLimit = 8;
// The sign falls for 3.75 s, then the photograph is taken.
constexpr double kPhotoLimit = 8;
constexpr double kCameraLimit = 4;
// Radii on the donut's own picture: the middle of the icing band, and its inner and outer parts.
constexpr float kRingMiddle = 170, kRingInner = 125, kRingOuter = 215;
constexpr int kBites = 5;

Vec2 worldCentreOf(const Node& node) {
    const Size size = node.contentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

// A point of the ring at `radius` (the donut picture's units) and `degrees`, in the world.
Vec2 onRing(const Donut_Level4& step, float radius, float degrees) {
    const Size size = step.donut->contentSize();
    const float a = degrees * std::numbers::pi_v<float> / 180;
    return step.donut->convertToWorldSpace(
        {size.width / 2 + radius * std::cos(a), size.height / 2 + radius * std::sin(a)});
}

RingAlertExtra* popUpOver(Donut_Level4& step) {
    for (auto& child : step.children())
        if (auto* alert = dynamic_cast<RingAlertExtra*>(child.get()))
            return alert;
    return nullptr;
}

bool settled(Donut_Level4& step) {
    return step.touchListener->isEnabled() && step.thumbnailPanel->numberOfRunningActions() == 0 &&
           !popUpOver(step);
}

void chooseCategory(Play& play, Donut_Level4& step, int tag) {
    play.tap([&step, tag] { return worldCentreOf(*step.categoryButtons[static_cast<size_t>(tag - 1)]); })
        .wait(0.4);
}

void chooseThumbnail(Play& play, Donut_Level4& step, int tag, int j) {
    play.tap([&step, tag, j] {
            return worldCentreOf(*step.thumbnails[static_cast<size_t>(category(tag).firstSlot + j)]);
        })
        .wait(0.3);
}

// Round the ring from `from` to `to` degrees at the three radii, the way a child scrubs.
void rubArc(Play& play, Donut_Level4& step, float from, float to) {
    std::vector<Play::Point> path;
    for (float radius : {kRingOuter, kRingMiddle, kRingInner}) {
        for (int k = 0; k <= 8; ++k) {
            const float degrees = from + (to - from) * static_cast<float>(k) / 8;
            path.push_back([&step, radius, degrees] { return onRing(step, radius, degrees); });
        }
    }
    play.press(path.front()).dragAlong(path, 1.5).release().wait(0.2);
}

void tapRing(Play& play, Donut_Level4& step, float radius, std::initializer_list<float> angles) {
    for (float degrees : angles)
        play.tap([&step, radius, degrees] { return onRing(step, radius, degrees); }).wait(0.2);
}

// The first pattern is locked: the offer opens, the video is watched, and the reward frees it.
// A key kept from an earlier run has freed it already: then the choice is simply taken.
void unlockFirstPattern(Play& play, Donut_Level4& step) {
    const size_t badge = static_cast<size_t>(unlockNumber(thumbnailTag(kPattern, 0)) - kFirstUnlockNumber);
    chooseThumbnail(play, step, kPattern, 0);
    play.wait(1)
        .shot("step4-video-offer")
        .tap([&step] {
            RingAlertExtra* offer = popUpOver(step);
            return offer && !offer->buttons.empty() ? worldCentreOf(*offer->buttons.front().sprite)
                                                    : onRing(step, 0, 0);
        })
        .waitUntil(
            "the rewarded video's reward", [&step, badge] { return !step.videoBadges[badge]->isVisible(); },
            kRewardLimit)
        .waitUntil(
            "touch back after the video", [&step] { return settled(step); }, kSettleLimit);
    chooseThumbnail(play, step, kPattern, 0);
}

} // namespace

// Step 4: an icing rubbed in, a locked pattern unlocked through the video and rubbed in, cream,
// candy, fruit and sprinkles, a new plate; then the photograph, five bites and the camera.
void playStep4(Play& play, Node& layer) {
    auto& step = static_cast<Donut_Level4&>(layer);
    play.waitUntil(
            "the story intro gone and the strip in", [&step] { return settled(step); }, kIntroLimit)
        .shot("step4-icing-strip");

    chooseThumbnail(play, step, kIcing, 3);
    rubArc(play, step, 90, 270);
    play.shot("step4-icing-half-rubbed");
    rubArc(play, step, -90, 90);

    chooseCategory(play, step, kPattern);
    unlockFirstPattern(play, step);
    rubArc(play, step, 0, 360);

    chooseCategory(play, step, kCream);
    chooseThumbnail(play, step, kCream, 1);
    chooseThumbnail(play, step, kCream, 5);
    chooseCategory(play, step, kCandy);
    chooseThumbnail(play, step, kCandy, 1);
    tapRing(play, step, kRingOuter, {20, 100, 160, 250, 320});
    chooseCategory(play, step, kFruit);
    chooseThumbnail(play, step, kFruit, 3);
    tapRing(play, step, kRingInner, {60, 200, 300});
    chooseCategory(play, step, kSprinkles);
    chooseThumbnail(play, step, kSprinkles, 3);
    tapRing(play, step, kRingMiddle, {0, 45, 90, 135, 180, 225, 270, 315});
    chooseCategory(play, step, kPlate);
    chooseThumbnail(play, step, kPlate, 3);
    play.wait(1).shot("step4-decorated");

    play.tap([&step] { return worldCentreOf(*step.nextButton); })
        .waitUntil(
            "the photograph taken",
            [&step] { return !step.donut->isVisible() && step.touchListener->isEnabled(); }, kPhotoLimit)
        .wait(0.6)
        .shot("step4-photo");
    for (int i = 0; i < kBites; ++i)
        play.tap([&step, i] { return onRing(step, kRingMiddle, 60.0f + 72.0f * static_cast<float>(i)); })
            .wait(0.5);
    play.waitUntil(
            "the camera button after five bites",
            [&step] { return step.nextButton->isVisible() && step.nextButton->isEnabled(); }, kCameraLimit)
        .wait(1.5)
        .shot("step4-eaten")
        .tap([&step] { return worldCentreOf(*step.nextButton); });
}
