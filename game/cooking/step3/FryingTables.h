#pragma once

#include "engine/core/Math.h"

#include <array>

// The numbers of the frying step that its files share: places, pictures, times and draw bands.
namespace frying {

// Design points, uniform rule: the fryer, the plates and every donut place keep together.
constexpr engine::Vec2 kFryerPlace{385, 430};
constexpr engine::Vec2 kLeftPlatePlace{65, 435};
constexpr engine::Vec2 kRightPlatePlace{710, 435};
constexpr engine::Vec2 kHandPlace{73, 630};
constexpr float kHandAngle = 180;
constexpr int kHandBobs = 2;

// Design points, standard rule.
constexpr engine::Vec2 kBgPlace{384, 512};
constexpr engine::Vec2 kStripPlace{700, 435};
constexpr engine::Vec2 kStripStretch{4, 2};
constexpr int kStripOpacity = 100;
constexpr int kStripZOrder = 111;
constexpr int kHandZOrder = 15;
// Where the pool waits, off the left edge.
constexpr engine::Vec2 kPoolPlace{-500, 100};
// Raw donuts and the left plate slide out to this x (times scaleX) after the sixth plating.
constexpr float kOutX = -500;

constexpr float kFryerAreaScale = 0.35f;
constexpr float kDonutScale = 0.75f;

constexpr std::array<engine::Vec2, 6> kLeftPoints{
    {{64, 528}, {65, 495}, {65, 455}, {65, 410}, {65, 372}, {65, 335}}};
constexpr float kRightX = 705;
// Filled in this order; the third layer lies on the first.
constexpr std::array<float, 18> kRightHeights{528, 495, 455, 410, 372, 335, 510, 475, 430,
                                              390, 350, 340, 528, 495, 455, 410, 372, 335};

// Local points in the donut's and the progress frame's own unscaled space.
constexpr engine::Vec2 kFrameOnDonut{66, 150};
constexpr engine::Vec2 kBarOnFrame{57, 20};
constexpr engine::Vec2 kOilOnDonut{66, 67};
// The smoke rises from this far under the donut's centre.
constexpr float kSmokeDrop = 30;

constexpr const char* kRawPicture = "scene3_donut1.png";
constexpr const char* kPlatedPicture = "scene3_donut5.png";
constexpr std::array<const char*, 6> kFryPictures{"scene3_donut1.png", "scene3_donut2.png",
                                                  "scene3_donut3.png", "scene3_donut4.png",
                                                  "scene3_donut5.png", "scene3_donut6.png"};
constexpr std::array<const char*, 2> kOilPictures{"scene3_oil1.png", "scene3_oil2.png"};
constexpr double kOilFrame = 0.1;

// The frying timeline, from the drop.
constexpr double kFryPictureTime = 1.5;
constexpr double kUntilReady = 4.5;
constexpr double kReadyToOverdone = 2.5;
constexpr double kOverdoneToBurnt = 2;
constexpr double kBarTime = 9;
constexpr double kBurntToGone = 0.5;

// The refill of the left plate: hidden a moment, then faded in.
constexpr double kRefillWait = 1;
constexpr double kRefillFade = 1;
// The donuts plated before refills stop: a drop refills while platedIndex is under this.
constexpr int kRefillsWhilePlatedIndexUnder = 4;

constexpr double kPlateMove = 0.3;
// platedIndex of the fourth and sixth plated donuts.
constexpr int kFinishAt = 3;
constexpr int kSlideOutAt = 5;
constexpr double kFinishWait = 0.5;
constexpr double kNextButtonWait = 1;
constexpr double kSlideOutTime = 0.5;

// Global z bands. Each donut's frame, bar and oil are its children; drawn in bands, the pieces
// of one picture follow each other and go out as one draw call however the donuts overlap. All
// of it lies under the frame's menu, the hand and the pop-ups (band 0).
constexpr float kFloorBand = -5;
constexpr float kDonutBand = -4;
constexpr float kOilBand = -3;
constexpr float kProgressFrameBand = -2;
constexpr float kBarBand = -1.5f;
constexpr float kSmokeBand = -1;
// The dust of the background lies over everything, as in step 2.
constexpr float kDustBand = 1;

} // namespace frying
