#include "TestSound.h"

#include "engine/audio/SdlMixerAudio.h"

#include <SDL_mixer.h>

namespace {

using Mixer = audiotest::SoundFiles;

TEST_F(Mixer, EffectsPlayMp3OnChannelsOfTheirOwn) {
    engine::SdlMixerAudio audio;
    ASSERT_TRUE(audio.hasDevice());

    int first = audio.playEffect(mp3, true);
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.stopEffect(first);
    EXPECT_EQ(Mix_Playing(-1), 0);

    // The next effect may take the freed channel: stopping the old id again must not touch it.
    int second = audio.playEffect(mp3, true);
    audio.stopEffect(first);
    EXPECT_EQ(Mix_Playing(-1), 1);

    audio.playEffect(mp3, true);
    EXPECT_EQ(Mix_Playing(-1), 2);
    audio.pauseAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 2);
    audio.resumeAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    audio.stopEffect(second);
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(Mixer, VolumeScalesTheGainOfSoundingEffects) {
    engine::SdlMixerAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    audio.playEffect(mp3, true, 1, 0, 0.5f);
    // The first free channel is 0; the master level keeps the mix under full scale.
    const auto level = [](float f) {
        return static_cast<int>(std::lround(f * engine::SdlMixerAudio::kEffectsLevel * MIX_MAX_VOLUME));
    };
    EXPECT_EQ(Mix_Volume(0, -1), level(0.5f));
    audio.setEffectsVolume(0.5f);
    EXPECT_EQ(Mix_Volume(0, -1), level(0.25f));
    audio.setEffectsVolume(0);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
}

TEST_F(Mixer, MusicPlayedOnceStopsPlayingWhenItRunsOut) {
    engine::SdlMixerAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    audio.playBackgroundMusic(mp3, false);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // The dummy driver's thread consumes the quarter second of sound; give it up to ten seconds.
    for (int i = 0; i < 1000 && audio.isBackgroundMusicPlaying(); ++i)
        SDL_Delay(10);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Run out is not paused: resuming does not bring it back.
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(Mixer, MissingFilesAreLoggedOnceEachAndStaySilent) {
    engine::SdlMixerAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(audio.playEffect("no_such_effect.mp3"), 0);
        audio.playBackgroundMusic("no_such_music.mp3", true);
    }
    EXPECT_EQ(linesWith("no_such_effect.mp3"), 1);
    EXPECT_EQ(linesWith("no_such_music.mp3"), 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_FALSE(Mix_PlayingMusic());
    // Silent, yet under the same rules as sounding music.
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(Mixer, PitchIsReportedOnceAndTheEffectStillPlays) {
    engine::SdlMixerAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    audio.playEffect(mp3, true, 1.5f);
    audio.playEffect(mp3, true, 0.5f);
    EXPECT_EQ(linesWith("pitch"), 1);
    EXPECT_EQ(Mix_Playing(-1), 2);
}

TEST_F(Mixer, WithoutADeviceItLogsAndStaysSilent) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::SdlMixerAudio audio;
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(lines.size(), 1u);
    audio.playEffect(mp3, true, 1, -1, 1);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopAllEffects();
    audio.playBackgroundMusic(mp3, true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.end();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

} // namespace
