#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A skeleton's text atlas, as assets/README.md describes it: the regions of one page picture.

struct SkeletonRegion {
    std::string name;
    // Pixels in the page picture, from its top-left corner.
    int x = 0, y = 0, width = 0, height = 0;
};

struct SkeletonAtlas {
    std::string page;
    // The page's size as the atlas states it; 0 when left out.
    int pageWidth = 0, pageHeight = 0;
    std::vector<SkeletonRegion> regions;

    int findRegion(std::string_view name) const;
};

// Parses atlas text; nothing (and a log line naming `what`) when it is malformed.
std::optional<SkeletonAtlas> parseSkeletonAtlas(std::string_view text, const std::string& what = "atlas");

} // namespace engine
