#pragma once

#include "platform/desktop/InputScript.h"

#include <optional>
#include <string>

namespace platform {

// What the program checks before the game starts, each saying what is wrong in one line.

// --assets, else the pack next to the executable as the build lays it out, else the build's own.
std::string findAssetPack(const std::string& option);

// What is wrong with the asset pack at `pack`, or nothing: the build lists every file it made in
// pack_list.txt, so a pack with files missing is told apart from one that is complete.
std::string packProblem(const std::string& pack);

// The writable folder must be a folder we can write to before the game starts, not a setting
// silently dropped at the first save.
std::string dataFolderProblem(const std::string& folder);

// The script at `path`, or nothing when it cannot be read or has bad lines (reported on
// standard error).
std::optional<InputScript> loadScript(const std::string& path);

} // namespace platform
