/*
 * Merges the run's flag and the saved setting into one answer that the helpers ask for afresh on
 * each call, whereas particle share and music volume change only when applyCalmMode runs.
 */
#include "game/app/Calm.h"

#include "engine/audio/AudioEngine.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/storage/Settings.h"
#include "game/app/Config.h"
#include "game/app/Keys.h"

bool isCalmMode() {
    return calmModeForRun || engine::Settings::get().getBool(keys::calmMode);
}

void applyCalmMode() {
    const bool calm = isCalmMode();
    engine::ParticleSystem::setParticleScale(calm ? kCalmParticleScale : 1.0f);
    // Left alone while off, so that an ordinary run sends the audio nothing new.
    if (calm)
        engine::audio().setBackgroundMusicVolume(kCalmMusicVolume);
}

engine::Action* runAttention(engine::Node* node, engine::ActionPtr loop) {
    if (isCalmMode())
        return nullptr;
    return engine::run(node, std::move(loop));
}

engine::ActionPtr attention(engine::ActionPtr loop) {
    // An empty call takes the loop's place, so the sequence ending with it still receives a real
    // action instead of null.
    if (isCalmMode())
        return engine::call([] {});
    return loop;
}

float calmAmplitude(float amplitude) {
    return isCalmMode() ? 0.0f : amplitude;
}
