#pragma once

namespace engine {
class MenuItemImage;
}

// The game's one background music.
inline constexpr const char* kGameMusic = "bg_donut_game_happyday.mp3";

// SoundChecking of the title screen and of the cooking steps, right after their addMenuItem: the
// music and the sound button's picture follow the persisted "isSound". Music that already plays
// goes on untouched, so that it runs on from screen to screen.
void checkSound(engine::MenuItemImage& soundButton);

// The sound button's picture for sound on ("BT_Sound.png") or off ("BT_Mute.png").
void showSoundButton(engine::MenuItemImage& soundButton, bool on);
