#pragma once

#include "engine/audio/AudioEngine.h"

#include <memory>

namespace engine {

// Real sound over SDL2_mixer: 44100 Hz stereo, effects decoded once per file and kept, each
// effect on a mixer channel of its own, looping music streamed from its file. Files are found
// through Files; a missing or undecodable one is logged once and plays as silence. Without an
// audio device the engine logs that and carries on silently under the same state rules.
// One instance at a time: SDL_mixer's device and channels are process-wide.
class SdlMixerAudio : public AudioEngine {
public:
    // The mixer adds every channel and clips the sum: music and a few effects at full scale each
    // would clip at once. These master levels leave the mix its headroom; a gain of 1 from the
    // game is the loudest an effect gets.
    static constexpr float kEffectsLevel = 0.45f;
    static constexpr float kMusicLevel = 0.4f;

    SdlMixerAudio();
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    // False when no device could be opened (or after end): everything is silent then.
    bool hasDevice() const;

    // Pitch other than 1 is not supported by the mixer; it plays at 1 and says so in the log once.
    int playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                   float gain = 1) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override;

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic() override;
    // Also false once a track played without looping has run out.
    bool isBackgroundMusicPlaying() const override;
    bool isBackgroundMusicPaused() const override;
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override;

    void end() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
