#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

struct DrawOptions {
    std::filesystem::path pictures; // the picture manifest
    std::filesystem::path sounds;   // the sound manifest
    std::filesystem::path out;      // the flat pack folder
    std::filesystem::path record;   // receives the names drawn, one a line
    unsigned threads = 0;           // 0: one per core
};

// Draws every picture and renders every sound of the two manifests into `out`, in parallel.
// Returns the problems found; empty when the whole pack was written.
std::vector<std::string> drawPack(const DrawOptions& options);

struct FinishOptions {
    std::filesystem::path out;
    std::filesystem::path record;
    // Hand-written files taken into the pack as they are, under the given name.
    std::vector<std::pair<std::filesystem::path, std::string>> copies;
};

// Copies the hand-written files in and writes `out`/pack_list.txt: every file of the pack, sorted.
std::vector<std::string> finishPack(const FinishOptions& options);

inline constexpr const char* packListName = "pack_list.txt";

} // namespace assetgen
