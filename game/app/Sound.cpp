/*
 * Brings the music, the effects volume and the button's picture in line with the persisted sound
 * setting.
 */
#include "game/app/Sound.h"

#include "engine/audio/AudioEngine.h"
#include "engine/storage/Settings.h"
#include "engine/ui/MenuItemImage.h"
#include "game/app/Keys.h"

void checkSound(engine::MenuItemImage& soundButton) {
    auto& sound = engine::audio();
    if (engine::Settings::get().getBool(keys::isSound)) {
        // This return also leaves the effects volume and the button's picture as they are; a
        // caller that needs the picture set calls showSoundButton itself.
        if (sound.isBackgroundMusicPlaying())
            return;
        sound.playBackgroundMusic(kGameMusic, true);
        sound.setEffectsVolume(1);
        showSoundButton(soundButton, true);
    } else {
        sound.pauseBackgroundMusic();
        sound.setEffectsVolume(0);
        showSoundButton(soundButton, false);
    }
}

void showSoundButton(engine::MenuItemImage& soundButton, bool on) {
    const char* picture = on ? "BT_Sound.png" : "BT_Mute.png";
    // Both states get the same picture, so the button does not change its look while pressed.
    soundButton.setNormalImage(picture);
    soundButton.setSelectedImage(picture);
}
