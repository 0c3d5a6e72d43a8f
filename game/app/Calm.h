#pragma once

#include "engine/actions/Actions.h"

namespace engine {
class Node;
}

// Calm mode, for children who find the busy screens too much: fewer particles, no pulsing or
// rocking buttons, no waves, the music at half volume. The praise voices stay as they are.
// On when the persisted "calmMode" is set, or when the desktop program asked for it for this run.
bool isCalmMode();

// The share of each effect's particles and the music's volume while calm.
inline constexpr float kCalmParticleScale = 0.25f;
inline constexpr float kCalmMusicVolume = 0.5f;

// Sets the engine-wide particle share and, when calm, the music volume; called once at start-up.
void applyCalmMode();

// The one way a screen starts a button's endless pulse or rocking: left out while calm, so the
// button stands still. Returns the running action, or null when left out.
engine::Action* runAttention(engine::Node* node, engine::ActionPtr loop);

// The same for a pulse that ends a sequence: the loop, or while calm an action that is done at once.
engine::ActionPtr attention(engine::ActionPtr loop);

// A wave's height: flat while calm, the step's own otherwise.
float calmAmplitude(float amplitude);
