#pragma once

#include <string>

// Names of the persisted settings (engine::Settings). A key never written reads false, 0 or "".
namespace keys {

inline constexpr const char* isFirstTime = "isFirstTime";
inline constexpr const char* isSound = "isSound";
inline constexpr const char* getPosterTurnIndex = "getPosterTurnIndex";
inline constexpr const char* lastPosterWas = "lastPosterWas";
// Calm mode (see Calm.h): never written by the game itself, only by a grown-up's choice.
inline constexpr const char* calmMode = "calmMode";
// The grown-ups' gate (see Gate.h): the same, a grown-up's choice only.
inline constexpr const char* parentalGate = "parentalGate";

// "V4VC_PlayVideo<item>": that locked decoration was unlocked by a watched video.
std::string V4VC_PlayVideo(int item);
// "isWebPosterLoadedInCache<poster>": that poster's picture is in the cache folder.
std::string isWebPosterLoadedInCache(int poster);
// "webPosterGameLink<poster>": that poster's store link.
std::string webPosterGameLink(int poster);

} // namespace keys
