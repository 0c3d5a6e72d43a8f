/*
 * Keeps the engine in a function-local static, filled on demand; a reference from audio() is valid
 * only until the next setAudioEngine.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/RecordingAudio.h"

namespace engine {
namespace {

std::unique_ptr<AudioEngine>& current() {
    static std::unique_ptr<AudioEngine> engine;
    return engine;
}

} // namespace

AudioEngine& audio() {
    auto& engine = current();
    if (!engine)
        engine = std::make_unique<RecordingAudio>();
    return *engine;
}

void setAudioEngine(std::unique_ptr<AudioEngine> engine) {
    current() = std::move(engine);
}

} // namespace engine
