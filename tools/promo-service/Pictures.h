#pragma once

#include <string>

namespace promoservice {

// The service's pictures as PNG bytes, drawn from pictures of the game's asset pack so that they
// look like the maker's own games. A pack picture that is missing leaves its place empty.
class Pictures {
public:
    explicit Pictures(std::string packDir) : packDir_(std::move(packDir)) {}

    // A list icon, 100 x 100 like "web_icon.png": a tile in the game's own colour with one of the
    // pack's pictures on it.
    std::string icon(int index) const;
    // The new-game icon, 102 x 102 like "web_new_game_icon.png".
    std::string newGameIcon() const;
    // A poster for a turn (1 to 5): 700 x 940 portrait or 940 x 700 landscape, as the game's own
    // default posters are, with the turn written on it so a tester sees which one came.
    std::string poster(int turn, bool landscape, const std::string& gameName) const;

private:
    std::string packDir_;
};

// Drops cairo's and fontconfig's caches of the text drawing, so that a leak check at exit sees
// only real leaks. No cairo object may be alive.
void releaseFontCaches();

} // namespace promoservice
