#pragma once

// The game's own services for bench/scenes, doing nothing: what the game spends on a host or sound
// call is then all its own.

#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicState.h"
#include "game/app/Host.h"

#include <algorithm>
#include <string>

namespace quiet_platform {

// Offline unless told, and says nothing: a host call costs the game nothing of its own.
class QuietHost : public Host {
public:
    void hideAd() override {}
    void showAd() override {}
    void loadAdmob() override {}
    void isAvailAd() override {}
    void loadAdcolony_Reward() override {}
    void setValueForCheckScreen(const std::string&) override {}
    void showMoreApps(const std::string&) override {}
    void loadApp(const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&, const std::string&) override {}
    void SaveImageAndroidJNI() override {}
    void ShareImageJNI() override {}
    bool isConnected() override { return online; }
    // Off but while the promotion service sends the more-games list its icons.
    bool online = false;
};

// Plays nothing and keeps nothing, so the sound calls cost what the game spends on them.
class QuietAudio : public engine::AudioEngine {
public:
    int playEffect(const std::string&, bool, float, float, float) override { return ++lastId_; }
    void stopEffect(int) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float volume) override { volume_ = std::clamp(volume, 0.0f, 1.0f); }
    float effectsVolume() const override { return volume_; }
    void playBackgroundMusic(const std::string&, bool) override { music_.play(); }
    void pauseBackgroundMusic() override { music_.pause(); }
    void resumeBackgroundMusic() override { music_.resume(); }
    void stopBackgroundMusic() override { music_.stop(); }
    bool isBackgroundMusicPlaying() const override { return music_.playing(); }
    bool isBackgroundMusicPaused() const override { return music_.paused(); }
    void setBackgroundMusicVolume(float volume) override { musicVolume_ = std::clamp(volume, 0.0f, 1.0f); }
    float backgroundMusicVolume() const override { return musicVolume_; }
    void end() override { music_.stop(); }

private:
    int lastId_ = 0;
    float volume_ = 1;
    float musicVolume_ = 1;
    engine::MusicState music_;
};

} // namespace quiet_platform
