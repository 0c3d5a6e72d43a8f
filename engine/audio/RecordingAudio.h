#pragma once

#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicState.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

// A silent backend that keeps every command in order, stamped with the time its clock reads, so
// tests can say which sound started when and with which arguments. Queries are not recorded.
class RecordingAudio : public AudioEngine {
public:
    // Fields a call has no use for keep their defaults. value holds the effect id for playEffect
    // and stopEffect, and the volume asked for by setEffectsVolume and setBackgroundMusicVolume. stopEffect
    // names the file the id was played with, so a test can ask whether a loop of a given sound was stopped.
    struct Record {
        double time = 0;
        std::string call;
        std::string file;
        bool loop = false;
        float pitch = 1;
        float pan = 0;
        float gain = 1;
        float value = 0;
    };

    explicit RecordingAudio(std::function<double()> clock = [] { return 0.0; });

    int playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                   float gain = 1) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return volume_; }

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return music_.playing(); }
    bool isBackgroundMusicPaused() const override { return music_.paused(); }
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override { return musicVolume_; }

    void end() override;

    const std::vector<Record>& calls() const { return records_; }
    // Files of the recorded playEffect calls, in order.
    std::vector<std::string> effectsPlayed() const;
    // Calls of this name; with a file, only those naming that file.
    int count(const std::string& call, const std::string& file = {}) const;
    // Forgets the records; state and effect ids carry on.
    void clear() { records_.clear(); }

    MusicState::State musicState() const { return music_.state(); }
    // The last file given to playBackgroundMusic.
    const std::string& musicFile() const { return musicFile_; }

private:
    Record& record(const char* call);

    std::function<double()> clock_;
    std::vector<Record> records_;
    std::vector<std::string> effectFiles_; // by effect id - 1
    float volume_ = 1;
    float musicVolume_ = 1;
    MusicState music_;
    std::string musicFile_;
};

} // namespace engine
