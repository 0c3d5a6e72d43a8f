/*
 * Commands append a record stamped by the clock, and those that set a volume or the music state
 * then update it, so queries answer without a device. Effect ids index a separate list of files
 * that clear() leaves alone, so an old id still leads to its file after the records are gone.
 */
#include "engine/audio/RecordingAudio.h"

#include <algorithm>

namespace engine {

RecordingAudio::RecordingAudio(std::function<double()> clock) : clock_(std::move(clock)) {}

// The reference holds only until the next record, which may move the vector's storage.
RecordingAudio::Record& RecordingAudio::record(const char* call) {
    Record& r = records_.emplace_back();
    r.time = clock_();
    r.call = call;
    return r;
}

int RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    effectFiles_.push_back(file);
    // The size after the push is the id, so the first is 1 and its file sits at index 0.
    int id = static_cast<int>(effectFiles_.size());
    Record& r = record("playEffect");
    r.file = file;
    r.loop = loop;
    r.pitch = pitch;
    r.pan = pan;
    r.gain = gain;
    r.value = static_cast<float>(id);
    return id;
}

void RecordingAudio::stopEffect(int id) {
    Record& r = record("stopEffect");
    // An id that was never given out is still recorded, with an empty file.
    if (id >= 1 && id <= static_cast<int>(effectFiles_.size()))
        r.file = effectFiles_[id - 1];
    r.value = static_cast<float>(id);
}

void RecordingAudio::stopAllEffects() {
    record("stopAllEffects");
}

void RecordingAudio::pauseAllEffects() {
    record("pauseAllEffects");
}

void RecordingAudio::resumeAllEffects() {
    record("resumeAllEffects");
}

void RecordingAudio::setEffectsVolume(float volume) {
    // The record keeps the volume as asked and the member the clamped one: 1.5 is recorded as 1.5
    // but read back as 1.
    record("setEffectsVolume").value = volume;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    record("setBackgroundMusicVolume").value = volume;
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    Record& r = record("playBackgroundMusic");
    r.file = file;
    r.loop = loop;
    musicFile_ = file;
    music_.play();
}

void RecordingAudio::pauseBackgroundMusic() {
    // Recorded even when no music is playing and the state does not change.
    record("pauseBackgroundMusic");
    music_.pause();
}

void RecordingAudio::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    music_.resume();
}

void RecordingAudio::stopBackgroundMusic() {
    record("stopBackgroundMusic");
    music_.stop();
}

void RecordingAudio::end() {
    record("end");
    music_.stop();
}

std::vector<std::string> RecordingAudio::effectsPlayed() const {
    std::vector<std::string> files;
    for (const Record& r : records_)
        if (r.call == "playEffect")
            files.push_back(r.file);
    return files;
}

int RecordingAudio::count(const std::string& call, const std::string& file) const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const Record& r) {
        return r.call == call && (file.empty() || r.file == file);
    }));
}

} // namespace engine
