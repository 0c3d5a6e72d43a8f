#pragma once

#include "engine/core/Math.h"

// Where the dough step's objects stand and go, in the 768 x 1024 design (screen points of the
// step: x by scaleX, y by scaleY), and the pictures they change to.
namespace step2 {

inline constexpr const char* kLogTag = "Donut_Level2";

// ArrowMove's mode that bobs the hand up and down; soapSound's kind that plays the sound.
inline constexpr int kHandBobs = 2;
inline constexpr int kGuardedSoundPlays = 1;

inline constexpr engine::Vec2 kBackgroundPlace{384, 512};
// In the background's own space.
inline constexpr engine::Vec2 kBackDustPlace{384, 512};

// The hit area, the probe and the hand lie over the step's objects; the hand with the menu.
inline constexpr int kProbeZOrder = 11;
inline constexpr int kHandZOrder = 15;
// The dough inside the bowl, between the bowl's back and its front.
inline constexpr int kInsideBowlZOrder = -1;

inline constexpr engine::Vec2 kDoughPlace{367, 447};
inline constexpr engine::Vec2 kProbeStart{502, 394};
inline constexpr engine::Vec2 kTableFloorPlace{400, 425};

inline constexpr float kBowlScale = 0.75f;
inline constexpr engine::Vec2 kBowlStart{-380, 530};
inline constexpr engine::Vec2 kBowlPour{120, 530};
inline constexpr engine::Vec2 kBowlTipped{125, 530};
inline constexpr float kBowlTilt = 50;
inline constexpr engine::Vec2 kBowlGone{-500, 530};
// The dough's way out of the tipped bowl, in the bowl's own space.
inline constexpr engine::Vec2 kDoughOverRim{300, 300};
inline constexpr engine::Vec2 kDoughOut{580, 260};

inline constexpr engine::Vec2 kSpoonStart{1500, 640};
inline constexpr engine::Vec2 kSpoonOverTable{500, 640};
inline constexpr engine::Vec2 kSpoonGone{1100, 640};
inline constexpr float kSpoonHop = 20;
// The spoon's lip, in its own space, where the flour falls from.
inline constexpr engine::Vec2 kFlourSpout{13, 27};
inline constexpr float kFlourScale = 0.5f;

inline constexpr engine::Vec2 kRollerStart{375, -320};
inline constexpr engine::Vec2 kRollerHome{375, 180};
inline constexpr engine::Vec2 kRollerHint{375, 125};

inline constexpr engine::Vec2 kCutterStart{875, 600};
inline constexpr engine::Vec2 kCutterArrive{670, 660};
inline constexpr engine::Vec2 kCutterHome{670, 600};
inline constexpr engine::Vec2 kCutterHint{670, 630};
inline constexpr engine::Vec2 kCutterGone{1170, 660};
inline constexpr float kCutterPress = 180;

// The four donut shapes on the dough, in their index order.
inline constexpr engine::Vec2 kShapePlaces[] = {{285, 538}, {460, 535}, {285, 360}, {460, 360}};
// The area the mold must reach is the shape's picture at this share of its size.
inline constexpr float kCutAreaScale = 0.6f;
inline constexpr int kNotCut = 0;
inline constexpr int kCut = 1;
inline constexpr float kShapeJump = 250;

inline constexpr const char* kMarkPicture = "scene2_mold4.png";
inline constexpr const char* kMarkCutPicture = "scene2_mold2.png";
inline constexpr const char* kMarkOutPicture = "scene2_mold3.png";

// The dough sheet from the lump to the sheet rolled flat.
inline constexpr const char* kDoughPictures[] = {
    "scene2_dough1.png", "scene2_dough2.png", "scene2_dough3.png", "scene2_dough4.png",
    "scene2_dough5.png", "scene2_dough6.png", "scene2_dough7.png", "scene2_dough8.png"};

// The ripple of each rolling step, and the wait on the background that lets at most one step
// count per tenth of a second.
inline constexpr double kRippleSeconds = 60;
inline constexpr int kRippleColumns = 50;
inline constexpr int kRippleRows = 30;
inline constexpr int kRippleWaves = 50;
inline constexpr float kRippleAmplitude = 20;
inline constexpr double kRollInterval = 0.1;
// What the ripple distorts, around the dough: the flat sheet (440 x 410) and room for the waves.
inline constexpr engine::Size kRippleArea{500, 470};

} // namespace step2
