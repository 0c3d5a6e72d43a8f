#pragma once

#include "tools/assetgen/Manifest.h"

#include <string>
#include <vector>

namespace assetgen {

class Speech;

inline constexpr int soundRate = 44100;

// Mixes the sound's layers at `soundRate`, mono, normalized to the sound's level. A loop folds
// its tail into its start so that it repeats without a seam. `speech` may be null when no layer
// speaks. Empty with `error` set on failure.
std::vector<float> renderSound(const SoundRecipe& sound, Speech* speech, std::string& error);

} // namespace assetgen
