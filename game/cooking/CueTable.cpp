/*
 * Plays the row that cueFor finds, leaving running effects alone when it finds none.
 */
#include "game/cooking/CueTable.h"

#include "engine/audio/AudioEngine.h"

void playCue(const SoundCue* cue) {
    if (!cue)
        return;
    if (!cue->file) {
        engine::audio().stopAllEffects();
        return;
    }
    engine::audio().playEffect(cue->file, cue->loop);
}
