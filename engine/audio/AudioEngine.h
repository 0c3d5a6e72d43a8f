#pragma once

#include <memory>
#include <string>

namespace engine {

// Sound effects and one background music track. Main thread only.
//
// Music is stopped, playing or paused. Only playing counts for isBackgroundMusicPlaying, so a
// paused track reads as not playing (isBackgroundMusicPaused tells it from stopped); resume
// turns paused into playing and leaves stopped alone.
// Effect ids are never reused, so stopping an old id cannot silence a newer effect.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // pitch 1 is the clip's own speed; pan runs from -1 (left) to 1 (right); gain from 0 to 1.
    virtual int playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                           float gain = 1) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    // Clamped to 0..1; applies to effects already sounding as well.
    virtual void setEffectsVolume(float volume) = 0;
    virtual float effectsVolume() const = 0;

    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    // A track that resume would carry on from where it stopped.
    virtual bool isBackgroundMusicPaused() const = 0;
    // Clamped to 0..1, 1 at start; applies to the track sounding now and to later ones.
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float backgroundMusicVolume() const = 0;

    // Stops everything and releases the device; later calls keep the state rules but stay silent.
    virtual void end() = 0;
};

// The engine in use. Until one is set this is a RecordingAudio, so code that plays sound before
// the platform has chosen a backend (or in tests) never crashes.
AudioEngine& audio();

// Replaces (and destroys) the engine in use; null goes back to a fresh RecordingAudio.
void setAudioEngine(std::unique_ptr<AudioEngine> engine);

} // namespace engine
