#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

// The font store of the labels. Faces are opened once per file and kept: a game has one or two
// fonts. Main thread only.
class Fonts {
public:
    static Fonts& get();

    // The face for a font name, or the fallback's; `path` is set to the file used.
    FT_Face open(const std::string& name, std::string& path);

    // The face that glyphs missing from a label's font come from; null when it does not open.
    FT_Face fallback();

private:
    struct Font {
        std::vector<uint8_t> bytes;
        FT_Face face = nullptr;
    };

    Fonts();
    ~Fonts();

    // A file that failed once stays failed: assets do not change while the game runs.
    FT_Face load(const std::string& path);

    FT_Library library_ = nullptr;
    std::unordered_map<std::string, Font> fonts_;
    std::unordered_set<std::string> reported_;
};

// A glyph of a label's font, or with this bit set of the fallback font, by its index there.
constexpr FT_UInt kFallbackGlyph = 1u << 31;

// The two faces a label draws from.
struct Faces {
    FT_Face font = nullptr;
    FT_Face fallback = nullptr;

    // The glyph for a character, from the font or else the fallback; 0 when neither has it.
    FT_UInt find(char32_t cp) const {
        if (FT_UInt index = FT_Get_Char_Index(font, cp))
            return index;
        FT_UInt index = fallback ? FT_Get_Char_Index(fallback, cp) : 0;
        return index ? index | kFallbackGlyph : 0;
    }
};

} // namespace engine
